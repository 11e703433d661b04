#pragma once

// Watches the system's default output device and its list of output devices and
// announces changes, as its own signal and through the global signal hub.

#include "VnAudioPlatform.h"

#include <QObject>
#include <QString>

#include <vector>

class MacSpeakerListener : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE explicit MacSpeakerListener(QObject* parent = nullptr);
    ~MacSpeakerListener() override;

    void registerListener();
    void unregisterListener();
    // What the audio layer reports, for the listener given as clientData; always 0.
    static int audioDeviceChangeCallback(const std::vector<vn::os::audio::OutputEvent>& events, void* clientData);
    // Name of the default output device; empty when it cannot be read.
    static QString getDefaultOutputName();

signals:
    void defaultAudioDeviceChanged(const QString& deviceName);

private:
    int token_ = 0;
};

Q_DECLARE_METATYPE(MacSpeakerListener*)
