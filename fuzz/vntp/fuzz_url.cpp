// vntp URL parser on arbitrary text: no crash, and accepted URLs obey the record's ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include "vntp/vntp.h"
}

// A rejected URL ends the run; the checks apply to accepted ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The copy adds the terminator the parser needs; a zero byte inside the input ends the text
    // early.
    std::string text(reinterpret_cast<const char *>(data), size);
    vntp_url_s u;
    if (vntp_url_parse(text.c_str(), &u) == 0) {
        size_t hn = strnlen(u.host, sizeof u.host);
        // A length equal to the array size means the host has no terminator.
        if (hn == 0 || hn >= sizeof u.host) abort();
        if (u.port < 1 || u.port > 65535) abort();
        if (u.minkbps > 4000000 || u.maxkbps > 4000000 || u.minpct > 100) abort();
        if (u.has_bwebeta && (u.bwebeta < 1 || u.bwebeta > 1000)) abort();
        if (u.has_bwegain && (u.bwegain < 1 || u.bwegain > 10000)) abort();
        if (text.compare(0, 7, "vntp://") != 0) abort();
    }
    return 0;
}
