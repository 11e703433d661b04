// Output names from any URL text: push type, the stream key masked in log lines, and the
// segment names of a recording.
#include "VnFFmpegHelper.h"
#include "VnOutputNames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    const AVPushType type = VnCommonTools::getPushType(url);
    const std::string masked = vnLogUrl(url);
    if (type == AV_PUSH_FILE) {
        if (masked != url)
            std::abort();
    } else {
        const size_t last = url.rfind('/');
        const size_t scheme = url.find("://");
        const size_t host = scheme == std::string::npos ? url.find(':') + 1 : scheme + 3;
        const bool hasPath = url.find('/', host) != std::string::npos;
        // A URL that ends in a slash has nothing after it to mask and must come back unchanged.
        if (hasPath && last + 1 < url.size()) {
            if (masked != url.substr(0, last + 1) + "****")
                std::abort();
        } else if (masked != url) {
            std::abort();
        }
    }
    const VnSegmentNames names = vnSegmentNames(url);
    if (names.basePath + names.ext != url)
        std::abort();
    if (!names.ext.empty() && names.ext[0] != '.')
        std::abort();
    if (names.ext.find('.', 1) != std::string::npos)
        std::abort();
    if (names.basePath.compare(0, names.dirHead.size(), names.dirHead) != 0)
        std::abort();
    // The prefix check above rules out a dirHead longer than basePath, so this subtraction cannot
    // wrap.
    const size_t cut = names.basePath.size() - names.dirHead.size();
    if (cut != 0 && cut != 15)
        std::abort();
    return 0;
}
