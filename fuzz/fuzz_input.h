// Reads a fuzzer's bytes as the values a host would pass: bytes, integers
// and texts, taken in order. Past the end every read gives zeros, so any
// input, however short, decodes to a complete sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vigil::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return position_ >= size_; }

    uint8_t Byte() { return Empty() ? 0 : data_[position_++]; }

    uint32_t Word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return value;
    }

    int32_t Integer() { return static_cast<int32_t>(Word()); }

    // An integer that is usually small, as most hosts' values are, and now
    // and then any 32-bit value at all: one byte chooses which.
    int32_t MostlySmall() {
        const uint8_t kind = Byte();
        if (kind < 192) return static_cast<int8_t>(Byte());
        if (kind < 240) return static_cast<int16_t>(Byte() | (Byte() << 8));
        return Integer();
    }

    // A text of at most `limit` bytes: a length byte, then that many bytes.
    std::string Text(size_t limit) {
        size_t length = Byte();
        if (length > limit) length = limit;
        std::string text;
        while (text.size() < length && !Empty()) text.push_back(static_cast<char>(Byte()));
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

}  // namespace vigil::fuzz
