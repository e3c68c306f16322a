// Endgame tablebases for the engine's ProbeEndgame callback: Gaviota tables
// through the gaviotatb probing library.
#pragma once

#include <cstdint>
#include <string>

namespace vigil::uci::tablebases {

// Where Debian's gaviotatb package puts its 3-piece tables.
const char* DefaultPath();

// (Re)loads the tables found in `paths` (folders separated by ';') with a
// probe cache of `cacheMb` MB; an empty text switches probing off. Returns
// the largest piece count the loaded tables cover, 0 when none were found;
// `message` describes what was loaded or why nothing was.
int Load(const std::string& paths, int cacheMb, std::string& message);

// Releases the tables (probing off).
void Unload();

// The ProbeEndgame callback: a 64-byte board image (a1, b1, ..., h8; 1..6
// white pawn..king, 9..14 black), the side to move, the en-passant square
// (0..63, 0 for none) and where the answer goes. Returns 1 and writes 0 for
// a draw, n for a win of the side to move in n moves (mate on its n-th move),
// -n for a loss in n moves (mated before its n-th move: a position that is
// mate is -1); returns 0 when the position is not in the tables. These are
// the distances for which the engine's scores equal its own mate scores.
int Probe(const uint8_t* image, int blackToMove, int epSquare, int* result);

// How many probes on the calling thread Probe has answered as known (returned
// 1). The engine probes only from inside Go, and the front end runs every
// think on a thread of its own, so on the search thread this is the count of
// the think under way.
uint64_t KnownProbesOnThisThread();

// With the probing library: the answer for a probe result and its distance
// in plies as the library gives them (the same return and result as Probe).
int ConvertProbe(bool whiteToMove, unsigned info, unsigned plies, int* result);

}  // namespace vigil::uci::tablebases
