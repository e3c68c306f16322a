// RunProcess with CreateProcess; the child's three standard streams are
// temporary files, so that nothing can block on a full pipe. Windows
// programs end their text lines with "\r\n"; the output is handed back with
// "\n", as the same program prints it elsewhere.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/windows_command_line.h"

namespace vigil::testing_support {
namespace {

// Owns one file from construction to destruction. path_ stays empty when no file could be made,
// and the destructor then deletes nothing.
class TempFile {
public:
    TempFile() {
        char folder[MAX_PATH + 1];
        char path[MAX_PATH + 1];
        // The number 0 makes GetTempFileNameA look for an unused name and create the file under
        // it.
        if (GetTempPathA(sizeof folder, folder) != 0 && GetTempFileNameA(folder, "vgl", 0, path) != 0) path_ = path;
    }
    ~TempFile() {
        if (!path_.empty()) DeleteFileA(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // A handle the child inherits, for reading or for writing from the start.
    HANDLE Open(bool forWriting) const {
        // TRUE marks the handle as inheritable; without it the child could not use the handle as a
        // standard stream.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        return CreateFileA(path_.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, forWriting ? CREATE_ALWAYS : OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    void Write(const std::string& text) const {
        if (FILE* file = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }

    std::string ReadText() const {
        std::string text;
        if (FILE* file = std::fopen(path_.c_str(), "rb")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
            std::fclose(file);
        }
        // Drops a '\r' that stands directly before a '\n' and keeps any other: "a\r\nb\rc" becomes
        // "a\nb\rc".
        std::string lines;
        for (size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
        return lines;
    }

private:
    std::string path_;
};

}  // namespace

ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& input) {
    TempFile in, out, err;
    in.Write(input);
    HANDLE streams[3] = {in.Open(false), out.Open(true), err.Open(true)};

    // With no application name passed to CreateProcessA, the first word of the command line names
    // the program, so it is quoted like an argument in case its path has blanks.
    std::string commandLine = QuotedArgument(WindowsPath(program));
    for (const std::string& argument : arguments) commandLine += ' ' + QuotedArgument(argument);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = streams[0];
    startup.hStdOutput = streams[1];
    startup.hStdError = streams[2];
    PROCESS_INFORMATION child{};
    // The command line parameter is a writable buffer, hence data(). The TRUE turns on handle
    // inheritance, which STARTF_USESTDHANDLES relies on.
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &child);
    // The child holds its own inherited handles, so these copies can go whether or not it started.
    // Left open, they would make DeleteFileA fail in the destructors, as they do not share delete
    // access.
    for (HANDLE stream : streams)
        if (stream != INVALID_HANDLE_VALUE) CloseHandle(stream);

    ProcessRun run;
    if (!started) return run;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD exitCode = 0;
    // Codes above the range of int turn negative: 0xC0000005, an access violation, is returned as
    // -1073741819.
    if (GetExitCodeProcess(child.hProcess, &exitCode)) run.exitCode = static_cast<int>(exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    // Read after the wait, when the child has written its last output.
    run.out = out.ReadText();
    run.err = err.ReadText();
    return run;
}

}  // namespace vigil::testing_support
