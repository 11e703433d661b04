#include "VnOutputNames.h"

#include "VnFFmpegHelper.h"

std::string vnLogUrl(const std::string& url)
{
    if (VnCommonTools::getPushType(url) != AV_PUSH_RTMP)
        return url;
    const size_t scheme = url.find("://");
    const size_t hostStart = scheme == std::string::npos ? url.find(':') + 1 : scheme + 3;
    const size_t pathStart = url.find('/', hostStart);
    if (pathStart == std::string::npos)
        return url;
    const size_t last = url.rfind('/');
    if (last + 1 >= url.size())
        return url;
    return url.substr(0, last + 1) + "****";
}

VnSegmentNames vnSegmentNames(const std::string& url)
{
    VnSegmentNames names;
    const size_t dot = url.rfind('.');
    if (dot == std::string::npos) {
        names.basePath = url;
    } else {
        names.basePath = url.substr(0, dot);
        names.ext = url.substr(dot);
    }
    // Only a real stamp is cut off: a path without one keeps its whole base, so that
    // later segments stay beside the first instead of losing arbitrary characters.
    constexpr size_t kStampLength = 15;
    const auto isStamp = [](const std::string& t) {
        for (size_t i = 0; i < t.size(); ++i) {
            const bool digit = t[i] >= '0' && t[i] <= '9';
            if (i == 8 ? t[i] != '-' : !digit)
                return false;
        }
        return true;
    };
    names.dirHead = names.basePath;
    if (names.basePath.size() >= kStampLength + 1 &&
        isStamp(names.basePath.substr(names.basePath.size() - kStampLength)))
        names.dirHead = names.basePath.substr(0, names.basePath.size() - kStampLength);
    return names;
}
