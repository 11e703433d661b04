#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

extern "C" {
struct AVPacket;
struct AVFormatContext;
}

// Process-wide glue to FFmpeg: one-time set-up, the log bridge (FFmpeg lines to one
// text sink), the RIST statistics bridge and error texts. The sinks are installed on
// the media controller's thread before initFFmpeg and not replaced while FFmpeg runs;
// the bridges then read them without a lock, from FFmpeg's threads.
class VnFFmpegHelper {
public:
    struct RistNetStats {
        uint32_t flowId = 0;
        double bandwidthBps = 0;
        uint64_t receivedPackets = 0;
        uint32_t auxCount1 = 0;
        uint32_t lostPackets = 0;
        uint32_t auxCount2 = 0;
        double quality = 100.0;
        double minSpacingMs = 0;
        double curSpacingMs = 0;
        double maxSpacingMs = 0;
        double jitterRfcMs = 0;
        uint32_t rttMs = 0;
        uint32_t dropLate = 0;
        uint32_t dropFull = 0;
        uint64_t bufMs = 0;
        std::string url;
    };

    // The media controller's set-up on its own thread, in order: line sink, RIST
    // statistics consumer, initFFmpeg.
    static void setUp(const std::function<void(const std::string&)>& lineSink,
                      const std::function<void(const RistNetStats&)>& statsConsumer, int logLevel);

    // Later calls do nothing. Levels other than 0, 8, ..., 56 become 16 (error).
    static void initFFmpeg(int logLevel);
    static void registerFFmpegLogCb(const std::function<void(const std::string&)>& sink);
    static void registerErrorLevelCallback(const std::function<void(int)>& observer);
    static void registerRistStatsCb(const std::function<void(const RistNetStats&)>& consumer);
    // From now on FFmpeg lines reach neither the probe, the observer nor the sink.
    static void setShuttingDown();
    static std::string err2str(int code);

    // "PFEWIVDT" by level / 8; "?" for any other level.
    static char levelLetter(int level);
    // The bridges, exposed for tests.
    static void logBridge(void* context, int level, const char* format, va_list args);
    static void statsBridge(const void* record);
};

// Multi-line diagnostic blocks (at most 511 characters each).
class VnFFmpegLog {
public:
    enum EWPacketType : int {
        NoPacket = 0,
        VideoPacket = 1,
        AudioPacket = 2
    };

    static std::string err2str(int code);
    static std::string APIFatalError(const char* file, int line, const char* description, const char* errorApi,
                                     int code);
    static std::string AVPacketInformation(const EWPacketType& type, const char* pts, const char* ptsTime,
                                           const char* dts, const char* dtsTime, const char* duration,
                                           const char* durationTime);
    static std::string DebugInfo(const char* file, int line, const char* info);
};

enum AVPushType : int {
    AV_PUSH_FILE = 0,
    AV_PUSH_RTMP = 1
};

// The output pipeline's log sink and small decisions. printLog holds the sink's mutex
// while the sink runs: a sink must not call printLog.
class VnCommonTools {
public:
    static void registerLogCallback(std::function<void(const std::string&, int)> sink);
    static void unregisterLogCallback();
    static void printLog(const std::string& message, int code);
    static std::string ffmpegErr2str(int code);
    static void printPacketInfo(const AVPacket* packet, const AVFormatContext* format);
    // "rec.mp4" -> "rec_%03d.mp4"; only the last path component counts, and a '%' of
    // the path is escaped. Empty when the file name has no dot.
    static std::string getFileTemplate(std::string path);
    static int getAudioBitrate(std::pair<int, int> size);
    static AVPushType getPushType(std::string url);
};
