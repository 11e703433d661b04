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
    constexpr size_t kStampLength = 15;
    names.dirHead = names.basePath.size() >= kStampLength + 1
                        ? names.basePath.substr(0, names.basePath.size() - kStampLength)
                        : names.basePath;
    return names;
}
