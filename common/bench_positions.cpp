/*
 * Supplies the chess positions that RunPositions walks in order, handing each text to the caller's
 * set-up function and printing it at the end of its line. Both constants are reached through the
 * header, whose extern declarations must be seen here: a const at namespace scope would otherwise
 * stay private to this file and fail to link.
 */
#include "bench_positions.h"

namespace vigil::bench {

// Four fields each: pieces, side to move, castling rights and en-passant square. An entry's place
// gives its printed number, so inserting one renumbers those after it.
const char* const Positions[] = {
    // Openings.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq -",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq -",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq -",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ -",
    // Middlegames.
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r1bqk2r/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQK2R w KQkq -",
    "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP4/1PN1PN2/PB1Q1PPP/2KR1B1R w - -",
    "r4rk1/1b3ppp/pq2p3/1p1nP3/3N4/P1N5/1P3PPP/R2Q1RK1 w - -",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/2P2N1P/PPB2PP1/RNBQR1K1 w - -",
    "2rq1rk1/pb2bppp/1pn1pn2/3p4/2PP4/P1N1PN2/1PQB1PPP/R3KB1R w KQ -",
    "r3r1k1/ppq2pbp/2pp1np1/4p3/2P1P3/2N1BP2/PPQ3PP/R3KB1R w KQ -",
    "2kr3r/ppp2ppp/2n1b3/2b1p3/4P3/2N2N2/PPP1BPPP/R1B2RK1 b - -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    // Tactical shots.
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -",
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - -",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - -",
    "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - -",
    "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
    // Endgames with pawns.
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "8/5pk1/6p1/7p/7P/6P1/5PK1/R7 w - -",
    "8/8/8/8/8/2K5/1p5Q/1k6 w - -",
    "8/6p1/5k2/8/2K5/8/P7/8 w - -",
    // Endgames without pawns.
    "8/8/8/3k4/8/8/8/4KQ2 w - -",
    "8/8/8/4k3/8/8/8/R3K3 w - -",
    "3k4/8/3K4/8/8/8/5B2/4R2r w - -",
    "8/8/8/8/8/2k5/8/KBN5 w - -",
};

// The header declares the array without a size, so the division has to happen here: with 8-byte
// pointers, 256 / 8 = 32.
const int PositionCount = sizeof Positions / sizeof Positions[0];

}  // namespace vigil::bench
