/*
 * Decides which log lines get through by reducing each line to its shape and keeping one window of
 * counts per shape. Admitting a line first closes every expired window, so a line whose own window
 * is over starts afresh. The shapes are shared between threads, and both public entry points lock
 * before they touch them.
 */
#include "VnLogLimiter.h"

#include <algorithm>
#include <cctype>

namespace {

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool isHex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Inside a word ("xor8", "aes128") digits are part of the word.
bool inWord(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

}  // namespace

std::string VnLogLimiter::shapeOf(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Looking at the previous input character keeps the 8 of "xor8", while "12ms" becomes
        // "#ms" because its digits were consumed as one run.
        if (i > 0 && inWord(text[i - 1]) && inWord(text[i])) {
            out += text[i++];
            continue;
        }
        const bool hex =
            text[i] == '0' && i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && isHex(text[i + 2]);
        if (hex) {
            out += "0x#";
            for (i += 2; i < text.size() && isHex(text[i]);)
                ++i;
        } else if (isDigit(text[i])) {
            out += '#';
            while (i < text.size() && isDigit(text[i]))
                ++i;
        } else {
            out += text[i++];
        }
    }
    return out;
}

bool VnLogLimiter::admit(std::string_view text, int64_t nowMs, std::vector<HeldBack>* due, int64_t value)
{
    std::string key = shapeOf(text);
    std::lock_guard<std::mutex> lock(mu_);
    takeDueLocked(nowMs, due, false);
    auto it = std::find_if(shapes_.begin(), shapes_.end(), [&](const Shape& s) { return s.key == key; });
    if (it == shapes_.end()) {
        if (shapes_.size() >= kMaxShapes) {
            // The oldest window makes room, its count handed back first.
            auto oldest = std::min_element(shapes_.begin(), shapes_.end(),
                                           [](const Shape& a, const Shape& b) { return a.startMs < b.startMs; });
            if (oldest->held > 0 && due)
                due->push_back(
                    {oldest->key, oldest->held, std::max<int64_t>(0, nowMs - oldest->startMs), oldest->heldTop});
            shapes_.erase(oldest);
        }
        shapes_.push_back({std::move(key), nowMs, 0, 0, kNoValue, kNoValue});
        it = shapes_.end() - 1;
    }
    // With values 120, 130, 110, 125 and 140 in one window, the first three pass on count, 125 is
    // held back, and 140 passes as a new maximum.
    const bool record = value != kNoValue && value > it->top;
    if (value != kNoValue)
        it->top = std::max(it->top, value);
    if (it->passed < kPassed || record) {
        ++it->passed;
        return true;
    }
    ++it->held;
    it->heldTop = std::max(it->heldTop, value);
    return false;
}

void VnLogLimiter::takeDue(int64_t nowMs, std::vector<HeldBack>* due, bool all)
{
    std::lock_guard<std::mutex> lock(mu_);
    takeDueLocked(nowMs, due, all);
}

void VnLogLimiter::takeDueLocked(int64_t nowMs, std::vector<HeldBack>* due, bool all)
{
    // Expired windows are moved out before sorting, so the remaining shapes keep their places.
    // They are dropped even when due is null, and their counts go with them.
    std::vector<Shape> over;
    for (auto it = shapes_.begin(); it != shapes_.end();) {
        if (all || nowMs - it->startMs >= kWindowMs) {
            over.push_back(std::move(*it));
            it = shapes_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(over.begin(), over.end(), [](const Shape& a, const Shape& b) { return a.startMs < b.startMs; });
    for (const Shape& s : over)
        if (s.held > 0 && due)
            due->push_back({s.key, s.held, all ? std::max<int64_t>(0, nowMs - s.startMs) : kWindowMs, s.heldTop});
}
