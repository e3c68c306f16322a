// Standard input arrives in reads of any size: a line may be split across
// reads, several may come in one, the last may lack its end-of-line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform.h"

namespace vigil::uci::platform {
namespace {

// Hands out the input in pieces of the given sizes (the last size repeats).
class ScriptedReader : public LineReader {
public:
    ScriptedReader(std::string input, std::vector<std::size_t> pieces)
        : input_(std::move(input)), pieces_(std::move(pieces)) {}

protected:
    std::size_t ReadSome(char* buffer, std::size_t room) override {
        const std::size_t piece = pieces_[std::min(read_++, pieces_.size() - 1)];
        const std::size_t count = std::min({piece, room, input_.size() - offset_});
        std::memcpy(buffer, input_.data() + offset_, count);
        offset_ += count;
        return count;
    }

private:
    std::string input_;
    std::vector<std::size_t> pieces_;
    std::size_t offset_ = 0, read_ = 0;
};

std::vector<std::string> AllLines(LineReader& reader) {
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    // The end stays the end.
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_TRUE(line.empty());
    return lines;
}

TEST(LineReader, SplitsLinesWhateverTheReadSizes) {
    const std::string input = "uci\r\nisready\n\nposition startpos moves e2e4\r\ngo depth 3";
    const std::vector<std::string> expected = {"uci", "isready", "", "position startpos moves e2e4", "go depth 3"};
    for (std::size_t piece : {1u, 2u, 5u, 4096u}) {
        ScriptedReader reader(input, {piece});
        EXPECT_EQ(AllLines(reader), expected) << "reads of " << piece << " bytes";
    }
}

TEST(LineReader, LinesLongerThanOneBufferArriveWhole) {
    const std::string moves(10000, 'x');
    ScriptedReader reader(moves + "\nquit\n", {4096});
    EXPECT_EQ(AllLines(reader), (std::vector<std::string>{moves, "quit"}));
}

TEST(LineReader, EmptyInputHasNoLines) {
    ScriptedReader reader("", {4096});
    EXPECT_TRUE(AllLines(reader).empty());
}

}  // namespace
}  // namespace vigil::uci::platform
