// POSIX implementation of the platform interface.
#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform.h"

namespace vigil::uci::platform {

namespace {

// Owns the dlopen handle; an address obtained from Symbol must not be used after the module is
// destroyed.
class PosixModule : public Module {
public:
    explicit PosixModule(void* handle) : handle_(handle) {}
    ~PosixModule() override { dlclose(handle_); }
    void* Symbol(const char* name) const override { return dlsym(handle_, name); }

private:
    void* handle_;
};

constexpr unsigned char StackPattern = 0xA5;

// Run receives a pointer to this object, so it has to stay at one address while the thread lives;
// StartThread keeps it on the heap.
class PosixThread : public Thread {
public:
    explicit PosixThread(std::function<void()> body) : body_(std::move(body)) {}
    ~PosixThread() override {
        // The thread must have ended before its stack is unmapped and body_ is destroyed.
        Join();
        if (stack_ != nullptr) munmap(stack_, stackSize_);
    }

    bool Start(std::size_t stackBytes, bool measure) {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) return false;
        const std::size_t minimum = static_cast<std::size_t>(PTHREAD_STACK_MIN);
        std::size_t size = stackBytes < minimum ? minimum : stackBytes;
        // The size must be a multiple of the page size on some systems.
        const long page = sysconf(_SC_PAGESIZE);
        if (page > 0) {
            const std::size_t pageBytes = static_cast<std::size_t>(page);
            // Rounds up to whole pages: 20000 bytes with 4096-byte pages become 24095 / 4096 = 5
            // pages, or 20480 bytes.
            size = (size + pageBytes - 1) / pageBytes * pageBytes;
        }
        bool ok = measure ? UsePaintedStack(attributes, size) : pthread_attr_setstacksize(&attributes, size) == 0;
        ok = ok && pthread_create(&thread_, &attributes, &PosixThread::Run, this) == 0;
        pthread_attr_destroy(&attributes);
        // Set only once the thread exists, so that Join does nothing after a failed start or when
        // the destructor calls it a second time.
        started_ = ok;
        return ok;
    }

    void Join() override {
        if (!started_) return;
        pthread_join(thread_, nullptr);
        started_ = false;
    }

    // The stack grows down from its top: the untouched pattern is at the
    // bottom. Kept out of line so that the memory checker's suppression for
    // this read of a finished thread's stack can name it.
    [[gnu::noinline]] std::size_t StackUsed() const override {
        // Only a painted stack can be measured, and only after Join, when the thread no longer
        // writes to it.
        if (stack_ == nullptr || started_) return 0;
        const unsigned char* bytes = static_cast<const unsigned char*>(stack_);
        std::size_t untouched = 0;
        while (untouched < stackSize_ && bytes[untouched] == StackPattern) ++untouched;
        return stackSize_ - untouched;
    }

private:
    static void* Run(void* self) {
        static_cast<PosixThread*>(self)->body_();
        return nullptr;
    }

    bool UsePaintedStack(pthread_attr_t& attributes, std::size_t size) {
        void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return false;
        // Recorded before the attribute call, so that the destructor unmaps the memory even when
        // that call or the thread's start fails; pthreads does not free a stack supplied by the
        // caller.
        stack_ = memory;
        stackSize_ = size;
        std::memset(stack_, StackPattern, size);
        return pthread_attr_setstack(&attributes, stack_, size) == 0;
    }

    std::function<void()> body_;
    pthread_t thread_{};
    bool started_ = false;
    void* stack_ = nullptr;
    std::size_t stackSize_ = 0;
};

class PosixLineReader : public LineReader {
protected:
    std::size_t ReadSome(char* buffer, std::size_t room) override {
        for (;;) {
            const ssize_t got = read(STDIN_FILENO, buffer, room);
            if (got > 0) return static_cast<std::size_t>(got);
            // A signal can interrupt the read before any data came; returning 0 for that would
            // look like the end of input.
            if (got < 0 && errno == EINTR) continue;
            return 0;
        }
    }
};

}  // namespace

std::unique_ptr<Module> LoadModule(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here with a message, not later at its first call;
    // RTLD_LOCAL keeps the module's symbols out of the lookups of libraries loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : "cannot load " + path;
        return nullptr;
    }
    return std::make_unique<PosixModule>(handle);
}

std::string ExecutableDirectory() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string full(path, static_cast<std::size_t>(length));
    std::size_t slash = full.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/opt/uci" gives "/opt", while "/uci" must give "/" and not an empty string.
    return slash == 0 ? "/" : full.substr(0, slash);
}

const char* DefaultModuleName() { return "libvigil.so"; }

std::unique_ptr<Thread> StartThread(std::size_t stackBytes, std::function<void()> body, bool measureStack) {
    auto thread = std::make_unique<PosixThread>(std::move(body));
    if (!thread->Start(stackBytes, measureStack)) return nullptr;
    return thread;
}

std::unique_ptr<LineReader> StandardInputReader() { return std::make_unique<PosixLineReader>(); }

uint64_t PhysicalMemoryBytes() {
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

std::function<int64_t()> CurrentThreadCpuClock() {
    clockid_t clock;
    // The clock id is taken here, on the calling thread, and captured, so the reader measures this
    // thread whichever thread calls it.
    if (pthread_getcpuclockid(pthread_self(), &clock) != 0) return [] { return int64_t{-1}; };
    return [clock] {
        timespec now{};
        if (clock_gettime(clock, &now) != 0) return int64_t{-1};
        // Converts to microseconds: 2 s and 500000 ns give 2000500.
        return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    };
}

}  // namespace vigil::uci::platform
