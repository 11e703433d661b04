/*
 * Decodes the compressed video and AAC sound of one receiving session through FFmpeg. Video units
 * are copied into a queue by push, decoded on a separate thread and handed to the sink that
 * videoStart stored; sound is decoded on the calling thread straight into the caller's buffer. A
 * generation number, raised by reset and by a queue overflow, ties units, decoder state and
 * pictures together, so that nothing from before the change reaches the sink after it. Where both
 * locks are held, queueMutex_ is taken before outputMutex_.
 */
#include "VntpLaneDecoders.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

namespace {
VntpLaneDecoders* self(void* ctx)
{
    return static_cast<VntpLaneDecoders*>(ctx);
}
constexpr int32_t kHevcPayloadType = 97;
constexpr size_t kMaxPending = 64;
}  // namespace

std::shared_ptr<VntpLaneDecoders> VntpLaneDecoders::create()
{
    return std::shared_ptr<VntpLaneDecoders>(new VntpLaneDecoders());
}

// A failed AAC open leaves aacContext_ null, which audioReady() reports to the receiver. The
// thread starts last because decodeLoop uses videoPacket_.
VntpLaneDecoders::VntpLaneDecoders()
{
    if (const AVCodec* aac = avcodec_find_decoder(AV_CODEC_ID_AAC)) {
        aacContext_ = avcodec_alloc_context3(aac);
        if (aacContext_ && avcodec_open2(aacContext_, aac, nullptr) < 0)
            avcodec_free_context(&aacContext_);
    }
    aacFrame_ = av_frame_alloc();
    aacPacket_ = av_packet_alloc();
    videoPacket_ = av_packet_alloc();
    decodeThread_ = std::thread([this] { decodeLoop(); });
}

// The sink is cleared first, so a picture still being decoded is freed instead of delivered. The
// FFmpeg objects are freed only after the join, because the decode thread uses them without a
// lock.
VntpLaneDecoders::~VntpLaneDecoders()
{
    {
        vn::LockGuard<vn::Mutex> lock(outputMutex_);
        output_ = {};
    }
    {
        vn::LockGuard<vn::Mutex> lock(queueMutex_);
        stopping_ = true;
    }
    queueReady_.notify_all();
    if (decodeThread_.joinable())
        decodeThread_.join();
    avcodec_free_context(&videoContext_);
    avcodec_free_context(&aacContext_);
    av_frame_free(&aacFrame_);
    av_frame_free(&spareFrame_);
    av_packet_free(&aacPacket_);
    av_packet_free(&videoPacket_);
    freeResampler();
    units_.clear();
}

vntp_video_decoder_s VntpLaneDecoders::videoDecoder()
{
    vntp_video_decoder_s d{};
    // A raw pointer to this object, so the object must outlive the session that uses the record.
    // The receiver ensures this by holding the decoders in the session's deleter.
    d.ctx = this;
    d.start = &VntpLaneDecoders::videoStart;
    d.push = &VntpLaneDecoders::videoPush;
    d.reset = &VntpLaneDecoders::videoReset;
    d.release = &VntpLaneDecoders::videoRelease;
    d.stop = &VntpLaneDecoders::videoStop;
    return d;
}

vntp_audio_decoder_s VntpLaneDecoders::audioDecoder()
{
    vntp_audio_decoder_s d{};
    d.ctx = this;
    d.decode = &VntpLaneDecoders::aacDecode;
    d.reset = &VntpLaneDecoders::aacReset;
    d.sample_rate_hz = &VntpLaneDecoders::aacSampleRate;
    d.channels = &VntpLaneDecoders::aacChannels;
    d.packet_duration = &VntpLaneDecoders::aacPacketDuration;
    return d;
}

int32_t VntpLaneDecoders::videoStart(void* ctx, int32_t payloadType, int32_t, int32_t, const vntp_pic_sink_s* output,
                                     vntp_session_s*)
{
    // The two locks are taken one after the other and not nested, which keeps clear of the order
    // in deliverPicture. A null output stores an empty sink, and pictures are then freed
    // undelivered.
    VntpLaneDecoders* d = self(ctx);
    {
        vn::LockGuard<vn::Mutex> lock(d->outputMutex_);
        d->output_ = output ? *output : vntp_pic_sink_s{};
    }
    vn::LockGuard<vn::Mutex> lock(d->queueMutex_);
    d->payloadType_ = payloadType;
    return 0;
}

