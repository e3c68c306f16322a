// The engine process on Windows: CreateProcess with pipes for standard input
// and output; standard error goes to a temporary file. Anonymous pipes
// cannot wait with a time limit, so reading polls PeekNamedPipe.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "engine_process.h"
#include "support/windows_command_line.h"

namespace vigil::uci::test {

using testing_support::QuotedArgument;
using testing_support::WindowsPath;

struct EngineProcess::Child {
    HANDLE process = nullptr;
    HANDLE input = nullptr;   // our end of the child's standard input
    HANDLE output = nullptr;  // our end of the child's standard output
    std::string errorFile;
};

EngineProcess::EngineProcess(const std::vector<std::string>& arguments, const std::string& program)
    : child_(std::make_unique<Child>()) {
    // Makes the handles created with it inheritable, which the child's pipe ends and error file
    // need.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr, childOutput = nullptr;
    CreatePipe(&childInput, &child_->input, &inherit, 0);
    CreatePipe(&child_->output, &childOutput, &inherit, 0);
    // Our own ends must stay out of the child. If it inherited the write end of its own input,
    // that input would never end after CloseInput.
    SetHandleInformation(child_->input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(child_->output, HANDLE_FLAG_INHERIT, 0);

    char folder[MAX_PATH + 1], path[MAX_PATH + 1];
    // GetTempFileNameA with 0 picks a unique name and creates the file, which is then opened again
    // below.
    if (GetTempPathA(sizeof folder, folder) != 0 && GetTempFileNameA(folder, "vgl", 0, path) != 0)
        child_->errorFile = path;
    // Sharing for reading lets ErrorOutput open the file while the child still has it open for
    // writing.
    HANDLE errors = CreateFileA(child_->errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);

    // CreateProcessA takes one command line, not a list, so the program and each argument are
    // quoted separately and joined with spaces. With no application name passed, the first word
    // names the program.
    std::string commandLine = QuotedArgument(WindowsPath(program));
    for (const std::string& argument : arguments) commandLine += ' ' + QuotedArgument(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = errors;
    PROCESS_INFORMATION started{};
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &started)) {
        CloseHandle(started.hThread);
        child_->process = started.hProcess;
    } else {
        // A program that cannot start reports 127, as a failed execv does on POSIX. The process
        // handle stays null and WaitExit returns the stored code at once.
        exitCode_ = 127;
    }
    // The child holds its own copies now; the output pipe ends when it exits.
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (errors != INVALID_HANDLE_VALUE) CloseHandle(errors);
}

EngineProcess::~EngineProcess() {
    if (child_->process != nullptr) {
        if (!exitCode_) {
            TerminateProcess(child_->process, 1);
            // TerminateProcess returns before the process has ended. Waiting here lets its handle
            // to the error file close before the file is deleted below.
            WaitForSingleObject(child_->process, INFINITE);
        }
        CloseHandle(child_->process);
    }
    CloseInput();
    if (child_->output != nullptr) CloseHandle(child_->output);
    if (!child_->errorFile.empty()) DeleteFileA(child_->errorFile.c_str());
}

void EngineProcess::Send(const std::string& line) {
    // After CloseInput this does nothing, so Quit then merely waits for the exit.
    if (child_->input == nullptr) return;
    const std::string text = line + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        DWORD n = 0;
        if (!WriteFile(child_->input, text.data() + written, static_cast<DWORD>(text.size() - written), &n, nullptr) ||
            n == 0)
            return;
        written += n;
    }
}

void EngineProcess::CloseInput() {
    if (child_->input != nullptr) CloseHandle(child_->input);
    child_->input = nullptr;
}

// Looks before it reads, because ReadFile on an empty pipe would block past the deadline. The
// deadline is tested only when nothing is available, so waiting output is still returned when the
// deadline has passed, as WaitExit needs for draining.
int EngineProcess::ReadChunk(char* buffer, std::size_t size, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(child_->output, nullptr, 0, nullptr, &available, nullptr)) return -1;  // writer gone
        if (available > 0) {
            DWORD got = 0;
            // Asks for no more than is already there or fits the buffer: with 10000 bytes waiting
            // and a buffer of 4096 it reads 4096, and the rest stays for the next call.
            const DWORD wanted = available < size ? available : static_cast<DWORD>(size);
            if (!ReadFile(child_->output, buffer, wanted, &got, nullptr) || got == 0) return -1;
            return static_cast<int>(got);
        }
        if (std::chrono::steady_clock::now() >= deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::optional<int> EngineProcess::PollExit() {
    // The program never started, so this is the 127 set by the constructor.
    if (child_->process == nullptr) return exitCode_;
    // Asks the handle first, since GetExitCodeProcess also succeeds for a running process and then
    // gives 259, which could be mistaken for a real exit code.
    if (WaitForSingleObject(child_->process, 0) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(child_->process, &code);
    // The code is unsigned, so a crash code turns negative here: 0xC0000005 becomes -1073741819.
    return static_cast<int>(code);
}

std::string EngineProcess::ErrorOutput() const {
    std::ifstream file(child_->errorFile, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::string lines;
    // Drops the carriage returns, so that tests can search for the same text on every platform.
    for (char c : text.str())
        if (c != '\r') lines += c;
    return lines;
}

}  // namespace vigil::uci::test
