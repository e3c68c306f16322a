// vigil bench runs the bench of vigil-tool bench through the module: the
// same node signature, and the lines match frameworks expect last.
#include <filesystem>

#include "session_fixture.h"

namespace vigil::uci::test {
namespace {

// Used in failure messages. The sizes are compared before subtracting because they are unsigned:
// with 2 lines and a count of 4 the loop starts at 0 instead of at a huge wrapped index.
std::string LastLines(EngineProcess& process, int count) {
    const std::vector<std::string>& lines = process.Transcript();
    std::string text;
    for (std::size_t i = lines.size() > static_cast<std::size_t>(count) ? lines.size() - count : 0; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

// Returns the whole first matching line, or an empty string when there is none.
std::string NodesSearched(EngineProcess& process) {
    for (const std::string& line : process.Transcript())
        if (line.rfind("Nodes searched: ", 0) == 0) return line;
    return {};
}

TEST(UciBench, SameSignatureAsTheToolsBench) {
    EngineProcess vigil({"bench", "5"});
    ASSERT_EQ(vigil.WaitExit(Patience(60000)), 0) << vigil.TranscriptText() << vigil.ErrorOutput();
    const std::vector<std::string>& lines = vigil.Transcript();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 1].rfind("Nodes/second: ", 0), 0u) << LastLines(vigil, 4);
    EXPECT_EQ(lines[lines.size() - 3].rfind("Nodes searched: ", 0), 0u) << LastLines(vigil, 4);

    // The checks of vigil's own output are done by now, so a skip leaves out only the comparison
    // with the tool.
    if (!std::filesystem::exists(VIGIL_TOOL_PATH)) GTEST_SKIP() << "vigil-tool is not built";
    EngineProcess tool({"bench", "5"}, VIGIL_TOOL_PATH);
    ASSERT_EQ(tool.WaitExit(Patience(60000)), 0) << tool.ErrorOutput();
    // Without this check, two runs that both lacked the line would compare equal as empty strings.
    EXPECT_FALSE(NodesSearched(tool).empty());
    // Only the node count is compared, at the same depth of 5; the speed varies from run to run.
    EXPECT_EQ(NodesSearched(vigil), NodesSearched(tool));
}

// With a thread count the bench says how many threads searched and ends
// with the same three totals.
TEST(UciBench, RunsOnTheThreadsAsked) {
    EngineProcess vigil({"bench", "5", "3"});
    ASSERT_EQ(vigil.WaitExit(Patience(60000)), 0) << vigil.TranscriptText() << vigil.ErrorOutput();
    const std::vector<std::string>& lines = vigil.Transcript();
    // Four lines are needed for the index size - 4 below: the thread line and the three totals
    // after it.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4], "Threads: 3") << LastLines(vigil, 5);
    // Only the label is checked, not a node count, so this test does not require the threaded
    // search to match the signature of the run without a thread count.
    EXPECT_EQ(lines[lines.size() - 3].rfind("Nodes searched: ", 0), 0u) << LastLines(vigil, 4);
    EXPECT_EQ(lines[lines.size() - 1].rfind("Nodes/second: ", 0), 0u) << LastLines(vigil, 4);
}

// Each bad value must end the program with exit code 2 and an error that names the argument at
// fault. The thread cases keep the depth at 5, which the tests above run successfully, so the
// refusal must come from the thread count.
TEST(UciBench, RefusesABadDepthOrThreadCount) {
    struct Case {
        std::vector<std::string> arguments;
        const char* named;
    };
    for (const Case& c : {Case{{"bench", "0"}, "DEPTH"}, Case{{"bench", "61"}, "DEPTH"}, Case{{"bench", "deep"}, "DEPTH"},
                          Case{{"bench", "5", "0"}, "THREADS"}, Case{{"bench", "5", "129"}, "THREADS"},
                          Case{{"bench", "5", "two"}, "THREADS"}}) {
        EngineProcess vigil(c.arguments);
        EXPECT_EQ(vigil.WaitExit(Patience(5000)), 2) << c.arguments.back();
        EXPECT_NE(vigil.ErrorOutput().find(c.named), std::string::npos) << vigil.ErrorOutput();
    }
}

}  // namespace
}  // namespace vigil::uci::test
