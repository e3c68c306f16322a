// The front end's command line and where it finds its module: the version,
// and an installation laid out as `make install` lays it out, moved
// elsewhere, with nothing next to the program.
#include <cstdint>
#include <filesystem>

#include "engine_module.h"
#include "session_fixture.h"

namespace vigil::uci::test {
namespace {

namespace fs = std::filesystem;

TEST(UciCommandLine, VersionIsTheOneOfIdName) {
    EngineProcess version({"--version"});
    auto line = version.WaitFor([](const std::string&) { return true; }, Patience(3000));
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, std::string("Vigil ") + VIGIL_VERSION);
    EXPECT_EQ(version.WaitExit(Patience(3000)), 0);

    EngineProcess engine;
    engine.Send("uci");
    auto name = engine.WaitForPrefix("id name ", Patience(3000));
    ASSERT_TRUE(name) << engine.TranscriptText();
    EXPECT_EQ(*name, "id name " + *line);
    EXPECT_EQ(engine.Quit(Patience(3000)), 0);
}

// --help and -h explain the program on standard output and exit with 0;
// each names the commands a newcomer types first.
TEST(UciCommandLine, HelpExplainsTheProgram) {
    for (const char* flag : {"--help", "-h"}) {
        EngineProcess help({flag});
        EXPECT_EQ(help.WaitExit(Patience(3000)), 0) << flag;
        const std::string text = help.TranscriptText();
        for (const char* named : {"UCI", "go depth", "go perft", "quit", "--module", "bench [DEPTH [THREADS]]", "vigil(6)"})
            EXPECT_NE(text.find(named), std::string::npos) << flag << " lacks " << named << ":\n" << text;
    }
}

TEST(UciCommandLine, BadArgumentsExitWithTwo) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--verbose"}, {"--version", "--module", "x"}, {"bench", "3", "4", "5"}, {"--module"},
          {"-h", "bench"}}) {
        EngineProcess engine(arguments);
        EXPECT_EQ(engine.WaitExit(Patience(3000)), 2) << arguments[0];
        EXPECT_NE(engine.ErrorOutput().find("usage: vigil"), std::string::npos) << engine.ErrorOutput();
    }
}

#ifdef VIGIL_MODULE_RELATIVE_DIR  // set by the install rules (not for Windows)

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& name)
        : path_(fs::temp_directory_path() /
                (name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 std::to_string(reinterpret_cast<uintptr_t>(this)))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const fs::path BuiltModule = fs::path(VIGIL_FRONTEND_PATH).parent_path() / "libvigil.so";

// The installed layout, moved: PREFIX/bin/vigil finds PREFIX/lib/vigil/libvigil.so
// (the folders this build was configured with) as seen from itself.
TEST(UciCommandLine, InstalledProgramFindsItsModuleFromWhereItRuns) {
    TempFolder prefix("vigil-layout");
    const fs::path bin = prefix.path() / "bin";
    const fs::path moduleFolder = bin / VIGIL_MODULE_RELATIVE_DIR;
    fs::create_directories(bin);
    fs::create_directories(moduleFolder);
    fs::copy_file(VIGIL_FRONTEND_PATH, bin / "vigil");
    fs::copy_file(BuiltModule, moduleFolder / "libvigil.so");
    ASSERT_NE(fs::weakly_canonical(moduleFolder), fs::weakly_canonical(bin));

    EngineProcess engine({}, (bin / "vigil").string());
    engine.Send("uci");
    EXPECT_TRUE(engine.WaitForPrefix("uciok", Patience(3000))) << engine.TranscriptText() << engine.ErrorOutput();
    engine.Send("go depth 2");
    EXPECT_TRUE(engine.WaitForPrefix("bestmove", Patience(10000))) << engine.TranscriptText();
    EXPECT_EQ(engine.Quit(Patience(3000)), 0);

    // Without the module folder it says where it looked, unless an installed
    // module sits in the configured folder on this machine.
    fs::remove_all(moduleFolder);
    if (fs::exists(fs::path(VIGIL_MODULE_INSTALL_DIR) / "libvigil.so")) GTEST_SKIP() << "a module is installed";
    EngineProcess lost({}, (bin / "vigil").string());
    EXPECT_EQ(lost.WaitExit(Patience(3000)), 1);
    const std::string error = lost.ErrorOutput();
    EXPECT_NE(error.find("cannot find the engine module"), std::string::npos) << error;
    EXPECT_NE(error.find((bin / "libvigil.so").string()), std::string::npos) << error;
    EXPECT_NE(error.find(VIGIL_MODULE_INSTALL_DIR "/libvigil.so"), std::string::npos) << error;
}

// Next to the program comes first (a build folder), and --module overrides both.
TEST(UciCommandLine, ModuleNextToTheProgramAndModuleOption) {
    const std::vector<std::string> candidates = EngineModule::CandidatePaths();
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(fs::path(candidates[0]).filename(), "libvigil.so");

    TempFolder folder("vigil-module-option");
    fs::copy_file(VIGIL_FRONTEND_PATH, folder.path() / "vigil");
    fs::copy_file(BuiltModule, folder.path() / "elsewhere.so");
    EngineProcess named({"--module", (folder.path() / "elsewhere.so").string()}, (folder.path() / "vigil").string());
    named.Send("isready");
    EXPECT_TRUE(named.WaitForPrefix("readyok", Patience(3000))) << named.ErrorOutput();
    EXPECT_EQ(named.Quit(Patience(3000)), 0);

    fs::copy_file(BuiltModule, folder.path() / "libvigil.so");
    EngineProcess beside({}, (folder.path() / "vigil").string());
    beside.Send("isready");
    EXPECT_TRUE(beside.WaitForPrefix("readyok", Patience(3000))) << beside.ErrorOutput();
    EXPECT_EQ(beside.Quit(Patience(3000)), 0);
}

#endif

}  // namespace
}  // namespace vigil::uci::test
