/*
 * Builds the option table from the engine's defaults, prints it as UCI lines and checks new values
 * before storing them. Each entry pairs a definition with a current number and text; Set changes
 * only the current value, so UciLines goes on printing the defaults. Lookups by name ignore case
 * and share one search. EngineValues collects the seven engine options back into an array, in the
 * order in which the constructor read them.
 */
#include "options.h"

#include <charconv>

namespace vigil::uci {

namespace {

// Spin ranges of the engine options; checks are 0/1.
struct EngineOptionShape {
    OptionType type;
    int64_t min, max;
};
// Matched by index with option::Engine and the `engineDefaults` array, so a change of order must
// be made in all of them together.
constexpr std::array<EngineOptionShape, 7> EngineShapes = {{
    {OptionType::Check, 0, 1},           // no tactical reduction
    {OptionType::Check, 0, 1},           // random opening
    {OptionType::Check, 0, 1},           // no win rule
    {OptionType::Spin, -1000000, 1000000},  // reserved (read by nothing)
    {OptionType::Spin, -1000, 1000},     // contempt, engine units
    {OptionType::Spin, -9999, 9999},     // root floor, engine units
    {OptionType::Check, 0, 1},           // clear hash each think
}};

const char* TypeName(OptionType type) {
    switch (type) {
        case OptionType::Check: return "check";
        case OptionType::Spin: return "spin";
        case OptionType::Button: return "button";
        default: return "string";
    }
}

// from_chars takes a minus but no plus sign, hence the skip. The whole text must be used up: "12x"
// and an empty text fail, as does a number too large for int64_t.
bool ReadInteger(const std::string& text, int64_t& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

}  // namespace

Options::Options(const std::array<int32_t, 7>& engineDefaults, int64_t maxHashMb, std::string defaultTbPath) {
    // Starts each option at its default, so Number and Text give usable values before any
    // `setoption` arrives.
    auto add = [this](OptionSpec definition) {
        Entry entry{definition, definition.defaultNumber, definition.defaultText};
        entries_.push_back(std::move(entry));
    };
    // Keeps the default within the maximum: with maxHashMb 16 the default is 16, with 1024 it is
    // 20.
    add({option::Hash, OptionType::Spin, maxHashMb < 20 ? maxHashMb : 20, 1, maxHashMb, {}});
    add({option::ClearHash, OptionType::Button, 0, 0, 0, {}});
    add({option::Ponder, OptionType::Check, 0, 0, 1, {}});
    add({option::MultiPv, OptionType::Spin, 1, 1, 99, {}});
    add({option::MoveOverhead, OptionType::Spin, 30, 0, 5000, {}});
    for (std::size_t i = 0; i < option::Engine.size(); ++i) {
        const EngineOptionShape& shape = EngineShapes[i];
        int64_t value = engineDefaults[i];
        // Any nonzero engine default becomes 1, the only "on" value a check holds.
        if (shape.type == OptionType::Check) value = value != 0 ? 1 : 0;
        add({option::Engine[i], shape.type, value, shape.min, shape.max, {}});
    }
    add({option::GaviotaTbPath, OptionType::String, 0, 0, 0, std::move(defaultTbPath)});
    add({option::GaviotaTbCache, OptionType::Spin, 32, 1, 1024, {}});
    add({option::ProbeLimit, OptionType::Spin, 5, 0, 32, {}});
}

std::vector<std::string> Options::UciLines() const {
    std::vector<std::string> lines;
    // Lines come out in the order the constructor added the entries. With a maximum of 1024, the
    // first is "option name Hash type spin default 20 min 1 max 1024".
    for (const Entry& entry : entries_) {
        const OptionSpec& definition = entry.definition;
        std::string line = std::string("option name ") + definition.name + " type " + TypeName(definition.type);
        switch (definition.type) {
            case OptionType::Check: line += definition.defaultNumber ? " default true" : " default false"; break;
            case OptionType::Spin:
                line += " default " + std::to_string(definition.defaultNumber) + " min " + std::to_string(definition.min) +
                        " max " + std::to_string(definition.max);
                break;
            case OptionType::String:
                // An empty text is shown as "<empty>"; Set turns that word back into an empty
                // text.
                line += " default " + (definition.defaultText.empty() ? std::string("<empty>") : definition.defaultText);
                break;
            case OptionType::Button: break;
        }
        lines.push_back(line);
    }
    return lines;
}

// Lower-cases both sides, so "multipv" finds "MultiPV". The pointer leads into entries_, which
// grows only in the constructor, so a later Set does not invalidate it.
const Options::Entry* Options::Find(const std::string& name) const {
    const std::string wanted = LowerCase(name);
    for (const Entry& entry : entries_)
        if (LowerCase(entry.definition.name) == wanted) return &entry;
    return nullptr;
}

bool Options::Set(const SetOptionCommand& command, std::string& name, std::string& error) {
    // Casting const away is allowed here because Set itself is non-const, so the entry belongs to
    // a modifiable object.
    Entry* entry = const_cast<Entry*>(Find(command.name));
    if (entry == nullptr) {
        error = "unknown option '" + command.name + "'";
        return false;
    }
    const OptionSpec& definition = entry->definition;
    // A missing value is treated as an empty one: it clears a string option, is refused by a check
    // or spin, and does not matter to a button.
    const std::string value = command.value.value_or("");
    switch (definition.type) {
        case OptionType::Button: break;
        case OptionType::String: entry->text = value == "<empty>" ? "" : value; break;
        case OptionType::Check: {
            const std::string lower = LowerCase(value);
            if (lower != "true" && lower != "false") {
                error = std::string("option ") + definition.name + " takes true or false, not '" + value + "'";
                return false;
            }
            entry->number = lower == "true" ? 1 : 0;
            break;
        }
        case OptionType::Spin: {
            int64_t number = 0;
            // Both bounds are allowed. "Probe Limit" with 32 is stored; 33 returns before the
            // assignment, so the old number stays.
            if (!ReadInteger(value, number) || number < definition.min || number > definition.max) {
                error = std::string("option ") + definition.name + " takes a whole number from " + std::to_string(definition.min) +
                        " to " + std::to_string(definition.max) + ", not '" + value + "'";
                return false;
            }
            entry->number = number;
            break;
        }
    }
    name = definition.name;
    return true;
}

// An unknown name gives 0, which a caller cannot tell from a stored 0.
int64_t Options::Number(const std::string& name) const {
    const Entry* entry = Find(name);
    return entry != nullptr ? entry->number : 0;
}

const std::string& Options::Text(const std::string& name) const {
    // Static because the function returns a reference, which must stay valid after the call when
    // the name is unknown.
    static const std::string none;
    const Entry* entry = Find(name);
    return entry != nullptr ? entry->text : none;
}

std::array<int32_t, 7> Options::EngineValues() const {
    std::array<int32_t, 7> values{};
    // The narrowing loses nothing: the defaults came from int32_t, and Set admits at most ±1000000
    // for these options.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(Number(option::Engine[i]));
    return values;
}

}  // namespace vigil::uci
