/*
 * Starts the synchroniser and passes its mixed blocks through a resampler to the owner's callback.
 * startHandle() creates both; until then the line and timing calls do nothing, and those returning
 * int give 0. Mixed blocks come back through convert(), which also carries a mark in the frame's
 * opaque field.
 */
#include "AudioSyncHandlerWrapper.h"

#include "AiMixer.h"
#include "StreamMultipleAudioSyncHandler.h"

extern "C" {
#include <libavutil/frame.h>
}

AudioSyncHandlerWrapper::AudioSyncHandlerWrapper(PcmParams out) : out_(out) {}

AudioSyncHandlerWrapper::~AudioSyncHandlerWrapper()
{
    // The synchroniser's threads stop before the resampler goes away.
    sync_.reset();
    resampler_.reset();
}

int AudioSyncHandlerWrapper::startHandle(std::function<int(AVFrame*)> callback)
{
    callback_ = std::move(callback);
    sync_ = std::make_unique<StreamMultipleAudioSyncHandler>(MIXER_GENERAL);
    AiMixer::install(*sync_);
    internal_.sampleFormat = sync_->getSampleFormat();
    internal_.sampleRate = sync_->getSampleRate();
    internal_.channelLayout = sync_->getChannelLayout();
    // The resampler is built from the format the synchroniser reports, and must exist before
    // startMixer(), since convert() uses it for each block.
    resampler_ = std::make_unique<AudioResample>(internal_, out_);
    resampler_->Initialize();
    sync_->setMixerOutCallback([this](AVFrame* f) { return convert(f); });
    sync_->startMixer();
    return 0;
}

int AudioSyncHandlerWrapper::convert(AVFrame* mixed)
{
    // An opaque value of 1 marks a block. The mark is held in markerPending_ until a conversion
    // yields a frame: if a marked block gives none, the next converted block carries it instead.
    if (mixed->opaque == reinterpret_cast<void*>(intptr_t(1)))
        markerPending_ = true;
    AVFrame* r = resampler_->Resample(mixed);
    if (!r)
        return 0;
    r->time_base = mixed->time_base;
    // Written for every converted block, because the resampler reuses its frame and an old mark
    // would otherwise stay on it.
    r->opaque = reinterpret_cast<void*>(intptr_t(markerPending_ ? 1 : 0));
    markerPending_ = false;
    return callback_ ? callback_(r) : 0;
}

int AudioSyncHandlerWrapper::addAudioLine(unsigned long long lineId, AudioLineType type)
{
    if (sync_)
        sync_->addAudioLine(lineId, type);
    return 0;
}

int AudioSyncHandlerWrapper::addAudioLineData(unsigned long long lineId, AVFrame* frame)
{
    if (sync_)
        sync_->addAudioData(lineId, frame);
    return 0;
}

int AudioSyncHandlerWrapper::delAudioLine(unsigned long long lineId)
{
    // Unknown lines are skipped, and the call still returns 0.
    if (sync_ && sync_->isAudioLineExist(lineId))
        sync_->delAudioLine(lineId);
    return 0;
}

int AudioSyncHandlerWrapper::selAudioLine(unsigned long long lineId)
{
    if (sync_)
        sync_->selAudioLine(lineId);
    return 0;
}

void AudioSyncHandlerWrapper::resetRefPts()
{
    if (sync_)
        sync_->resetRefPts();
}

void AudioSyncHandlerWrapper::requestMixFrame()
{
    if (sync_)
        sync_->requestMixFrame();
}

void AudioSyncHandlerWrapper::notifyXrun(XrunType type)
{
    if (sync_)
        sync_->notifyXrun(type);
}

void AudioSyncHandlerWrapper::resetBufferDepth()
{
    if (sync_)
        sync_->resetBufferDepth();
}

void AudioSyncHandlerWrapper::setOutputBufferingQuery(std::function<bool()> q)
{
    if (sync_)
        sync_->setOutputBufferingQuery(std::move(q));
}

void AudioSyncHandlerWrapper::setOutputLevelQuery(std::function<unsigned()> q)
{
    if (sync_)
        sync_->setOutputLevelQuery(std::move(q));
}

std::set<uint32_t> AudioSyncHandlerWrapper::getAudioLine() const { return sync_ ? sync_->getAudioLine() : std::set<uint32_t>{}; }
