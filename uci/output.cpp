/*
 * Turns engine scores and search reports into UCI text and writes it out line by line. InfoLine
 * gets its score from ScoreText, which asks MateMoves first and falls back to Centipawns when the
 * answer is 0. The formatters keep no state; Writer holds the lock and the stream.
 */
#include "output.h"

#include "host/engine_api.h"

namespace vigil::uci {

// The lock covers text, newline and flush together, so lines from two threads cannot mix. Without
// the flush a line to a pipe could wait in the buffer.
void Writer::Line(const std::string& text) {
    std::lock_guard lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
}

int Centipawns(int engineScore) {
    // Rounded to the nearest centipawn, halves away from zero.
    const int scaled = engineScore * 100;
    // A score of 10 gives (1000 + 26) / 52 = 19, and -10 mirrors it to -19.
    return scaled >= 0 ? (scaled + EnginePawn / 2) / EnginePawn : -((-scaled + EnginePawn / 2) / EnginePawn);
}

int EngineUnits(int centipawns) {
    const int scaled = centipawns * EnginePawn;
    return scaled >= 0 ? (scaled + 50) / 100 : -((-scaled + 50) / 100);
}

int MateMoves(int engineScore) {
    if (engineScore < MateBound && engineScore > -MateBound) return 0;
    // A side mated at ply p scores MatedAtRoot + p: p plies to the mate.
    int plies = -MatedAtRoot - (engineScore > 0 ? engineScore : -engineScore);
    // Keeps a mate score from yielding 0, which ScoreText would print as centipawns.
    if (plies < 1) plies = 1;
    // Three plies are 2 moves, two plies are 1.
    const int moves = (plies + 1) / 2;
    return engineScore > 0 ? moves : -moves;
}

std::string ScoreText(int engineScore) {
    const int mate = MateMoves(engineScore);
    if (mate != 0) return "mate " + std::to_string(mate);
    return "cp " + std::to_string(Centipawns(engineScore));
}

std::string InfoLine(const LineReport& report) {
    std::string line = "info depth " + std::to_string(report.depth) + " score " + ScoreText(report.score);
    if (report.lowerBound) line += " lowerbound";
    line += " nodes " + std::to_string(report.nodes);
    // A report of 0 ms prints a rate of 0 instead of dividing by zero.
    const uint64_t nps = report.elapsedMs > 0 ? report.nodes * 1000 / static_cast<uint64_t>(report.elapsedMs) : 0;
    line += " nps " + std::to_string(nps);
    line += " tbhits " + std::to_string(report.tbHits);
    line += " time " + std::to_string(report.elapsedMs);
    if (report.multiPv > 0) line += " multipv " + std::to_string(report.multiPv);
    if (!report.pv.empty()) {
        line += " pv";
        for (const std::string& move : report.pv) line += " " + move;
    }
    return line;
}

std::string BestMoveLine(const std::string& move, const std::string& ponder) {
    std::string line = "bestmove " + (move.empty() ? std::string("0000") : move);
    if (!move.empty() && !ponder.empty()) line += " ponder " + ponder;
    return line;
}

}  // namespace vigil::uci
