/*
 * Runs libobs inside a Qt test process and gives tests the means to see what it drew and logged.
 * startObs installs the log handler first, so a failed start can still be explained from the
 * collected lines, then brings up video and audio. CanvasGrab keeps a packed copy of the newest
 * output frame, written by libobs's callback and polled by waitFor under one mutex. It reads the
 * video settings in its constructor, so it must be created after startObs has succeeded. The
 * ffmpeg helper makes reference pictures and PNGs, and psnr scores two buffers byte by byte.
 */
#include "ObsPluginTestHost.h"

#include "VnTestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <obs-nix-platform.h>

namespace vn::obstest {

namespace {

// Never destroyed: libobs's threads can still log while the process runs its exit handlers.
std::mutex& logMutex = *new std::mutex;
// Guarded by logMutex. Lines are never removed, so contains() also matches what earlier tests in
// the same process logged.
std::vector<std::string>& logLines = *new std::vector<std::string>;

void logHandler(int, const char* format, va_list args, void*)
{
    // vsnprintf cuts a longer message to 4095 characters. Formatting is done before the lock is
    // taken, so the mutex covers just the append.
    char line[4096];
    std::vsnprintf(line, sizeof(line), format, args);
    std::lock_guard<std::mutex> lock(logMutex);
    logLines.emplace_back(line);
}

}  // namespace

void ObsLogLines::install()
{
    base_set_log_handler(logHandler, nullptr);
}

bool ObsLogLines::contains(const std::string& text)
{
    std::lock_guard<std::mutex> lock(logMutex);
    for (const std::string& l : logLines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

std::string ObsLogLines::all()
{
    std::lock_guard<std::mutex> lock(logMutex);
    std::string out;
    for (const std::string& l : logLines)
        out += l + "\n";
    return out;
}

bool startObs(uint32_t width, uint32_t height, video_format outputFormat)
{
    ObsLogLines::install();
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return false;
    // Static, so the folder is not deleted when this function returns while libobs is still
    // running with its path.
    static QTemporaryDir config;
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(x11->display());
    if (!obs_startup("en-US", config.path().toUtf8().constData(), nullptr))
        return false;
    // libobs stopped while the application still holds the X display its graphics thread
    // draws on: Qt runs post routines before it closes the display, and a graphics thread
    // left running into the exit handlers meets EGL torn down under it.
    static const bool shutdownRegistered = [] {
        qAddPostRoutine([] {
            // A test may already have called obs_shutdown itself, so the routine asks first.
            if (obs_initialized())
                obs_shutdown();
        });
        return true;
    }();
    (void)shutdownRegistered;

    obs_video_info ovi{};
    ovi.graphics_module = "libobs-opengl";
    ovi.fps_num = 30;
    ovi.fps_den = 1;
    // Equal base and output sizes mean no rescaling, so tests can compare pixels one to one.
    ovi.base_width = ovi.output_width = width;
    ovi.base_height = ovi.output_height = height;
    ovi.output_format = outputFormat;
    ovi.colorspace = VIDEO_CS_709;
    ovi.range = VIDEO_RANGE_PARTIAL;
    ovi.adapter = 0;
    ovi.gpu_conversion = true;
    ovi.scale_type = OBS_SCALE_BILINEAR;
    if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS)
        return false;
    obs_audio_info oai{48000, SPEAKERS_STEREO};
    return obs_reset_audio(&oai);
}

CanvasGrab::CanvasGrab()
{
    obs_video_info ovi{};
    obs_get_video_info(&ovi);
    const int w = static_cast<int>(ovi.output_width), h = static_cast<int>(ovi.output_height);
    // Row sizes without padding. At 1280x720, I420 gives 1280x720, 640x360 and 640x360, together
    // 1382400 bytes; the default case assumes one plane of four bytes per pixel, as in BGRA.
    switch (ovi.output_format) {
    case VIDEO_FORMAT_I420: planes_ = {{w, h}, {w / 2, h / 2}, {w / 2, h / 2}}; break;
    case VIDEO_FORMAT_NV12: planes_ = {{w, h}, {w, h / 2}}; break;
    default: planes_ = {{w * 4, h}}; break;
    }
    // Registered last: onFrame reads planes_ without a lock and may be called from libobs's video
    // thread straight away.
    obs_add_raw_video_callback(nullptr, &CanvasGrab::onFrame, this);
}

CanvasGrab::~CanvasGrab()
{
    obs_remove_raw_video_callback(&CanvasGrab::onFrame, this);
}

void CanvasGrab::onFrame(void* param, video_data* frame)
{
    auto* self = static_cast<CanvasGrab*>(param);
    QByteArray packed;
    for (size_t p = 0; p < self->planes_.size(); ++p) {
        const auto [rowBytes, rows] = self->planes_[p];
        // linesize can be larger than the row, so rows are copied singly and the padding is
        // dropped.
        for (int r = 0; r < rows; ++r)
            packed.append(reinterpret_cast<const char*>(frame->data[p] + size_t(r) * frame->linesize[p]), rowBytes);
    }
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->latest_ = packed;
    ++self->count_;
}

uint64_t CanvasGrab::frames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

// The frame returned may have arrived before the call, since polling starts with whatever latest_
// holds.
QByteArray CanvasGrab::waitFor(const std::function<bool(const QByteArray&)>& pred, int timeoutMs)
{
    QByteArray hit;
    vn::test::waitUntil(
        [&] {
            QByteArray frame;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                frame = latest_;
            }
            // The predicate runs after the mutex is released, so a slow comparison does not hold
            // up onFrame, and a predicate may call frames(), which locks the same non-recursive
            // mutex.
            if (frame.isEmpty() || !pred(frame))
                return false;
            hit = frame;
            return true;
        },
        timeoutMs);
    return hit;
}

QByteArray ffmpeg(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-nostdin"} + args);
    if (!p.waitForStarted(10000))
        return {};
    if (!input.isEmpty())
        p.write(input);
    // Closing the channel marks the end of input; an ffmpeg reading from "-" would otherwise keep
    // waiting for more.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

QByteArray testPattern(int width, int height, const QString& pixFmt)
{
    return ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1x%2:rate=1").arg(width).arg(height),
                   "-frames:v", "1", "-pix_fmt", pixFmt, "-f", "rawvideo", "-"});
}

double psnr(const QByteArray& a, const QByteArray& b)
{
    // 0 dB is the lowest score that byte data can reach, so a missing or wrongly sized frame fails
    // any "greater than" check.
    if (a.size() != b.size() || a.isEmpty())
        return 0.0;
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // char may be signed, so without the cast a byte of 255 could count as -1.
        const double d = double(uint8_t(a[i])) - double(uint8_t(b[i]));
        sum += d * d;
    }
    if (sum == 0)
        return std::numeric_limits<double>::infinity();
    // A mean squared error of 1 gives about 48.1 dB, and one of 100 about 28.1 dB.
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(a.size())));
}

QString storeImage(const QByteArray& raw, int width, int height, const QString& pixFmt, const QString& name)
{
    QDir().mkpath(VN_TEST_IMAGE_DIR);
    const QString path = QStringLiteral(VN_TEST_IMAGE_DIR "/") + name + ".png";
    ffmpeg({"-y", "-f", "rawvideo", "-pix_fmt", pixFmt, "-s", QStringLiteral("%1x%2").arg(width).arg(height), "-i", "-",
            "-frames:v", "1", path},
           raw);
    return path;
}

}  // namespace vn::obstest
