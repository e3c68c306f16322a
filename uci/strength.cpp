#include "strength.h"

#include <algorithm>
#include <cmath>

namespace vigil::uci {

namespace {

// The budget, the spread and the lines to choose from at chosen ratings;
// between two, the budget is interpolated geometrically, the others
// linearly. From 1400 to 2000 fitted to games against Stockfish's own
// rating scale (on which full strength is about 2100), below it by games of
// Vigil's levels against each other (see README, "Playing weaker"). The weakest row chooses among five lines: with
// four, even a 400 cp spread left it only 130 points below 1000.
struct Anchor {
    int elo;
    double nodes;
    int spreadCentipawns;
    int lines;
};
constexpr Anchor Anchors[] = {
    {800, 1700, 400, 5},    {1000, 3900, 160, 4},  {1200, 10100, 98, 4},  {1400, 18500, 66, 4},
    {1600, 30000, 12, 4},   {1800, 110000, 0, 4},  {2000, 1500000, 0, 1},  {StrongestElo, 5000000, 0, 1},
};
// Scores at or beyond this many centipawns are mates.
constexpr int MateCentipawns = 9000;

}  // namespace

std::optional<StrengthLimit> LimitForElo(int elo) {
    if (elo >= StrongestElo) return std::nullopt;
    const int rating = std::max(elo, WeakestElo);
    std::size_t upper = 1;
    while (Anchors[upper].elo < rating) ++upper;
    const Anchor& low = Anchors[upper - 1];
    const Anchor& high = Anchors[upper];
    const double share = double(rating - low.elo) / (high.elo - low.elo);
    StrengthLimit limit;
    limit.nodes = static_cast<uint64_t>(low.nodes * std::pow(high.nodes / low.nodes, share));
    auto linear = [share](int from, int to) { return static_cast<int>(std::lround(from + share * (to - from))); };
    limit.lines = linear(low.lines, high.lines);
    limit.spreadCentipawns = linear(low.spreadCentipawns, high.spreadCentipawns);
    return limit;
}

int EloOfSkill(int skill) {
    if (skill >= StrongestSkill) return StrongestElo;
    return WeakestElo + std::max(skill, 0) * (StrongestElo - WeakestElo) / StrongestSkill;
}

std::size_t ChooseCandidate(const std::vector<Candidate>& candidates, int spreadCentipawns, std::mt19937& random) {
    const int best = candidates[0].centipawns;
    if (spreadCentipawns <= 0 || best >= MateCentipawns) return 0;
    auto weight = [&](const Candidate& candidate) {
        const bool mated = candidate.centipawns <= -MateCentipawns && best > -MateCentipawns;
        const int below = std::max(0, best - candidate.centipawns);
        return mated ? 0.0 : std::exp(-static_cast<double>(below) / spreadCentipawns);
    };
    double total = 0;
    for (const Candidate& candidate : candidates) total += weight(candidate);
    double draw = std::uniform_real_distribution<double>(0, total)(random);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        draw -= weight(candidates[i]);
        if (draw < 0) return i;
    }
    return 0;
}

}  // namespace vigil::uci
