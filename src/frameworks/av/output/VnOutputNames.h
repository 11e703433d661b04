#pragma once

#include <string>

// Output name for log lines: a file path unchanged, an RTMP URL with its stream key
// (the last path segment, query included) replaced by "****".
std::string vnLogUrl(const std::string& url);

// How a segmented recording names its files: the first URL split at its last '.',
// and the directory head = the base path less its 15-character "%Y%m%d-%H%M%S" stamp
// (the whole base path when it does not end in one).
struct VnSegmentNames {
    std::string basePath;
    std::string ext;
    std::string dirHead;
};
VnSegmentNames vnSegmentNames(const std::string& url);
