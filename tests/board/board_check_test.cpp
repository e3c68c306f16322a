// The board check recomputes the occupancy sets and the list order from
// scratch and names what is out of step.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/board_check.h"
#include "support/board_helpers.h"
#include "support/test_context.h"

namespace vigil {
namespace {

using testing_support::SetUpBoard;

// Takes a file letter and then a rank digit: "e4" gives file 4 and rank 3. The text is not
// checked, so it must be lower case and at least two characters long.
Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

// Puts node `second` before `first` in their list; `first` must be directly before it.
void SwapInList(PieceNode* first, PieceNode* second) {
    // ASSERT_EQ leaves this helper but not the test that called it. A pair that is not adjacent
    // therefore keeps its links, and the test goes on to compare the fault text.
    ASSERT_EQ(first->next, second);
    PieceNode* before = first->prev;
    PieceNode* after = second->next;
    before->next = second;
    second->prev = before;
    second->next = first;
    first->prev = second;
    first->next = after;
    after->prev = first;
}

TEST(BoardCheckTest, NamesTheOccupancySetOrTheListThatIsOutOfStep) {
    struct Case {
        const char* what;
        // A lambda without captures converts to this plain function pointer, so each one reaches
        // the board through the global cx.
        void (*spoil)();
        const char* fault;
    };
    // In the rows that misfile a piece two sets are wrong, but the expected text names one kind.
    // The last two rows show the pool order: white's list runs upwards (17 before 18), black's
    // downwards (15 before 14).
    const Case cases[] = {
        {"an occupied square missing from the occupied set", [] { cx.board.Occupancy.all ^= SquareBit(Sq("e1")); },
         "the occupied set differs from the board"},
        {"an empty square in the occupied set", [] { cx.board.Occupancy.all ^= SquareBit(Sq("e4")); },
         "the occupied set differs from the board"},
        {"a white knight filed as a bishop",
         [] {
             cx.board.Occupancy.byCode[cx.board.WhiteKnightKind()->code] ^= SquareBit(Sq("b1"));
             cx.board.Occupancy.byCode[cx.board.WhiteBishopKind()->code] ^= SquareBit(Sq("b1"));
         },
         "the set of kind 8 differs from the board"},
        {"a black pawn filed as white's",
         [] {
             cx.board.Occupancy.byCode[cx.board.BlackPawnKind()->code] ^= SquareBit(Sq("e7"));
             cx.board.Occupancy.byCode[cx.board.WhitePawnKind()->code] ^= SquareBit(Sq("e7"));
         },
         "the set of kind 5 differs from the board"},
        {"the empty kind's set not empty", [] { cx.board.Occupancy.byCode[EmptyCode] ^= SquareBit(Sq("e4")); },
         "the set of kind 6 differs from the board"},
        {"two white pawns out of pool order", [] { SwapInList(&cx.board.NodePool[17], &cx.board.NodePool[18]); },
         "node 17 follows node 18 out of pool order"},
        {"two black pawns out of pool order", [] { SwapInList(&cx.board.NodePool[15], &cx.board.NodePool[14]); },
         "node 15 follows node 14 out of pool order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUpBoard(nullptr);
        // The check must pass before the board is spoiled, or the fault found below could not be
        // put down to c.spoil().
        ASSERT_EQ(BoardIsOk(cx), "");
        c.spoil();
        EXPECT_EQ(BoardIsOk(cx), c.fault);
    }
    // The last case leaves its damage in the shared cx, so the board is set up once more for
    // whatever runs next.
    SetUpBoard(nullptr);
}

}  // namespace
}  // namespace vigil
