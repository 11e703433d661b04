// Takes fixed-size values from the fuzzer's bytes, zero once they run out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzReader {
public:
    FuzzReader(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    template <typename T>
    T take()
    {
        T v{};
        size_t n = sizeof(T) < size_ - pos_ ? sizeof(T) : size_ - pos_;
        std::memcpy(&v, data_ + pos_, n);
        pos_ += n;
        return v;
    }

    // a value in lo..hi
    int range(int lo, int hi) { return lo + int(take<uint16_t>() % unsigned(hi - lo + 1)); }

private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};
