// RunProcess with posix_spawn; the child's three standard streams are
// temporary files, so that nothing can block on a full pipe.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/child_process.h"

extern char** environ;

namespace vigil::testing_support {
namespace {

// Owns one file on disk from construction to destruction. Copying is deleted because two owners of
// one path would both remove it.
class TempFile {
public:
    TempFile() {
        const char* folder = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkstemp replaces the six X's in place, so they must end
        // the string.
        path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/vigil-test-XXXXXX";
        const int fd = mkstemp(path_.data());
        // The file stays behind under its unique name; the descriptor is not needed, since Write,
        // Read and the child each open the path themselves.
        if (fd >= 0) close(fd);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const char* path() const { return path_.c_str(); }

    void Write(const std::string& text) const {
        if (FILE* file = std::fopen(path(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }

    std::string Read() const {
        std::string text;
        if (FILE* file = std::fopen(path(), "rb")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
            std::fclose(file);
        }
        return text;
    }

private:
    std::string path_;
};

}  // namespace

ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& input) {
    TempFile in, out, err;
    // Written and closed before the spawn, so the child finds the whole input and then
    // end-of-file.
    in.Write(input);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.path(), O_RDONLY, 0);
    // Without O_CREAT the mode 0 has no effect: the file exists already, made by the TempFile
    // constructor.
    posix_spawn_file_actions_addopen(&actions, 1, out.path(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.path(), O_WRONLY | O_TRUNC, 0);

    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of `words`, so `words` must not change until the spawn is done.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    ProcessRun run;
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno; the exit code keeps its -1.
    if (spawned != 0) return run;

    int status = 0;
    pid_t waited;
    // A signal handled in this process can interrupt the wait, which is then simply repeated.
    do waited = waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0) return run;
    // A child ended by a signal has no exit code and gives -1, but its output is still collected
    // below.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = out.Read();
    run.err = err.Read();
    return run;
}

}  // namespace vigil::testing_support
