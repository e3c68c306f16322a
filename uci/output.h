// Everything the front end prints: one locked writer for all threads, and
// the formatting of the engine's reports as UCI lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace vigil::uci {

// Writes whole lines, each flushed at once, from any thread.
class Writer {
public:
    explicit Writer(std::FILE* stream) : stream_(stream) {}
    void Line(const std::string& text);

private:
    std::mutex mutex_;
    std::FILE* stream_;
};

// The engine's scores are in its own unit, in which a middlegame pawn is 52;
// UCI centipawns scale them so that this pawn is 100.
constexpr int EnginePawn = 52;
int Centipawns(int engineScore);
// The other way: centipawns to the engine's units, to the nearest unit.
int EngineUnits(int centipawns);

// Moves to mate for a mate-class score (at or beyond ±9900): positive when
// the side to move mates, negative when it is mated; 0 for any other score.
int MateMoves(int engineScore);

// "cp N", or "mate N" for a mate-class score (at or beyond ±9900), in moves,
// negative when the side to move is mated.
std::string ScoreText(int engineScore);

struct LineReport {
    int depth = 0;
    int score = 0;
    bool lowerBound = false;
    uint64_t nodes = 0;
    uint64_t tbHits = 0;  // tablebase probes answered as known during the think
    int elapsedMs = 0;
    int multiPv = 0;  // printed when above 0
    std::vector<std::string> pv;
};

// "info depth D score S [lowerbound] nodes N nps R tbhits H time T [multipv K] pv ...".
std::string InfoLine(const LineReport& report);

// "bestmove M [ponder P]"; "bestmove 0000" when there is no move.
std::string BestMoveLine(const std::string& move, const std::string& ponder);

}  // namespace vigil::uci
