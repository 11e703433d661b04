#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

struct AVFrame;

// Diagnostic copy of a recorder's input: 320x180 luma of up to 1800 video frames and
// the first channel of the audio, with one CSV line per frame, written beside the
// recording when it stops. Video and audio are fed from different threads; each half
// is touched by one thread only, and save runs after both have been joined.
class VnRecorderInputTrace {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;
    static constexpr int kFrameBytes = kWidth * kHeight;
    static constexpr int kMaxFrames = 1800;
    static constexpr qsizetype kMaxAudioBytes = 0x1800000;

    explicit VnRecorderInputTrace(const QString& basePath);

    void addVideoFrame(const AVFrame* frame);
    void addAudioFrame(const AVFrame* frame);
    void save();

    int videoFramesKept() const { return videoKept_; }
    int videoFramesSkipped() const { return videoSkipped_; }
    int audioFramesSkipped() const { return audioSkipped_; }

    // Creates `path` only when it does not exist yet and writes all of `data`.
    static bool writeFile(const QString& path, const QByteArray& data);

private:
    QString basePath_;
    QByteArray luma_;
    QByteArray samples_;
    QByteArray videoCsv_;
    QByteArray audioCsv_;
    int32_t videoKept_ = 0;
    int32_t videoSkipped_ = 0;
    int32_t audioSkipped_ = 0;
};
