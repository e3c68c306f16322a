// The UCI options: their table, the `option` lines of the handshake, and
// checking and keeping the values that `setoption` sends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "command_parser.h"

namespace vigil::uci {

enum class OptionType { Check, Spin, Button, String };

struct OptionSpec {
    const char* name;
    OptionType type;
    int64_t defaultNumber = 0;  // check: 0 or 1
    int64_t min = 0, max = 0;
    std::string defaultText;
};

namespace option {
inline constexpr const char* Hash = "Hash";
inline constexpr const char* ClearHash = "Clear Hash";
inline constexpr const char* Ponder = "Ponder";
inline constexpr const char* MultiPv = "MultiPV";
inline constexpr const char* MoveOverhead = "Move Overhead";
inline constexpr const char* GaviotaTbPath = "GaviotaTbPath";
inline constexpr const char* GaviotaTbCache = "GaviotaTbCache";
inline constexpr const char* ProbeLimit = "Probe Limit";
// The seven engine options, in the order of the engine's option block.
inline constexpr std::array<const char*, 7> Engine = {
    "No Tactical Reduction", "Random Opening", "No Win Rule", "Reserved",
    "Contempt",              "Root Floor",     "Clear Hash Each Think"};
}  // namespace option

class Options {
public:
    // `engineDefaults`: the engine's own defaults (GetDefaultOptions);
    // `maxHashMb`: the largest Hash this machine and the interface allow.
    Options(const std::array<int32_t, 7>& engineDefaults, int64_t maxHashMb, std::string defaultTbPath);

    // The handshake's "option name ... type ..." lines.
    std::vector<std::string> UciLines() const;

    // Checks and stores a value. On success `name` is the option's own name
    // (whatever case the GUI used); on failure `error` says what was wrong
    // and the old value stays.
    bool Set(const SetOptionCommand& command, std::string& name, std::string& error);

    int64_t Number(const std::string& name) const;
    const std::string& Text(const std::string& name) const;
    std::array<int32_t, 7> EngineValues() const;

private:
    struct Entry {
        OptionSpec definition;
        int64_t number;
        std::string text;
    };
    const Entry* Find(const std::string& name) const;
    std::vector<Entry> entries_;
};

}  // namespace vigil::uci
