// The few things the front end needs from the operating system, behind one
// small interface: loading the engine module, a thread with a chosen stack
// size, reading standard input line by line, and facts about the machine.
// Everything else in the front end is portable C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vigil::uci::platform {

// A loaded module; unloaded when destroyed.
class Module {
public:
    virtual ~Module() = default;
    // The address of an exported symbol, or null.
    virtual void* Symbol(const char* name) const = 0;
};

// Loads the module at `path`; on failure returns null and says why in `error`.
std::unique_ptr<Module> LoadModule(const std::string& path, std::string& error);

// The folder that holds the running executable, without a trailing separator.
std::string ExecutableDirectory();

// The file name of the engine module on this platform ("libvigil.so").
const char* DefaultModuleName();

// A thread that runs one function on a stack of a chosen size. Join before
// destroying it.
class Thread {
public:
    virtual ~Thread() = default;
    virtual void Join() = 0;
    // After Join, for a thread started to measure its stack: the most bytes
    // of stack it ever used; 0 otherwise.
    virtual std::size_t StackUsed() const = 0;
};

// Starts `body` on a new thread with a stack of at least `stackBytes`; null
// when no thread could be made. With `measureStack` the stack is filled with
// a pattern first, so that StackUsed can tell how deep the thread went.
std::unique_ptr<Thread> StartThread(std::size_t stackBytes, std::function<void()> body, bool measureStack = false);

// Reads standard input one line at a time (without the end-of-line
// characters, "\r\n" or "\n"). Only the reader thread calls it; it blocks
// until a line or the end of input arrives. The line splitting is shared;
// each platform supplies only the raw reads.
class LineReader {
public:
    virtual ~LineReader() = default;
    // False at the end of input (or on a read error) with nothing left; a
    // last line without an end-of-line character is still a line.
    bool ReadLine(std::string& line);

protected:
    // Blocks until input arrives and reads at most `room` bytes of it into
    // `buffer`; 0 at the end of input or on a read error.
    virtual std::size_t ReadSome(char* buffer, std::size_t room) = 0;

private:
    char buffer_[4096];
    std::size_t next_ = 0, end_ = 0;
};

std::unique_ptr<LineReader> StandardInputReader();

// A reader of the processor time, in microseconds, that the calling thread
// has used so far; the reader may be called from any thread. It returns -1
// when the system cannot tell.
std::function<int64_t()> CurrentThreadCpuClock();

// Bytes of physical memory, 0 when unknown.
uint64_t PhysicalMemoryBytes();

}  // namespace vigil::uci::platform
