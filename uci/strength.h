// A weaker Vigil on request (UCI_LimitStrength with UCI_Elo, or Skill
// Level), made by the front end alone: the engine searches as always, but
// with a node budget that grows with the rating and several lines, and the
// front end plays one of the best lines with an error that shrinks as the
// rating grows, so that a weaker Vigil makes a person's mistakes (now and
// then a worse move among the good ones, more often in a position it has
// searched less) rather than random moves.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vigil::uci {

inline constexpr int WeakestElo = 800;
inline constexpr int StrongestElo = 2100;  // as the scale's top: full strength
inline constexpr int StrongestSkill = 20;  // Skill Level: 20 is full strength

struct StrengthLimit {
    uint64_t nodes = 0;        // the node budget of every think
    int lines = 1;             // lines searched to choose from
    int spreadCentipawns = 0;  // how far below the best a chosen line's score may lie, typically
};

// The limit for a rating; none at full strength.
std::optional<StrengthLimit> LimitForElo(int elo);
// Skill Level 0..19 as a rating (0 is the weakest); 20 is full strength.
int EloOfSkill(int skill);

// One line to choose from: its first two moves and its score (centipawns,
// from the side to move, mates as ±(10000 - moves)).
struct Candidate {
    std::string move, ponder;
    int centipawns = 0;
};

// Chooses among `candidates` (at least one, best first): each line weighs
// exp(-(best - score) / spread). A mate found is always played, and a line
// that loses to a mate only when all do.
std::size_t ChooseCandidate(const std::vector<Candidate>& candidates, int spreadCentipawns, std::mt19937& random);

}  // namespace vigil::uci
