#include "search/searches_under_way.h"

#include <gtest/gtest.h>

#include <memory>

namespace vigil {
namespace {

// Keys whose low bits agree after the set's mixing (key XOR check) share
// one set of four ways.
HashKey InSetZero(uint32_t n, uint16_t check = 0) { return HashKey{(n << 15) ^ check, check}; }

TEST(SearchesUnderWayTest, AMarkLastsFromStartToFinishAndNamesOnePosition) {
    const auto marks = std::make_unique<SearchesUnderWay>();
    marks->Clear();
    const HashKey key{0x12345678, 0x9abc};
    EXPECT_FALSE(marks->Searching(key));
    marks->Started(key);
    EXPECT_TRUE(marks->Searching(key));
    // Another position: another key, or the same key with another check.
    EXPECT_FALSE(marks->Searching(HashKey{key.key, static_cast<uint16_t>(key.check ^ 1)}));
    EXPECT_FALSE(marks->Searching(HashKey{key.key ^ 0x8000, key.check}));
    // A second start of the same position takes no second way: one finish
    // ends it.
    marks->Started(key);
    marks->Finished(key);
    EXPECT_FALSE(marks->Searching(key));
    // Finishing a position never marked changes nothing.
    marks->Started(key);
    marks->Finished(HashKey{key.key, static_cast<uint16_t>(key.check ^ 1)});
    EXPECT_TRUE(marks->Searching(key));
    marks->Clear();
    EXPECT_FALSE(marks->Searching(key));
}

TEST(SearchesUnderWayTest, AFullSetGivesUpItsFirstWay) {
    const auto marks = std::make_unique<SearchesUnderWay>();
    marks->Clear();
    for (uint32_t n = 1; n <= SearchesUnderWay::Ways; ++n) marks->Started(InSetZero(n));
    for (uint32_t n = 1; n <= SearchesUnderWay::Ways; ++n) EXPECT_TRUE(marks->Searching(InSetZero(n))) << n;
    // A fifth position in the full set takes the first way's place.
    marks->Started(InSetZero(5, 0x40));
    EXPECT_TRUE(marks->Searching(InSetZero(5, 0x40)));
    EXPECT_FALSE(marks->Searching(InSetZero(1)));
    for (uint32_t n = 2; n <= SearchesUnderWay::Ways; ++n) EXPECT_TRUE(marks->Searching(InSetZero(n))) << n;
    // A way that a finish empties serves the next start; the others stay.
    marks->Finished(InSetZero(3));
    marks->Started(InSetZero(6));
    EXPECT_TRUE(marks->Searching(InSetZero(6)));
    EXPECT_TRUE(marks->Searching(InSetZero(2)));
    EXPECT_TRUE(marks->Searching(InSetZero(4)));
    EXPECT_TRUE(marks->Searching(InSetZero(5, 0x40)));
}

}  // namespace
}  // namespace vigil
