/*
 * Keeps one table of UCI options with their limits and current values. The constructor builds the
 * table from the engine's defaults, UciLines prints it for the handshake, and Set checks a
 * `setoption` against it before storing anything. EngineValues then turns the entries tied to an
 * engine slot into the block of seven numbers the engine takes. Set only stores; passing the new
 * values on is left to the caller.
 */
#include "options.h"

#include <charconv>

#include "output.h"
#include "search/helper_threads.h"
#include "strength.h"

namespace vigil::uci {

namespace {

// The contempt as offered, in centipawns: up to five pawns either way.
constexpr int64_t MostContemptCentipawns = 500;
// UCI_Elo's default, a club player's rating.
constexpr int64_t DefaultElo = 1500;

// String has no case of its own and is covered by the default.
const char* TypeName(OptionType type) {
    switch (type) {
        case OptionType::Check: return "check";
        case OptionType::Spin: return "spin";
        case OptionType::Button: return "button";
        default: return "string";
    }
}

// The whole text must be a number: empty text, trailing characters and values beyond int64_t are
// refused. A leading plus is skipped because std::from_chars does not accept it.
bool ReadInteger(const std::string& text, int64_t& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

}  // namespace

// The order of the add calls is the order in which UciLines offers the options to the GUI.
Options::Options(const std::array<int32_t, 7>& engineDefaults, int64_t maxHashMb, std::string defaultTbPath)
    : engineDefaults_(engineDefaults) {
    // Each entry starts with its default as the current value, as a number and as text; the
    // option's type decides which of the two is used.
    auto add = [this](OptionSpec definition) {
        Entry entry{definition, definition.defaultNumber, definition.defaultText};
        entries_.push_back(std::move(entry));
    };
    // Reduces an engine default to the 0 or 1 that a check option holds, whatever nonzero value
    // the engine uses.
    auto check = [&](int slot) -> int64_t { return engineDefaults[slot] != 0 ? 1 : 0; };
    // The default is 20 MB unless the maximum is lower: with a maximum of 16 it becomes 16, so it
    // does not exceed the offered range.
    add({option::Hash, OptionType::Spin, maxHashMb < 20 ? maxHashMb : 20, 1, maxHashMb, {}});
    add({option::ClearHash, OptionType::Button, 0, 0, 0, {}});
    add({option::Ponder, OptionType::Check, 0, 0, 1, {}});
    add({option::MultiPv, OptionType::Spin, 1, 1, 99, {}});
    add({option::MoveOverhead, OptionType::Spin, 30, 0, 5000, {}});
    add({option::AnalyseMode, OptionType::Check, 0, 0, 1, {}});
    add({option::LimitStrength, OptionType::Check, 0, 0, 1, {}});
    add({option::Elo, OptionType::Spin, DefaultElo, WeakestElo, StrongestElo, {}});
    add({option::SkillLevel, OptionType::Spin, StrongestSkill, 0, StrongestSkill, {}});
    add({option::RandomOpening, OptionType::Check, check(option::RandomOpeningSlot), 0, 1, {},
         option::RandomOpeningSlot});
    add({option::MatingMaterialNeededToWin, OptionType::Check, check(option::MatingMaterialRuleSlot), 0, 1, {},
         option::MatingMaterialRuleSlot});
    // Held in centipawns for the GUI; EngineValues converts it back to the engine's units.
    add({option::Contempt, OptionType::Spin, Centipawns(engineDefaults[option::ContemptSlot]),
         -MostContemptCentipawns, MostContemptCentipawns, {}, option::ContemptSlot});
    add({option::ClearHashEachThink, OptionType::Check, check(option::ClearHashEachThinkSlot), 0, 1, {},
         option::ClearHashEachThinkSlot});
    // The default here is fixed at 1 and does not come from engineDefaults, so EngineValues sends
    // 1 until the option is set.
    add({option::Threads, OptionType::Spin, 1, 1, MaxSearchThreads, {}, option::SearchThreadsSlot});
    add({option::GaviotaTbPath, OptionType::String, 0, 0, 0, std::move(defaultTbPath)});
    add({option::GaviotaTbCache, OptionType::Spin, 32, 1, 1024, {}});
    add({option::GaviotaTbProbeLimit, OptionType::Spin, 5, 0, 5, {}});
    // For developers: the engine's own values, in its own units.
    add({option::NoTacticalReduction, OptionType::Check, check(option::TacticalReductionOffSlot), 0, 1, {},
         option::TacticalReductionOffSlot, false});
    // In the engine's own units, so unlike the contempt it is passed on without conversion. The
    // final false keeps it out of the handshake, but Set still finds it.
    add({option::RootFloor, OptionType::Spin, engineDefaults[option::RootFloorSlot], -9999, 9999, {},
         option::RootFloorSlot, false});
}

std::vector<std::string> Options::UciLines() const {
    std::vector<std::string> lines;
    for (const Entry& entry : entries_) {
        const OptionSpec& definition = entry.definition;
        if (!definition.listed) continue;
        std::string line = std::string("option name ") + definition.name + " type " + TypeName(definition.type);
        switch (definition.type) {
            case OptionType::Check: line += definition.defaultNumber ? " default true" : " default false"; break;
            case OptionType::Spin:
                line += " default " + std::to_string(definition.defaultNumber) + " min " + std::to_string(definition.min) +
                        " max " + std::to_string(definition.max);
                break;
            case OptionType::String:
                // UCI writes an empty string as <empty>; Set translates it back.
                line += " default " + (definition.defaultText.empty() ? std::string("<empty>") : definition.defaultText);
                break;
            case OptionType::Button: break;
        }
        lines.push_back(line);
    }
    return lines;
}

// Compares without case, as UCI asks for option names. The result is null for an unknown name, and
// the callers below each handle that.
const Options::Entry* Options::Find(const std::string& name) const {
    const std::string wanted = LowerCase(name);
    for (const Entry& entry : entries_)
        if (LowerCase(entry.definition.name) == wanted) return &entry;
    return nullptr;
}

bool Options::Set(const SetOptionCommand& command, std::string& name, std::string& error) {
    // Find is const and returns a const pointer. Casting that away is valid here because Set is
    // not const and the entry is not a const object.
    Entry* entry = const_cast<Entry*>(Find(command.name));
    if (entry == nullptr) {
        error = "unknown option '" + command.name + "'";
        return false;
    }
    const OptionSpec& definition = entry->definition;
    // A missing value is treated as empty text. That clears a string option, is ignored by a
    // button, and is refused by check and spin options.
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
            // The limits themselves are allowed: Move Overhead takes 0 and 5000 but refuses 5001.
            // The entry is written only after this test, so a refused value leaves the old one
            // standing.
            if (!ReadInteger(value, number) || number < definition.min || number > definition.max) {
                error = std::string("option ") + definition.name + " takes a whole number from " + std::to_string(definition.min) +
                        " to " + std::to_string(definition.max) + ", not '" + value + "'";
                return false;
            }
            entry->number = number;
            break;
        }
    }
    // The table's own spelling is returned, so the caller can compare it with the option constants
    // even if the GUI sent `hash`.
    name = definition.name;
    return true;
}

// Returns 0 for an unknown name, which cannot be told apart from an option set to 0.
int64_t Options::Number(const std::string& name) const {
    const Entry* entry = Find(name);
    return entry != nullptr ? entry->number : 0;
}

const std::string& Options::Text(const std::string& name) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    const Entry* entry = Find(name);
    return entry != nullptr ? entry->text : none;
}

bool Options::IsEngineOption(const std::string& name) const {
    const Entry* entry = Find(name);
    return entry != nullptr && entry->definition.engineSlot >= 0;
}

// Starts from the engine's defaults, so a slot without an entry would keep its default value. At
// present all seven slots have one.
std::array<int32_t, 7> Options::EngineValues() const {
    std::array<int32_t, 7> values = engineDefaults_;
    for (const Entry& entry : entries_) {
        const int slot = entry.definition.engineSlot;
        if (slot < 0) continue;
        const int64_t number = entry.number;
        // Only the contempt changes units. The other engine options are copied as they stand, with
        // check options as 0 or 1.
        values[slot] = static_cast<int32_t>(slot == option::ContemptSlot ? EngineUnits(static_cast<int>(number)) : number);
    }
    return values;
}

}  // namespace vigil::uci
