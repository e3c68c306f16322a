#include "search/search_helpers.h"

#include <gtest/gtest.h>

namespace vigil::testing {
namespace {

// The tried list finds every move added, on any square (the corners, an
// under-promotion whose to-byte is negative), and tells them apart from
// other moves to the same squares: another piece's, or another promotion.
TEST(TriedListTest, FindsExactlyTheMovesAdded) {
    const Move added[] = {
        MakeMoveValue(SqB1, SqA1),            // b1a1
        MakeMoveValue(SqH1, SqH8),            // h1h8
        MakeMoveValue(0x64, SqE8 + 0x10),     // e7e8, to a knight
        MakeMoveValue(SqG1, 0x25),            // g1f3
    };
    const Move others[] = {
        MakeMoveValue(0x10, SqA1),            // a2a1
        MakeMoveValue(SqA8, SqH8),            // a8h8
        MakeMoveValue(0x64, SqE8),            // e7e8, to a queen
        MakeMoveValue(0x63, SqE8 + 0x10),     // d7e8, to a knight
        MakeMoveValue(SqF1, 0x25),            // f1f3
        MakeMoveValue(SqG1, 0x27),            // g1h3
    };
    TriedList tried;
    for (Move m : others) EXPECT_FALSE(tried.Contains(m, ToSquareOf(m))) << m;
    for (Move m : added) tried.Add(m, ToSquareOf(m));
    for (Move m : added) EXPECT_TRUE(tried.Contains(m, ToSquareOf(m))) << m;
    for (Move m : others) EXPECT_FALSE(tried.Contains(m, ToSquareOf(m))) << m;
}

}  // namespace
}  // namespace vigil::testing
