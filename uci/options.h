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
    int engineSlot = -1;  // the engine option it sets, or -1
    bool listed = true;   // offered in the handshake; else for developers only
};

namespace option {
inline constexpr const char* Hash = "Hash";
inline constexpr const char* ClearHash = "Clear Hash";
inline constexpr const char* Ponder = "Ponder";
inline constexpr const char* MultiPv = "MultiPV";
inline constexpr const char* MoveOverhead = "Move Overhead";
inline constexpr const char* AnalyseMode = "UCI_AnalyseMode";
inline constexpr const char* LimitStrength = "UCI_LimitStrength";
inline constexpr const char* Elo = "UCI_Elo";
inline constexpr const char* SkillLevel = "Skill Level";
inline constexpr const char* GaviotaTbPath = "GaviotaTbPath";
inline constexpr const char* GaviotaTbCache = "GaviotaTbCache";
inline constexpr const char* GaviotaTbProbeLimit = "GaviotaTbProbeLimit";
// The engine's seven options, by their place in its option block. Five are
// offered to the GUI under names that say what they do: a true box turns a
// thing on, the contempt is in centipawns, Threads is the number of search
// threads. The other two are accepted by `setoption` but not offered: one
// turns off a search reduction, and the root floor only makes the engine
// play worse moves.
inline constexpr int TacticalReductionOffSlot = 0;
inline constexpr int RandomOpeningSlot = 1;
inline constexpr int MatingMaterialRuleSlot = 2;
inline constexpr int SearchThreadsSlot = 3;
inline constexpr int ContemptSlot = 4;
inline constexpr int RootFloorSlot = 5;
inline constexpr int ClearHashEachThinkSlot = 6;
inline constexpr const char* RandomOpening = "Random Opening";
inline constexpr const char* MatingMaterialNeededToWin = "Mating Material Needed To Win";
inline constexpr const char* Contempt = "Contempt";
inline constexpr const char* ClearHashEachThink = "Clear Hash Each Think";
inline constexpr const char* Threads = "Threads";
inline constexpr const char* NoTacticalReduction = "No Tactical Reduction";
inline constexpr const char* RootFloor = "Root Floor";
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
    // Whether the option sets one of the engine's own.
    bool IsEngineOption(const std::string& name) const;
    // The engine's option block (SetOptions), in the engine's units.
    std::array<int32_t, 7> EngineValues() const;

private:
    struct Entry {
        OptionSpec definition;
        int64_t number;
        std::string text;
    };
    const Entry* Find(const std::string& name) const;
    std::array<int32_t, 7> engineDefaults_;
    std::vector<Entry> entries_;
};

}  // namespace vigil::uci
