/*
 * Turns what the receiver delivers into graph frames and Qt signals. The constructor gives the
 * receiver a set of callbacks: pictures go through onPicture to the sender registered for their
 * device, mixed sound goes through onAudioBlock to the bus, and the other figures become signals
 * or log lines. The sender table, ready flags and preview set are shared between the pump thread
 * and the callers of the setters, so mutex_ guards them. The pump's callbacks run while the
 * receiver holds its own lock, so a directly connected slot must not call back into receiver().
 */
#include "VntpInput.h"

#include "VnGlobalSignalSlot.h"

#include <QDebug>

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
}

// The graph frame only borrows the raw AVFrame pointer; the shared pointer copied into the deleter
// keeps the data alive until the last FramePointer goes. A null frame is accepted and gets pts 0.
vn::FramePointer vnWrapOwned(uint32_t index, vn::Frame::TYPE kind, const std::shared_ptr<AVFrame>& frame)
{
    auto* f = new vn::Frame;
    f->index = index;
    f->kind = kind;
    f->frame = frame.get();
    f->pts = frame ? frame->pts : 0;
    f->enabled = true;
    f->fromPool = false;
    f->ownsSamples = false;
    f->levelLeft = -1.0;
    f->levelRight = -1.0;
    return vn::FramePointer(f, [keep = frame](vn::Frame* p) mutable {
        p->frame = nullptr;  // the shared pointer frees it
        delete p;
        keep.reset();
    });
}

namespace {

// The whole value must parse as the number 1: "1" and "01" switch the trace on, while "1x", "true"
// and an unset variable leave it off.
bool deliveryTraceOn()
{
    const char* v = std::getenv("VNS_RECORD_INPUT_TRACE");
    if (!v)
        return false;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return end != v && *end == '\0' && n == 1;
}

}  // namespace

VntpInput::VntpInput(QObject* parent) : QObject(parent)
{
    VntpReceiver::Callbacks c;
    c.onPicture = [this](unsigned index, std::shared_ptr<AVFrame> frame) { onPicture(index, std::move(frame)); };
    c.onAudioBlock = [this](VntpReceiver::AudioBlock block) { onAudioBlock(std::move(block)); };
    c.onLaneLevel = [](unsigned index, double rms) {
        // An rms of 0.256 becomes 25, since the cast cuts the fraction. The lane has one level, so
        // both channels get it.
        const int level = int(rms * 100);
        emit VnGlobalSignalSlot::instance()->sigVolumeChanged(index, level, level);
    };
    c.onLinkStatistics = [this](unsigned index, int loss, int rtt, int buffer, bool live) {
        emit linkStatistics(index, loss, rtt, buffer, live);
    };
    c.onAudioDiagnostics = [](VntpReceiver::AudioDiagnostics d) {
        qInfo() << "[VNTP-AUDIO-RX] device:" << d.device << "packets:" << d.packets
                << "decodeFailures:" << d.decodeFailures << "decodeZero:" << d.decodeZero
                << "bufferedPackets:" << d.bufferedPackets << "muted:" << (d.muted ? "true" : "false")
                << "volume:" << d.volume;
    };
    c.onMixDiagnostics = [](VntpReceiver::AudioMixDiagnostics m) {
        qInfo() << "[VNTP-AUDIO-PCM] blocks:" << m.blocks << "pullErrors:" << m.pullErrors << "peakS16:" << m.peakS16;
    };
    if (deliveryTraceOn()) {
        c.onDeliveryTiming = [](const VntpReceiver::DeliveryTiming& t) {
            qInfo() << "[VNTP-DELIVERY] device" << t.device << "vCaptureUs" << t.vCaptureUs << "vPullUs" << t.vPullUs
                    << "aCaptureUs" << t.aCaptureUs << "aPullUs" << t.aPullUs << "vPtsMs" << t.vPtsMs << "aPtsMs"
                    << t.aPtsMs << "peakS16" << t.peakS16 << "peakPullUs" << t.peakPullUs << "peakCaptureUs"
                    << t.peakCaptureUs;
        };
    }
    receiver_ = std::make_shared<VntpReceiver>(std::move(c));
}

VntpInput::~VntpInput()
{
    // Joins the receiver's threads while mutex_ and the tables still exist. Those members are
    // destroyed before receiver_, so a late callback would otherwise use them after their end.
    receiver_->stop();
}

void VntpInput::setBus(vn::FrameSenderPointer bus)
{
    std::lock_guard<std::mutex> lock(mutex_);
    bus_ = std::move(bus);
}

void VntpInput::setVideo(uint32_t index, vn::FrameSenderPointer sender)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (sender.expired())
        videoSenders_.erase(index);
    else
        videoSenders_[index] = std::move(sender);
}

// With the ready flag gone, the device's next picture counts as its first again and firstPicture
// is emitted once more.
void VntpInput::forget(uint32_t index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    videoSenders_.erase(index);
    readyFlags_.erase(index);
    rawPreviewIndices_.erase(index);
}

void VntpInput::setRawPreview(uint32_t index, bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (on)
        rawPreviewIndices_.insert(index);
    else
        rawPreviewIndices_.erase(index);
}

bool VntpInput::ready(uint32_t index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = readyFlags_.find(index);
    return it != readyFlags_.end() && it->second;
}

void VntpInput::onPicture(unsigned index, std::shared_ptr<AVFrame> frame)
{
    bool wasReady = false;
    bool raw = false;
    vn::FrameSenderPointer sender;
    {
        // The state is copied under the lock and used after it, so a slot or the sender may call
        // the setters from here without a deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        bool& flag = readyFlags_[index];
        wasReady = flag;
        // Set before firstPicture goes out, so a slot that asks ready() gets true.
        flag = true;
        auto it = videoSenders_.find(index);
        if (it != videoSenders_.end())
            sender = it->second;
        raw = rawPreviewIndices_.count(index) != 0;
    }
    if (raw)
        emit rawPicture(index, frame);
    if (auto live = sender.lock())
        live->push(vnWrapOwned(index, vn::Frame::VIDEO, frame));
    if (!wasReady)
        emit firstPicture(index);
}

void VntpInput::onAudioBlock(VntpReceiver::AudioBlock block)
{
    vn::FrameSenderPointer bus;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bus = bus_;
    }
    auto live = bus.lock();
    if (!live)
        return;
    vn::FramePointer f = vnWrapOwned(kBusIndex, vn::Frame::AUDIO, block.frame);
    f->deliveryGeneration = block.epoch;
    f->blockSequence = block.sequence;
    f->firstSamplePosition = block.samplePosition;
    live->push(f);
}
