#include "VnFFmpegHelper.h"

#include "VnCaptureProbes.h"
#include "VnRistStatsHook.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/timestamp.h>
}

namespace {

std::atomic<bool> g_initialised{false};
std::once_flag g_initOnce;
std::atomic<bool> g_shuttingDown{false};
std::function<void(const std::string&)> g_lineSink;
std::function<void(int)> g_levelObserver;
std::function<void(const VnFFmpegHelper::RistNetStats&)> g_statsConsumer;

std::mutex g_outputMutex;
std::function<void(const std::string&, int)> g_outputSink;

void statsHook(const VnRistStatsRecord* record)
{
    VnFFmpegHelper::statsBridge(record);
}

bool validLevel(int level)
{
    return level >= 0 && level <= 56 && level % 8 == 0;
}

std::string errText(int code)
{
    char buf[64] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

}  // namespace

char VnFFmpegHelper::levelLetter(int level)
{
    static constexpr char kLetters[] = "PFEWIVDT";
    return validLevel(level) ? kLetters[level / 8] : '?';
}

void VnFFmpegHelper::setUp(const std::function<void(const std::string&)>& lineSink,
                           const std::function<void(const RistNetStats&)>& statsConsumer, int logLevel)
{
    registerFFmpegLogCb(lineSink);
    registerRistStatsCb(statsConsumer);
    initFFmpeg(logLevel);
}

void VnFFmpegHelper::initFFmpeg(int logLevel)
{
    std::call_once(g_initOnce, [logLevel] {
        const int level = validLevel(logLevel) ? logLevel : AV_LOG_ERROR;
        avdevice_register_all();
        avformat_network_init();
        av_log_set_callback(&VnFFmpegHelper::logBridge);
        av_log_set_level(level);
        if (g_lineSink) {
            g_lineSink(std::string("FFmpeg version:") + av_version_info() + " logLevel=" + std::to_string(level) + "[" +
                       levelLetter(level) + "]");
        }
        g_initialised = true;
    });
}

void VnFFmpegHelper::registerFFmpegLogCb(const std::function<void(const std::string&)>& sink)
{
    g_lineSink = sink;
    VnDshowQueueProbe::setLogger(sink);
}

void VnFFmpegHelper::registerErrorLevelCallback(const std::function<void(int)>& observer)
{
    g_levelObserver = observer;
}

void VnFFmpegHelper::registerRistStatsCb(const std::function<void(const RistNetStats&)>& consumer)
{
    g_statsConsumer = consumer;
    av_vantrel_rist_set_stats_sink(consumer ? &statsHook : nullptr);
}

void VnFFmpegHelper::setShuttingDown()
{
    g_shuttingDown = true;
}

std::string VnFFmpegHelper::err2str(int code)
{
    return errText(code);
}

void VnFFmpegHelper::logBridge(void* context, int level, const char* format, va_list args)
{
    if (g_shuttingDown.load())
        return;
    if (g_levelObserver)
        g_levelObserver(level);
    if (VnDshowQueueProbe::onFFmpegLog(context, level, format, args))
        return;
    if (level > av_log_get_level() || !g_lineSink || !format)
        return;
    char text[4096] = {};
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    std::string line = "[";
    line += levelLetter(level);
    line += "] ";
    line += text;
    g_lineSink(line);
}

void VnFFmpegHelper::statsBridge(const void* raw)
{
    const auto* r = static_cast<const VnRistStatsRecord*>(raw);
    if (!r || !g_statsConsumer)
        return;
    RistNetStats s;
    s.flowId = r->flowId;
    s.bandwidthBps = static_cast<double>(r->bandwidthBps);
    s.receivedPackets = r->receivedPackets;
    s.auxCount1 = r->auxCount1;
    s.lostPackets = r->lostPackets;
    s.auxCount2 = r->auxCount2;
    s.quality = r->qualityPercent;
    s.minSpacingMs = r->minSpacingUs == UINT64_MAX ? 0.0 : static_cast<double>(r->minSpacingUs) / 1000.0;
    s.curSpacingMs = static_cast<double>(r->curSpacingUs) / 1000.0;
    s.maxSpacingMs = static_cast<double>(r->maxSpacingUs) / 1000.0;
    s.jitterRfcMs = static_cast<double>(r->jitterFixed) / 4294967.0;
    s.rttMs = r->rttMs;
    s.dropLate = r->dropLate;
    s.dropFull = r->dropFull;
    s.bufMs = r->bufferMs;
    if (r->url)
        s.url = r->url;
    g_statsConsumer(s);
}

// --- VnFFmpegLog ----------------------------------------------------------------------

std::string VnFFmpegLog::err2str(int code)
{
    return errText(code);
}

std::string VnFFmpegLog::APIFatalError(const char* file, int line, const char* description, const char* errorApi,
                                       int code)
{
    char buf[512] = {};
    std::snprintf(buf, sizeof buf,
                  "FFmpegError{\n\tfile:%s;\n\tline:%d;\n\terror_api:%s;\n\terror_code:%d;\n\tdescription:%s;\n}",
                  file ? file : "", line, errorApi ? errorApi : "", code, description ? description : "");
    return buf;
}

std::string VnFFmpegLog::AVPacketInformation(const EWPacketType& type, const char* pts, const char* ptsTime,
                                             const char* dts, const char* dtsTime, const char* duration,
                                             const char* durationTime)
{
    if (type == NoPacket)
        return {};
    auto s = [](const char* v) { return v ? v : ""; };
    char buf[512] = {};
    std::snprintf(buf, sizeof buf,
                  "%s{\n\tpts:%s;\n\tpts_time:%s;\n\tdts:%s;\n\tdts_time:%s;\n\tduration:%s;\n\tduration_time:%s;\n}",
                  type == VideoPacket ? "VideoPacket" : "AudioPacket", s(pts), s(ptsTime), s(dts), s(dtsTime),
                  s(duration), s(durationTime));
    return buf;
}

std::string VnFFmpegLog::DebugInfo(const char* file, int line, const char* info)
{
    char buf[512] = {};
    std::snprintf(buf, sizeof buf, "DebugInfo{\n\tfile:%s;\n\tline:%d;\n\tinfo:%s;\n}", file ? file : "", line,
                  info ? info : "");
    return buf;
}

// --- VnCommonTools --------------------------------------------------------------------

void VnCommonTools::registerLogCallback(std::function<void(const std::string&, int)> sink)
{
    std::lock_guard lock(g_outputMutex);
    g_outputSink = std::move(sink);
}

void VnCommonTools::unregisterLogCallback()
{
    std::lock_guard lock(g_outputMutex);
    g_outputSink = nullptr;
}

void VnCommonTools::printLog(const std::string& message, int code)
{
    std::lock_guard lock(g_outputMutex);
    if (g_outputSink)
        g_outputSink(message, code);
}

std::string VnCommonTools::ffmpegErr2str(int code)
{
    return errText(code);
}

void VnCommonTools::printPacketInfo(const AVPacket* packet, const AVFormatContext* format)
{
    if (!packet || !format || packet->stream_index < 0 ||
        static_cast<unsigned>(packet->stream_index) >= format->nb_streams)
        return;
    const AVStream* stream = format->streams[packet->stream_index];
    const auto type = packet->stream_index == 0 ? VnFFmpegLog::VideoPacket : VnFFmpegLog::AudioPacket;
    AVRational tb = stream->time_base;
    auto value = [](int64_t v, char* out) {
        if (v == AV_NOPTS_VALUE)
            std::snprintf(out, 32, "NOPTS");
        else
            std::snprintf(out, 32, "%lld", static_cast<long long>(v));
    };
    char pts[32], dts[32], dur[32], ptsT[32] = {}, dtsT[32] = {}, durT[32] = {};
    value(packet->pts, pts);
    value(packet->dts, dts);
    value(packet->duration, dur);
    av_ts_make_time_string(ptsT, packet->pts, &tb);
    av_ts_make_time_string(dtsT, packet->dts, &tb);
    av_ts_make_time_string(durT, packet->duration, &tb);
    printLog(VnFFmpegLog::AVPacketInformation(type, pts, ptsT, dts, dtsT, dur, durT), 0);
}

std::string VnCommonTools::getFileTemplate(std::string path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    // The template goes through printf-style formatting: a '%' of the path stays one.
    auto escape = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            out += c;
            if (c == '%')
                out += '%';
        }
        return out;
    };
    return escape(path.substr(0, dot)) + "_%03d" + escape(path.substr(dot));
}

int VnCommonTools::getAudioBitrate(std::pair<int, int> size)
{
    const auto [w, h] = size;
    if ((w == 3840 && h == 2160) || (w == 2160 && h == 3840) || (w == 2560 && h == 1440) || (w == 1440 && h == 2560))
        return 192000;
    return 128000;
}

AVPushType VnCommonTools::getPushType(std::string url)
{
    for (char& c : url)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((url.size() >= 5 && url.compare(0, 5, "rtmp:") == 0) || (url.size() >= 6 && url.compare(0, 6, "rtmps:") == 0))
        return AV_PUSH_RTMP;
    return AV_PUSH_FILE;
}
