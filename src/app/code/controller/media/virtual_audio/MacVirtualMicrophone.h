#pragma once

// The media graph's sink for the virtual microphone: takes the mixer's 48 kHz stereo
// s32 frames through a frame stream of its own, converts them to float, steers the
// conversion rate so that the output queue stays near 3 frames, and queues them for
// the virtual audio output.
//
// startWork() marks the sink working, so stopWork() really stops it. The destructor
// stops and joins the frame stream before it frees the converter and closes the output
// itself (at once on the GUI thread, else posted there); a close task of stopWork()
// still under way when the sink is destroyed no longer touches it. A second start
// replaces the converter and the compensator between two frames.

#include "VnClock.h"
#include "VnMutex.h"
#include "VnStreamInterfaces.h"

#include <QObject>

#include <atomic>
#include <memory>

class AudioResample;
class SRCDriftCompensator;

class MacVirtualMicrophone : public QObject, public vn::AudioRendererInterface, public vn::StreamControllerInterface {
    Q_OBJECT
    Q_INTERFACES(vn::AudioRendererInterface vn::StreamControllerInterface)

public:
    static constexpr int kTargetDepth = 3;
    static constexpr double kFrameMs = 1024.0 * 1000.0 / 48000.0;

    // clock: the time fed to the drift compensator.
    explicit MacVirtualMicrophone(QObject* parent = nullptr, vn::Clock clock = {});
    ~MacVirtualMicrophone() override;

    virtual vn::FrameSenderPointer getAudioSender() const override;
    virtual void startWork() override;
    virtual void stopWork() override;
    virtual bool isWorking() const override;
    virtual void setAudioEnabled(bool enabled) override;
    virtual bool isAudioEnabled() const override;

signals:
    void sigClose();

private:
    // What the close task shares with the sink; the task may outlive it.
    struct Shared {
        vn::Mutex mutex;
        bool alive VN_GUARDED_BY(mutex) = true;
        // Serialises start and stop of the frame stream.
        vn::Mutex streamMutex;
    };

    void consume(vn::FramePointer&& frame);
    static void stopStream(Shared& shared, vn::FrameStream& stream);

    std::atomic<bool> running_{false};
    std::shared_ptr<vn::FrameStream> stream_;
    std::atomic<bool> audioEnabled_{true};
    // Taken by the consumer per frame and by a later start replacing them.
    vn::Mutex convMutex_;
    std::unique_ptr<AudioResample> resampler_ VN_GUARDED_BY(convMutex_);
    std::unique_ptr<SRCDriftCompensator> compensator_ VN_GUARDED_BY(convMutex_);
    const vn::Clock clock_;
    const std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// The virtual microphone for the media controller, which owns it.
QObject* vnMakeVirtualMicrophone();
