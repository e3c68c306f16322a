// Splits standard input into lines over whatever reads the platform makes.
#include "platform.h"

namespace vigil::uci::platform {

bool LineReader::ReadLine(std::string& line) {
    line.clear();
    for (;;) {
        if (next_ == end_) {
            end_ = ReadSome(buffer_, sizeof buffer_);
            next_ = 0;
            if (end_ == 0) return !line.empty();
        }
        const char c = buffer_[next_++];
        if (c == '\n') break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace vigil::uci::platform
