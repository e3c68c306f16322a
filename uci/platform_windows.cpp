// Windows implementation of the platform interface.
#include <windows.h>

#include <process.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform.h"

namespace vigil::uci::platform {

namespace {

// Windows accepts "/" in most paths, but LoadLibrary is documented for "\".
std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

class WindowsModule : public Module {
public:
    explicit WindowsModule(HMODULE handle) : handle_(handle) {}
    ~WindowsModule() override { FreeLibrary(handle_); }
    void* Symbol(const char* name) const override { return reinterpret_cast<void*>(GetProcAddress(handle_, name)); }

private:
    HMODULE handle_;
};

constexpr unsigned char StackPattern = 0xA5;

class WindowsThread : public Thread {
public:
    WindowsThread(std::function<void()> body, bool measure) : body_(std::move(body)), measure_(measure) {}
    ~WindowsThread() override { Join(); }

    bool Start(std::size_t stackBytes) {
        // Measuring needs the whole stack committed up front, so that it can
        // be painted; otherwise the size is only reserved.
        const unsigned flags = measure_ ? 0 : STACK_SIZE_PARAM_IS_A_RESERVATION;
        const uintptr_t handle =
            _beginthreadex(nullptr, static_cast<unsigned>(stackBytes), &WindowsThread::Run, this, flags, nullptr);
        handle_ = reinterpret_cast<HANDLE>(handle);
        return handle_ != nullptr;
    }

    void Join() override {
        if (handle_ == nullptr) return;
        WaitForSingleObject(handle_, INFINITE);
        CloseHandle(handle_);
        handle_ = nullptr;
    }

    std::size_t StackUsed() const override { return handle_ == nullptr ? used_ : 0; }

private:
    static unsigned __stdcall Run(void* self) {
        auto* thread = static_cast<WindowsThread*>(self);
        if (!thread->measure_) {
            thread->body_();
            return 0;
        }
        ULONG_PTR low = 0, high = 0;
        GetCurrentThreadStackLimits(&low, &high);
        const unsigned char* painted = Paint(low);
        thread->body_();
        // The stack grows down from `high`: the untouched pattern is at the bottom.
        const unsigned char* first = painted;
        while (first < reinterpret_cast<const unsigned char*>(high) && *first == StackPattern) ++first;
        thread->used_ = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(high) - first);
        return 0;
    }

    // Fills the committed part of the stack below this call's own frame
    // (less a margin for the calls it makes) with the pattern; returns where
    // the paint starts.
    static __attribute__((noinline)) const unsigned char* Paint(ULONG_PTR low) {
        const uintptr_t top = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) - 4096;
        uintptr_t start = top;
        // Walk down over committed pages that are not the guard page.
        MEMORY_BASIC_INFORMATION region;
        while (start > low && VirtualQuery(reinterpret_cast<void*>(start - 1), &region, sizeof region) == sizeof region &&
               region.State == MEM_COMMIT && (region.Protect & PAGE_GUARD) == 0)
            start = reinterpret_cast<uintptr_t>(region.BaseAddress);
        std::memset(reinterpret_cast<void*>(start), StackPattern, top - start);
        return reinterpret_cast<const unsigned char*>(start);
    }

    std::function<void()> body_;
    bool measure_;
    HANDLE handle_ = nullptr;
    std::size_t used_ = 0;
};

// Standard input through ReadFile: a pipe from a GUI or a console.
class WindowsLineReader : public LineReader {
protected:
    std::size_t ReadSome(char* buffer, std::size_t room) override {
        DWORD got = 0;
        if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, static_cast<DWORD>(room), &got, nullptr)) return 0;
        return got;
    }
};

}  // namespace

std::unique_ptr<Module> LoadModule(const std::string& path, std::string& error) {
    HMODULE handle = LoadLibraryA(WindowsPath(path).c_str());
    if (handle == nullptr) {
        error = "cannot load " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    return std::make_unique<WindowsModule>(handle);
}

std::string ExecutableDirectory() {
    char path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path) return ".";
    std::string full(path, length);
    const std::size_t separator = full.find_last_of("\\/");
    return separator == std::string::npos ? "." : full.substr(0, separator);
}

const char* DefaultModuleName() { return "vigil.dll"; }

std::unique_ptr<Thread> StartThread(std::size_t stackBytes, std::function<void()> body, bool measureStack) {
    auto thread = std::make_unique<WindowsThread>(std::move(body), measureStack);
    if (!thread->Start(stackBytes)) return nullptr;
    return thread;
}

std::unique_ptr<LineReader> StandardInputReader() { return std::make_unique<WindowsLineReader>(); }

uint64_t PhysicalMemoryBytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

std::function<int64_t()> CurrentThreadCpuClock() {
    HANDLE own = nullptr;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, GetCurrentThread(), process, &own, THREAD_QUERY_LIMITED_INFORMATION, FALSE, 0))
        return [] { return int64_t{-1}; };
    std::shared_ptr<void> thread(own, CloseHandle);
    return [thread] {
        FILETIME created, ended, kernel, user;
        if (!GetThreadTimes(thread.get(), &created, &ended, &kernel, &user)) return int64_t{-1};
        auto ticks = [](const FILETIME& t) { return (static_cast<int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        return (ticks(kernel) + ticks(user)) / 10;  // 100 ns ticks
    };
}

}  // namespace vigil::uci::platform
