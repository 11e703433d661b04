/*
 * Keeps a thread's full name in thread-local storage and gives the system a shortened one, so each
 * thread reads back only its own.
 */
#include "VnThreadName.h"

#include <pthread.h>

#include <cstring>

namespace {
thread_local std::string t_fullName;
constexpr size_t kOsNameMax = 15;
}  // namespace

std::string vnShortThreadName(const char* name)
{
    std::string out;
    if (!name)
        return out;
    const size_t n = std::strlen(name);
    for (size_t i = 0; i < n; ++i) {
        const char c = name[i];
        if (c == ']' && i + 1 < n && name[i + 1] == '[') {
            out.push_back(':');
            ++i;
        } else if (c != '[' && c != ']') {
            out.push_back(c);
        }
    }
    if (out.size() > kOsNameMax) {
        // The loop steps back while the first dropped byte is a continuation byte: 14 ASCII bytes
        // plus a three-byte character are cut to 14, not 15.
        size_t cut = kOsNameMax;
        // Do not split a multi-byte character.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

void vnSetThreadName(const char* name)
{
    if (!name || !*name)
        return;
    t_fullName = name;
    const std::string shortName = vnShortThreadName(name);
    pthread_setname_np(pthread_self(), shortName.c_str());
}

const std::string& vnCurrentThreadName()
{
    return t_fullName;
}
