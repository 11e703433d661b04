// libobs started once in a test process on Qt's X display, its log kept, the canvas read
// back through a raw video callback, and FFmpeg as the picture oracle.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <mutex>
#include <obs.h>
#include <string>
#include <vector>

namespace vn::obstest {

// Formatted libobs log lines since start-up.
class ObsLogLines {
public:
    static void install();
    static bool contains(const std::string& text);
    static std::string all();
};

// Starts libobs with a canvas of the given size and output format; false when it fails.
bool startObs(uint32_t width, uint32_t height, video_format outputFormat);

// The latest canvas frame, its planes packed one after the other.
class CanvasGrab {
public:
    CanvasGrab();
    ~CanvasGrab();
    CanvasGrab(const CanvasGrab&) = delete;
    CanvasGrab& operator=(const CanvasGrab&) = delete;
    // Waits for a canvas frame for which `pred` holds; returns it (empty when none came).
    QByteArray waitFor(const std::function<bool(const QByteArray&)>& pred, int timeoutMs = 10000);
    uint64_t frames() const;

private:
    static void onFrame(void* param, video_data* frame);
    mutable std::mutex mutex_;
    QByteArray latest_;
    uint64_t count_ = 0;
    std::vector<std::pair<int, int>> planes_;  // bytes per row, rows
};

// Runs ffmpeg with the arguments; returns its standard output (empty on failure).
QByteArray ffmpeg(const QStringList& args, const QByteArray& input = {});
// One frame of testsrc2 in the given size and raw pixel format.
QByteArray testPattern(int width, int height, const QString& pixFmt);
// PSNR in dB over equally sized byte buffers (infinity when equal).
double psnr(const QByteArray& a, const QByteArray& b);
// Writes a raw frame as a PNG under VN_TEST_IMAGE_DIR; returns its path.
QString storeImage(const QByteArray& raw, int width, int height, const QString& pixFmt, const QString& name);

}  // namespace vn::obstest
