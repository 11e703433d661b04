#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

extern "C" {
struct AVFrame;
}

// A decoded frame shared across threads; the last pointer frees it (av_frame_free).
using AVFramePtr = std::shared_ptr<AVFrame>;
Q_DECLARE_METATYPE(AVFramePtr)

// Shows the raw frames of one camera in a QVideoSink that the user interface hands
// over. Qt 6.4 ships no public QAbstractVideoBuffer, so every frame is copied into a
// QVideoFrame of its own. renderFrame runs on the owner's thread; setVideoFrame may
// be called from any thread.
class RawPreviewRenderer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
public:
    explicit RawPreviewRenderer(QObject* parent = nullptr);

    QVideoSink* videoSink() const;
    void setVideoSink(QVideoSink* sink);
    bool isReady() const;

    // False without a live sink, for an empty pointer or a frame that cannot be shown.
    bool renderFrame(const AVFramePtr& frame);

    // A copy of the frame's planes; invalid for a null, empty or unsupported frame.
    static QVideoFrame avFrameToVideoFrame(const AVFrame* frame);
    // A new frame sharing the given one's buffers; empty on failure or for null.
    static AVFramePtr makeFrameRef(const AVFrame* frame);
    // The Qt pixel format of an FFmpeg one; Format_Invalid when unsupported.
    static QVideoFrameFormat::PixelFormat qtPixelFormat(int avPixelFormat);

signals:
    void videoSinkChanged();

private:
    QPointer<QVideoSink> sink_;
};
