/*
 * Runs the eval and evalbench commands of vigil-tool as child processes and checks their exit
 * codes and printed text. For the JSON output, a small recursive reader turns the text into a Json
 * tree whose values the tests look up by key and index. The expected numbers come from evaluating
 * the same position in this process. That evaluation leaves its position and results in the shared
 * cx, so assertions that read cx.board must come after the call to Evaluated.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/search_node.h"
#include "eval/evaluate.h"
#include "eval/full_evaluation.h"
#include "game/keys.h"
#include "game/position.h"
#include "host/interface_state.h"
#include "support/child_process.h"
#include "support/engine_context.h"

namespace vigil {
namespace {

struct RunResult {
    int exitCode;
    std::string out;
};

// Runs vigil-tool with arguments written as on a shell's command line;
// `withStderr` appends what it printed on stderr to the output.
RunResult RunTool(const std::string& arguments, bool withStderr = false) {
    testing_support::ProcessRun run =
        testing_support::RunProcess(VIGIL_TOOL_PATH, testing_support::SplitWords(arguments));
    return {run.exitCode, withStderr ? run.out + run.err : run.out};
}

// A minimal JSON reader for what the tool prints: objects, arrays, strings
// without escapes and integers.
struct Json {
    // A default Json is the number 0, so a check of kind alone cannot tell an absent value from a
    // number; operator[] reports the absent key itself.
    enum Kind { Number, String, Array, Object } kind = Number;
    long number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;
    const Json& operator[](const std::string& key) const {
        // Static, so the reference returned for an unknown key stays valid. The lookup records a
        // failure and the test goes on with an empty value, which lets chained lookups such as
        // json["a"]["b"] continue without a crash.
        static const Json missing;
        auto it = members.find(key);
        EXPECT_NE(it, members.end()) << key;
        return it == members.end() ? missing : it->second;
    }
};

// Recursive descent over one string, with pos_ as the only state. The reader keeps a reference to
// the text, so the string must outlive it.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : text_(text) {}
    bool ReadDocument(Json& value) {
        // One value must fill the whole text: blanks such as a final newline may follow it, but
        // any other character fails the document.
        if (!Read(value)) return false;
        SkipSpace();
        return pos_ == text_.size();
    }

private:
    void SkipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // Consumes c only when it is the next character after blanks. On a mismatch the blanks stay
    // skipped, which does no harm between tokens, so callers can try one character and then
    // another.
    bool Accept(char c) {
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) return ++pos_, true;
        return false;
    }
    bool ReadString(std::string& out) {
        if (!Accept('"')) return false;
        size_t end = text_.find('"', pos_);
        if (end == std::string::npos) return false;
        out = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }
    // Expects a fresh value, because array items are appended to what is already there. On failure
    // the value may be left partly filled.
    bool Read(Json& value) {
        SkipSpace();
        if (pos_ >= text_.size()) return false;
        char c = text_[pos_];
        if (c == '{') {
            value.kind = Json::Object;
            ++pos_;
            // The empty object is settled here, so the loop can require a member after each comma:
            // {"a":1,} fails because ReadString finds no opening quote.
            if (Accept('}')) return true;
            do {
                std::string key;
                // The order of the conditions matters: key must be filled before members[key]
                // creates the entry that Read writes into.
                if (!ReadString(key) || !Accept(':') || !Read(value.members[key])) return false;
            } while (Accept(','));
            return Accept('}');
        }
        if (c == '[') {
            value.kind = Json::Array;
            ++pos_;
            if (Accept(']')) return true;
            do {
                // The item is added first and read in place. Nested reads grow only that item's
                // own vectors, so the reference from back() stays valid.
                value.items.emplace_back();
                if (!Read(value.items.back())) return false;
            } while (Accept(','));
            return Accept(']');
        }
        if (c == '"') {
            value.kind = Json::String;
            return ReadString(value.text);
        }
        const char* start = text_.c_str() + pos_;
        char* end = nullptr;
        // strtol stops at the first character that is no digit. For 1.5 it takes 1 and leaves .5,
        // which the caller then rejects; a word such as true moves end nowhere and fails below.
        value.number = std::strtol(start, &end, 10);
        if (end == start) return false;
        pos_ += static_cast<size_t>(end - start);
        return true;
    }
    const std::string& text_;
    size_t pos_ = 0;
};

Json ParseOutput(const std::string& out) {
    Json value;
    // A parse failure is recorded without ending the test, and the partly read value is still
    // returned.
    EXPECT_TRUE(JsonReader(out).ReadDocument(value)) << out.substr(0, 200);
    return value;
}

// The same evaluation done in this process.
struct Reference {
    int32_t score, staticScore;
};
// Resets the shared engine state, sets up the position and evaluates it. The flags are taken from
// the root node after Evaluate has run, since FullEvaluation needs them as its argument.
Reference Evaluated(const char* text) {
    ResetEngineState();
    BuildKeyTables(cx);
    EXPECT_EQ(SetPosition(cx, text), 0);
    Evaluate(cx, cx.board.RootNode);
    int32_t flags = cx.board.RootNode.lineFlags;
    return {FullEvaluation(cx, flags), cx.board.RootNode.staticScore};
}

TEST(EvalCommandTest, JsonHasEveryKeyAndMatchesTheEngine) {
    const char* text = "r1bqk2r/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQK2R B KQkq -";
    RunResult run = RunTool(std::string("eval --json \"") + text + "\"");
    ASSERT_EQ(run.exitCode, 0);
    Json json = ParseOutput(run.out);
    ASSERT_EQ(json.kind, Json::Object);
    Reference reference = Evaluated(text);
    EXPECT_EQ(json["score"].number, reference.score);
    EXPECT_EQ(json["static"].number, reference.staticScore);
    const std::string letters = "KQRBNPkqrbnp";
    for (char letter : letters) {
        std::string key(1, letter);
        EXPECT_EQ(json["values"][key].kind, Json::Number);
        EXPECT_EQ(json["tables"][key].items.size(), 64u) << key;
    }
    EXPECT_EQ(json["values"]["P"].number, cx.board.WhitePawnKind()->currentValue);
    for (const char* key : {"pawnPush", "pawnCapture", "squareFlags"}) {
        EXPECT_EQ(json[key]["w"].items.size(), 64u) << key;
        EXPECT_EQ(json[key]["b"].items.size(), 64u) << key;
    }
    // Index i is the square (i / 8) * 16 + i % 8: e4 is index 28.
    EXPECT_EQ(json["squareFlags"]["w"].items[28].number, cx.board.WhiteSide.squareFlags[0x34]);
    // Index 45 is square 5 * 16 + 5 = 0x55, f6. The lower-case knight's entry is expected 8 places
    // further on in the knight's block, at 0x5d.
    EXPECT_EQ(json["tables"]["n"].items[45].number, cx.board.SquareTableBlockOf(KnightType)[0x55 + 8]);
    const Json& globals = json["globals"];
    for (const char* key : {"QueensOn", "WhiteKingActive", "BlackKingActive", "BothKingsActive", "WhiteKingHome",
                            "BlackKingHome", "CastlingBonus", "SideToMoveBonus", "FutilityBase", "PassedPawnTable",
                            "OpenFileBonus", "HalfOpenFileBonus", "NonPawnMaterial", "lineFlags"})
        EXPECT_NE(globals.members.count(key), 0u) << key;
    EXPECT_EQ(globals["QueensOn"].number, 1);
    EXPECT_EQ(globals["WhiteKingHome"].number, 6);   // g1
    EXPECT_EQ(globals["BlackKingHome"].number, 62);  // g8
    EXPECT_EQ(globals["PassedPawnTable"].text, "normal");
    EXPECT_EQ(globals["lineFlags"].number, cx.board.RootNode.lineFlags);
    const Json& pieces = json["pieces"];
    // Fifteen pieces a side. The first entry is White's d4 pawn although Black's pieces stand on
    // higher ranks, and the last is the black king although e8 is on the first rank read.
    ASSERT_EQ(pieces.items.size(), 30u);
    EXPECT_EQ(pieces.items[0]["sq"].text, "d4");  // set-up reads rank 8 first
    EXPECT_EQ(pieces.items[0]["kind"].text, "P");
    EXPECT_EQ(pieces.items.back()["kind"].text, "k");
    EXPECT_EQ(pieces.items.back()["score"].number, cx.board.KingNodeOf(Black)->score);
}

TEST(EvalCommandTest, EndgameGlobalsAndDefaultPosition) {
    // The position is not quoted here, so it reaches the tool as several arguments, unlike the
    // single quoted one above.
    RunResult run = RunTool("eval --json 4k3/8/8/8/8/8/8/R3K3 W - -");
    ASSERT_EQ(run.exitCode, 0);
    Json json = ParseOutput(run.out);
    EXPECT_EQ(json["globals"]["PassedPawnTable"].text, "bare");
    EXPECT_EQ(json["globals"]["WhiteKingHome"].number, -1);
    EXPECT_EQ(json["globals"]["BothKingsActive"].number, 1);
    EXPECT_EQ(json["values"]["R"].number, 314);

    // Without a position the tool is expected to evaluate one with all 32 pieces.
    run = RunTool("eval --json");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(ParseOutput(run.out)["pieces"].items.size(), 32u);
}

TEST(EvalCommandTest, ReadableSummaryShowsGridsWithRankEightOnTop) {
    RunResult run = RunTool("eval");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("score"), std::string::npos);
    EXPECT_NE(run.out.find("king homes            white g1, black g8"), std::string::npos);
    size_t table = run.out.find("K table (white)");
    ASSERT_NE(table, std::string::npos);
    // Both searches start at the table's title, so rows of text printed earlier cannot match.
    size_t rank8 = run.out.find("  8 ", table), rank1 = run.out.find("  1 ", table);
    ASSERT_NE(rank8, std::string::npos);
    EXPECT_LT(rank8, rank1);
    EXPECT_NE(run.out.find("p table (black)"), std::string::npos);
}

TEST(EvalCommandTest, BadTextIsRejected) {
    // In turn: a board of four ranks, a board without kings, and a side to move that is neither W
    // nor B.
    for (const char* arguments : {"eval --json \"rnbqkbnr/pppppppp/8/8 W\"", "eval \"8/8/8/8/8/8/8/8 W - -\"",
                                  "eval \"4k3/8/8/8/8/8/8/4K3 X\""}) {
        SCOPED_TRACE(arguments);
        RunResult run = RunTool(arguments, true);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.out.find("bad position text"), std::string::npos) << run.out;
        // No brace may appear, so a refused position prints no start of a JSON object even with
        // --json.
        EXPECT_EQ(run.out.find('{'), std::string::npos);
    }
}

TEST(EvalCommandTest, BenchmarkRunsAndRejectsBadCounts) {
    RunResult run = RunTool("evalbench 3");
    EXPECT_EQ(run.exitCode, 0);
    // The count given is multiplied by the number of positions: 3 * 8 = 24.
    EXPECT_NE(run.out.find("24 full evaluations of 8 middlegame positions"), std::string::npos) << run.out;
    for (const char* arguments : {"evalbench 0", "evalbench x", "evalbench 5 5"})
        EXPECT_EQ(RunTool(arguments, true).exitCode, 2) << arguments;
}

}  // namespace
}  // namespace vigil