int32_t VntpLaneDecoders::videoPush(void* ctx, const uint8_t* data, uint32_t length, uint32_t, int64_t pictureId,
                                    int64_t captureUs, int32_t keyframe, int32_t tag)
{
    return self(ctx)->push(data, length, uint64_t(pictureId), uint64_t(captureUs), keyframe != 0, tag);
}

void VntpLaneDecoders::videoReset(void* ctx)
{
    self(ctx)->reset();
}

// The counterpart of deliverPicture: it frees the AVFrame whose ownership went out through
// on_picture.
void VntpLaneDecoders::videoRelease(void*, void* picture)
{
    AVFrame* frame = static_cast<AVFrame*>(picture);
    av_frame_free(&frame);
}

void VntpLaneDecoders::videoStop(void* ctx)
{
    VntpLaneDecoders* d = self(ctx);
    // deliverPicture calls the sink under this same lock, so once videoStop returns no call is
    // running and none starts until the next videoStart. Units may still be decoded, but their
    // frames are freed.
    vn::LockGuard<vn::Mutex> lock(d->outputMutex_);
    d->output_ = {};
}

int32_t VntpLaneDecoders::aacDecode(void* ctx, const uint8_t* payload, int32_t length, int32_t sampleRate, int16_t* pcm,
                                    int32_t capacity, int32_t* speechType)
{
    return self(ctx)->decodeAac(payload, length, sampleRate, pcm, capacity, speechType);
}

void VntpLaneDecoders::aacReset(void* ctx)
{
    VntpLaneDecoders* d = self(ctx);
    if (d->aacContext_)
        avcodec_flush_buffers(d->aacContext_);
    // The resampler can hold samples from before the reset, so it is dropped and built again at
    // the next frame.
    d->freeResampler();
}

size_t VntpLaneDecoders::queuedUnits() const
{
    vn::LockGuard<vn::Mutex> lock(queueMutex_);
    return units_.size();
}

void VntpLaneDecoders::holdDecoding(bool held)
{
    {
        vn::LockGuard<vn::Mutex> lock(queueMutex_);
        held_ = held;
    }
    queueReady_.notify_all();
}

// Returns 0 when the unit was queued, -1 for null, empty or oversized data, and -2 while a
// keyframe is awaited.
int32_t VntpLaneDecoders::push(const uint8_t* data, uint32_t length, uint64_t pictureId, uint64_t captureUs,
                               bool keyframe, int32_t tag)
{
    if (!data || length == 0 || length > kMaxUnitBytes)
        return -1;
    {
        vn::LockGuard<vn::Mutex> lock(queueMutex_);
        // With 12 units waiting, a 13th empties the queue. If it is a keyframe it becomes the only
        // entry; otherwise it is refused, as are later ones until a keyframe comes, since they
        // build on pictures that were thrown away.
        if (units_.size() >= kQueueLimit) {
            units_.clear();
            needKeyframe_ = true;
            // Also voids the unit the decode thread may be working on: deliverPicture compares
            // generations.
            ++generation_;
        }
        if (!keyframe && needKeyframe_)
            return -2;
        if (keyframe)
            needKeyframe_ = false;
        // The bytes are copied because decoding happens later, on another thread.
        units_.push_back(
            VntpAccessUnit{std::vector<uint8_t>(data, data + length), pictureId, captureUs, tag, generation_});
    }
    queueReady_.notify_one();
    return 0;
}

void VntpLaneDecoders::reset()
{
    vn::LockGuard<vn::Mutex> lock(queueMutex_);
    units_.clear();
    needKeyframe_ = true;
    ++generation_;
}

