/*
 * Declares the owner of one synchroniser and one resampler, which startHandle() creates and the
 * destructor releases.
 */
#pragma once

#include "AudioResample.h"
#include "AudioTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

class StreamMultipleAudioSyncHandler;

// The mixer worker's one way into the synchroniser: forwards line and timing calls
// and converts every mixed block to the owner's format, carrying the xrun mark.
class AudioSyncHandlerWrapper {
public:
    explicit AudioSyncHandlerWrapper(PcmParams out);
    virtual ~AudioSyncHandlerWrapper();
    AudioSyncHandlerWrapper(const AudioSyncHandlerWrapper&) = delete;
    AudioSyncHandlerWrapper& operator=(const AudioSyncHandlerWrapper&) = delete;

    int startHandle(std::function<int(AVFrame*)> callback);

    int addAudioLine(unsigned long long lineId, AudioLineType type);
    int addAudioLineData(unsigned long long lineId, AVFrame* frame);
    int delAudioLine(unsigned long long lineId);
    int selAudioLine(unsigned long long lineId);
    void resetRefPts();
    void requestMixFrame();
    void notifyXrun(XrunType type);
    void resetBufferDepth();
    void setOutputBufferingQuery(std::function<bool()> q);
    void setOutputLevelQuery(std::function<unsigned()> q);
    std::set<uint32_t> getAudioLine() const;

    // Null before startHandle(); the wrapper keeps ownership.
    StreamMultipleAudioSyncHandler* handler() const { return sync_.get(); }

private:
    int convert(AVFrame* mixed);

    // Members are destroyed in reverse order of declaration, which would drop resampler_ first
    // while convert() may still need it; the destructor therefore resets sync_ explicitly before
    // it.
    std::unique_ptr<StreamMultipleAudioSyncHandler> sync_;
    std::unique_ptr<AudioResample> resampler_;
    PcmParams internal_{};
    PcmParams out_;
    // Set by a marked block and cleared once a converted frame has taken the mark over.
    bool markerPending_ = false;
    std::function<int(AVFrame*)> callback_;
};
