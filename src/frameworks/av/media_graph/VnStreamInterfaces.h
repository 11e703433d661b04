/*
 * Abstract contracts for connecting the stages of a media graph, plus two small property bases
 * that store a value. An output interface accepts frame senders and an input interface hands one
 * out, so stages are connected by passing the sender of one to the insert method of the other. The
 * combined types pair this with an on/off switch: sources have outputs, renderers have inputs and
 * the transformer has both.
 */
#pragma once

#include "VnStream.h"

#include <QObject>
#include <QString>
#include <QtPlugin>

namespace vn {

// Wiring interfaces of the media graph; objects are never deleted through them.
class StreamControllerInterface {
public:
    virtual void startWork() = 0;
    virtual void stopWork() = 0;
    virtual bool isWorking() const = 0;
};

class AudioControllerInterface {
public:
    virtual void setAudioEnabled(bool) = 0;
    virtual bool isAudioEnabled() const = 0;
};

class VideoControllerInterface {
public:
    virtual void setVideoEnabled(bool) = 0;
    virtual bool isVideoEnabled() const = 0;
};

class AudioOutputInterface {
public:
    virtual void insertAudioSender(FrameSenderPointer) = 0;
    virtual void removeAudioSender(FrameSenderPointer) = 0;
};

class VideoOutputInterface {
public:
    virtual void insertVideoSender(FrameSenderPointer) = 0;
    virtual void removeVideoSender(FrameSenderPointer) = 0;
};

class AudioInputInterface {
public:
    virtual FrameSenderPointer getAudioSender() const = 0;
};

class VideoInputInterface {
public:
    virtual FrameSenderPointer getVideoSender() const = 0;
};

class AudioSourceInterface : public AudioControllerInterface, public AudioOutputInterface {};
class VideoSourceInterface : public VideoControllerInterface, public VideoOutputInterface {};
class AudioRendererInterface : public AudioControllerInterface, public AudioInputInterface {};
class VideoRendererInterface : public VideoControllerInterface, public VideoInputInterface {};
// Sits in the middle of a video chain: it receives frames through its own sender and passes them
// to the senders inserted into it.
class VideoTransformerInterface : public VideoControllerInterface,
                                  public VideoInputInterface,
                                  public VideoOutputInterface {};

class MultiAudioInputInterface {
public:
    // The index ties the two calls together: deleteAudioReceiver takes the number that was given
    // here.
    virtual FrameSenderPointer createAudioReceiver(quint32 index) = 0;
    virtual void deleteAudioReceiver(quint32 index) = 0;
};

// Not abstract: the base keeps the value.
class VolumeProperty {
public:
    // Stores the value as given, with no range check. An override that skips the base leaves
    // volume_ and the base getVolume at the old value.
    virtual void setVolume(double v) { volume_ = v; }
    virtual double getVolume() const { return volume_; }

protected:
    double volume_ = 0.0;
};

class PathProperty {
public:
    virtual void setPath(const QString& p) { path_ = p; }
    virtual QString path() const { return path_; }

protected:
    QString path_;
};

}  // namespace vn

// These stand outside the namespace, as Qt requires, and let qobject_cast find an interface by its
// string. A class must also list the interface in Q_INTERFACES.
Q_DECLARE_INTERFACE(vn::StreamControllerInterface, "vn::StreamControllerInterface")
Q_DECLARE_INTERFACE(vn::AudioControllerInterface, "vn::AudioControllerInterface")
Q_DECLARE_INTERFACE(vn::AudioOutputInterface, "vn::AudioOutputInterface")
Q_DECLARE_INTERFACE(vn::AudioSourceInterface, "vn::AudioSourceInterface")
Q_DECLARE_INTERFACE(vn::VideoSourceInterface, "vn::VideoSourceInterface")
Q_DECLARE_INTERFACE(vn::AudioRendererInterface, "vn::AudioRendererInterface")
Q_DECLARE_INTERFACE(vn::VideoRendererInterface, "vn::VideoRendererInterface")
Q_DECLARE_INTERFACE(vn::VideoTransformerInterface, "vn::VideoTransformerInterface")
Q_DECLARE_INTERFACE(vn::MultiAudioInputInterface, "vn::MultiAudioInputInterface")
Q_DECLARE_INTERFACE(vn::VolumeProperty, "vn::VolumeProperty")
Q_DECLARE_INTERFACE(vn::PathProperty, "vn::PathProperty")
