#pragma once

#include "AudioTypes.h"
#include "VnStreamInterfaces.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <deque>
#include <mutex>

extern "C" {
struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;
}

// Applies a volume to a stream of audio frames (abuffer -> volume -> abuffersink)
// and delivers s32 packed stereo 48 kHz. Settings queue up from any thread and take
// effect at the next pushFrame on the stream's thread.
class VnAudioGainer : public QObject, public vn::VolumeProperty {
    Q_OBJECT
    Q_INTERFACES(vn::VolumeProperty)
public:
    struct Format {
        int32_t sampleFormat = 2;
        int32_t sampleRate = 48000;
        uint64_t channelLayout = 3;
    };
    struct Context {
        Format input;
        Format output;
        double volume = 0.0;
        bool initialised = false;
        AVFilterGraph* graph = nullptr;
        AVFilterContext* source = nullptr;
        AVFilterContext* sink = nullptr;
        VolumeSettingMode mode = VOLUME_DB;  // taken when the graph is built
    };

    explicit VnAudioGainer(QPointer<QObject> parent = nullptr);
    ~VnAudioGainer() override;

    double getVolume() const override;
    void setVolume(double volume) override;

    void setInputFormat(const Format& format);
    void setVolumeSettingMode(VolumeSettingMode mode);
    void pushFrame(AVFrame* frame);
    AVFrame* popFrame();
    bool hasContext() const;
    bool hasNewContext() const;
    void syncNewestContext();

    static bool InitlizeContext(Context& ctx);
    static bool PushFrame(Context& ctx, AVFrame* frame);
    static bool PopFrame(Context& ctx, AVFrame** frame);
    static void ReleaseContext(Context& ctx);

private:
    Context& current();
    Context& newest();

    // A standard mutex, so that thread checkers see it.
    mutable std::recursive_mutex mutex_;
    std::deque<Context> contexts_;
    std::atomic<int32_t> mode_{VOLUME_DB};
};