void VntpLaneDecoders::decodeLoop()
{
    for (;;) {
        VntpAccessUnit unit;
        int32_t payloadType = 96;
        {
            vn::UniqueLock lock(queueMutex_);
            // stopping_ wins over held_, so the destructor can end the thread even while decoding
            // is held.
            while (!stopping_ && (held_ || units_.empty()))
                queueReady_.wait(lock.native());
            if (stopping_)
                return;
            // The unit is moved out and the lock released before decoding, so push does not wait
            // for the decoder.
            unit = std::move(units_.front());
            units_.pop_front();
            payloadType = payloadType_;
        }
        // If the decoder cannot be opened, this unit is lost and the next one tries again.
        if (!videoContext_ && !openVideo(payloadType))
            continue;
        decodeUnit(unit);
    }
}

bool VntpLaneDecoders::openVideo(int32_t payloadType)
{
    // The first payload type seen fixes the codec for the life of this object: 97 gives H.265, any
    // other value H.264. A later videoStart with another type does not change it.
    if (videoPayloadType_ < 0)
        videoPayloadType_ = payloadType;
    const AVCodec* codec =
        avcodec_find_decoder(videoPayloadType_ == kHevcPayloadType ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    if (!codec)
        return false;
    videoContext_ = avcodec_alloc_context3(codec);
    if (!videoContext_)
        return false;
    videoContext_->thread_count = 2;
    // Slice threads share the work within one picture; frame threads would add a delay of whole
    // pictures.
    videoContext_->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(videoContext_, codec, nullptr) < 0) {
        avcodec_free_context(&videoContext_);
        return false;
    }
    return true;
}

void VntpLaneDecoders::decodeUnit(VntpAccessUnit& unit)
{
    // The first unit of a new generation flushes the decoder, so old reference pictures and
    // waiting identities cannot mix with the new stream. The flush happens here because the
    // context belongs to the decode thread.
    if (unit.generation != decodedGeneration_) {
        avcodec_flush_buffers(videoContext_);
        pending_.clear();
        decodedGeneration_ = unit.generation;
    }
    const Identity identity{unit.pictureId, unit.captureUs, unit.tag};
    AVPacket* packet = videoPacket_;
    if (!packet || av_new_packet(packet, int(unit.data.size())) < 0)
        return;
    std::memcpy(packet->data, unit.data.data(), unit.data.size());
    const int64_t seq = nextSeq_++;
    packet->pts = seq;
    packet->dts = seq;
    pending_[seq] = identity;
    // Packets that give no frame would leave their identities behind for good. The map is ordered
    // by sequence number, so the 65th entry pushes out the oldest.
    while (pending_.size() > kMaxPending)
        pending_.erase(pending_.begin());
    const int sent = avcodec_send_packet(videoContext_, packet);
    av_packet_unref(packet);
    if (sent < 0) {
        pending_.erase(seq);
        // The sink is still told about the unit, with no picture and the skip mark set.
        deliverPicture(nullptr, identity, true, unit.generation);
    }
    receiveFrames(unit.generation);
}

void VntpLaneDecoders::receiveFrames(uint64_t generation)
{
    for (;;) {
        // A frame is made only when the last one was handed over with its picture.
        if (!spareFrame_)
            spareFrame_ = av_frame_alloc();
        if (!spareFrame_ || avcodec_receive_frame(videoContext_, spareFrame_) < 0)
            return;
        AVFrame* frame = spareFrame_;
        // The pts is the sequence number set in decodeUnit. A frame without one falls back to
        // FFmpeg's estimate, and a number that is not pending makes the frame be dropped.
        const int64_t seq = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
        auto it = pending_.find(seq);
        if (it == pending_.end()) {
            av_frame_unref(frame);
            continue;
        }
        // Ownership passes to deliverPicture, so the next round has to allocate a new frame.
        spareFrame_ = nullptr;
        const Identity identity = it->second;
        pending_.erase(it);
        const bool corrupt = (frame->flags & AV_FRAME_FLAG_CORRUPT) || frame->decode_error_flags != 0;
        deliverPicture(frame, identity, corrupt, generation);
    }
}

