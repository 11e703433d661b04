/*
 * Feeds an AudioVM from plain members: the device and microphone callbacks read the lists when
 * called, and the setters append to the vectors in call order. The callbacks capture this, so the
 * harness must stay at its address and outlive every view model built on it.
 */
#pragma once

// A view model on a private folder and a manual clock, with recording neighbours and a
// registry and microphone list the test sets.
#include "AudioVM.h"

#include <QList>
#include <QTemporaryDir>

#include <memory>
#include <tuple>
#include <vector>

struct AudioVMHarness {
    QTemporaryDir dir;
    vn::ManualClock clock;
    QList<VideoDeviceInfo> devices;
    QList<VnMicDevice> mics;
    // Microphone index first, value second; a repeated call adds another entry, so back() is the
    // latest.
    std::vector<std::pair<quint32, double>> volumes;
    std::vector<std::pair<quint32, double>> delays;
    std::vector<double> outputLevels;

    // Returned by value, so a caller can replace single callbacks before constructing the view
    // model.
    AudioVM::Neighbours neighbours()
    {
        AudioVM::Neighbours n;
        n.configuredDevices = [this] { return devices; };
        n.thirdPartyMics = [this] { return mics; };
        n.setInputVolumePercent = [this](quint32 mic, double p) { volumes.emplace_back(mic, p); };
        n.setAudioDelay = [this](quint32 mic, double s) { delays.emplace_back(mic, s); };
        n.setOutputVolumePercent = [this](double p) { outputLevels.push_back(p); };
        n.configDir = dir.path();
        n.clock = clock.clock();
        n.watchOutputs = false;
        return n;
    }
    std::unique_ptr<AudioVM> make() { return std::make_unique<AudioVM>(neighbours()); }
    QString jsonPath() const { return dir.path() + "/Audio.json"; }

    // The result is already connected; for an offline camera, change the state afterwards.
    static VideoDeviceInfo camera(const QString& key, quint32 index, const QString& product,
                                  ConnectedType type = USB_CONNECTED)
    {
        VideoDeviceInfo d;
        d.setDeviceKey(key);
        d.setDeviceIndex(index);
        d.setProductName(product);
        d.setConnectedType(type);
        d.setConnectedSta(CONNECTED_STA_CONNECTED);
        return d;
    }
    static VnMicDevice mic(quint32 index, const char* name, const char* path)
    {
        VnMicDevice m(name, path);
        m.index = index;
        return m;
    }
};
