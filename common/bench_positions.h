// The bench: a fixed set of positions, each thought about at a fixed depth
// after a new game. `vigil-tool bench` and `vigil bench` both run it; its
// total node count is the engine's behaviour signature.
#pragma once

namespace vigil::bench {

inline constexpr int DefaultDepth = 12;
inline constexpr int MaxDepth = 60;

// Openings, middlegames, tactical shots, endgames with and without pawns,
// in the engine's position text.
extern const char* const Positions[];
extern const int PositionCount;

}  // namespace vigil::bench