// Takes over the picture on each path: it is either freed here or handed to the sink. Both locks
// stay held during on_picture, so neither reset nor videoStop can return in the middle of a
// delivery of something they have just voided.
void VntpLaneDecoders::deliverPicture(AVFrame* picture, const Identity& identity, bool corrupt, uint64_t generation)
{
    vn::LockGuard<vn::Mutex> queueLock(queueMutex_);
    if (generation != generation_ || stopping_) {
        av_frame_free(&picture);
        return;
    }
    vn::LockGuard<vn::Mutex> outputLock(outputMutex_);
    if (!output_.on_picture) {
        av_frame_free(&picture);
        return;
    }
    vntp_picture_s record{};
    record.lane = 0;
    record.beat = int64_t(identity.pictureId);
    record.capture_us = int64_t(identity.captureUs);
    record.picture = picture;
    // A damaged picture is handed over all the same; the receiver's takePictures passes over
    // entries with skip set.
    record.skip = corrupt ? 1 : 0;
    record.reserved1 = identity.tag;
    output_.on_picture(output_.session, &record);
}

// Returns the number of mono samples written, 0 when the decoder gave no frame yet, or -1 on
// failure. capacity counts samples, not bytes.
int32_t VntpLaneDecoders::decodeAac(const uint8_t* payload, int32_t length, int32_t sampleRate, int16_t* pcm,
                                    int32_t capacity, int32_t* speechType)
{
    if (sampleRate != 48000 || length <= 0 || uint32_t(length) > kMaxUnitBytes || capacity <= 0 || !payload || !pcm ||
        !aacContext_ || !aacFrame_ || !aacPacket_)
        return -1;
    AVPacket* packet = aacPacket_;
    if (av_new_packet(packet, length) < 0)
        return -1;
    std::memcpy(packet->data, payload, size_t(length));
    const int sent = avcodec_send_packet(aacContext_, packet);
    av_packet_unref(packet);
    if (sent < 0)
        return -1;

    int32_t written = 0;
    while (written < capacity && avcodec_receive_frame(aacContext_, aacFrame_) >= 0) {
        AVFrame* f = aacFrame_;
        const bool valid = f->sample_rate >= 1 && f->ch_layout.nb_channels >= 1 && f->ch_layout.nb_channels <= 8 &&
                           av_channel_layout_check(&f->ch_layout);
        if (!valid) {
            av_frame_unref(f);
            return -1;
        }
        // The resampler is built for one input rate, format and channel layout. When a frame
        // differs in one of them it is rebuilt, as it would otherwise misread the data.
        if (resampler_ && (resamplerRate_ != f->sample_rate || resamplerFormat_ != f->format ||
                           av_channel_layout_compare(&resamplerLayout_, &f->ch_layout) != 0))
            freeResampler();
        if (!resampler_) {
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            if (swr_alloc_set_opts2(&resampler_, &mono, AV_SAMPLE_FMT_S16, 48000, &f->ch_layout,
                                    AVSampleFormat(f->format), f->sample_rate, 0, nullptr) < 0 ||
                swr_init(resampler_) < 0) {
                freeResampler();
                av_frame_unref(f);
                return -1;
            }
            av_channel_layout_copy(&resamplerLayout_, &f->ch_layout);
            resamplerRate_ = f->sample_rate;
            resamplerFormat_ = f->format;
        }
        // Mono 16-bit output has one int16_t per sample, so the sample count is also the offset
        // into pcm. After a frame of 1024 samples at 48 kHz the next one is written from pcm +
        // 1024.
        uint8_t* out = reinterpret_cast<uint8_t*>(pcm + written);
        const int converted = swr_convert(resampler_, &out, capacity - written,
                                          const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        av_frame_unref(f);
        if (converted < 0)
            return -1;
        written += converted;
    }
    if (speechType)
        *speechType = 1;
    // An empty decode is reported as such rather than as a failure.
    return written;
}

void VntpLaneDecoders::freeResampler()
{
    swr_free(&resampler_);
    av_channel_layout_uninit(&resamplerLayout_);
    // Rate 0 and format -1 match no frame that passes the check in decodeAac.
    resamplerRate_ = 0;
    resamplerFormat_ = -1;
}
