#pragma once

#include "VnFrame.h"
#include "VnStream.h"
#include "VntpReceiver.h"

#include <QObject>

#include <map>
#include <memory>
#include <mutex>
#include <set>

struct AVFrame;

// Wraps a shared AVFrame into a graph frame that keeps it alive; the graph frame's own
// release leaves the AVFrame to the shared pointer.
vn::FramePointer vnWrapOwned(uint32_t index, vn::Frame::TYPE kind, const std::shared_ptr<AVFrame>& frame);

// The vntp receiver's side in the media graph: pictures go into each device's video effect
// stage, the mixed audio blocks into the audio bus's vntp line, link figures, first pictures
// and raw preview frames leave as signals (emitted on the receiver's pump thread).
class VntpInput : public QObject {
    Q_OBJECT
public:
    // The audio bus line of the vntp mix.
    static constexpr uint32_t kBusIndex = 0xFFFFFFFEu;

    explicit VntpInput(QObject* parent = nullptr);
    ~VntpInput() override;

    void setBus(vn::FrameSenderPointer bus);
    void setVideo(uint32_t index, vn::FrameSenderPointer sender);
    void forget(uint32_t index);
    void setRawPreview(uint32_t index, bool on);
    bool ready(uint32_t index) const;
    VntpReceiver& receiver() { return *receiver_; }

signals:
    void firstPicture(uint index);
    void rawPicture(uint index, std::shared_ptr<AVFrame> frame);
    void linkStatistics(uint index, int lossPermille, int rttMs, int bufferMs, bool live);

private:
    void onPicture(unsigned index, std::shared_ptr<AVFrame> frame);
    void onAudioBlock(VntpReceiver::AudioBlock block);

    std::shared_ptr<VntpReceiver> receiver_;
    mutable std::mutex mutex_;
    std::map<uint32_t, vn::FrameSenderPointer> videoSenders_;
    std::map<uint32_t, bool> readyFlags_;
    std::set<uint32_t> rawPreviewIndices_;
    vn::FrameSenderPointer bus_;
};
