/*
 * Lets view model tests run without a colour link or a camera. A rig registers a controlled
 * camera, then builds the view model over that registry, the recording peers and a clock that the
 * test advances. What the view model sends ends up in the call log, and tests play the camera's
 * part by emitting the peers' signals. Calls made during setup stay in the log, so a test that
 * checks one step clears it first.
 */
#pragma once

#include "ColorGradingPeers.h"
#include "ColorGradingVM.h"
#include "RegistryFakes.h"
#include "VideoDeviceManage.h"

#include <QStringList>

// Records every call into the device layer as one line, in order; the link's open
// state and the USB devices are what a test sets. Payloads are kept whole.
class FakeColorGradingPeers final : public ColorGradingPeers {
    Q_OBJECT
public:
    // Records the request and leaves the link closed until answerOpen(), so a test can look at the
    // state in between.
    void openLink(const VnUsbDevice& d) override { calls << "open " + QString::fromStdString(d.serialNumber); }
    void closeLink() override
    {
        calls << "close";
        linkOpen = false;
    }
    bool isLinkOpen() const override { return linkOpen; }
    int sendSimpleHslSet(const QByteArray& data) override
    {
        calls << QString("set %1").arg(data.size());
        sets << data;
        return 0;
    }
    int sendSimpleHslGet() override
    {
        calls << "get";
        return 0;
    }
    int sendCubeSet(const QByteArray& data) override
    {
        calls << QString("cube %1").arg(data.size());
        cubes << data;
        return 0;
    }
    int sendReset(quint8 selector) override
    {
        calls << QString("reset %1").arg(selector);
        return 0;
    }
    std::optional<VnUsbDevice> usbDeviceOf(const QString& key) override
    {
        // value() on an unknown key would hand back a default-built device, so absence is tested
        // first; a camera added with withUsb false ends here.
        if (!usb.contains(key))
            return std::nullopt;
        return usb.value(key);
    }
    void sendSetLut3dMode(const QString& key, quint8 mode) override
    {
        calls << QString("mode %1 %2").arg(key).arg(mode);
    }
    void sendGetVideoFilterIntensity(const QString& key) override { calls << "getIntensity " + key; }
    void sendSetVideoFilterIntensity(const QString& key, quint8 v) override
    {
        calls << QString("setIntensity %1 %2").arg(key).arg(v);
    }

    // Opens the link as the camera would answer.
    void answerOpen(bool ok)
    {
        // Set before the signal, so a directly connected slot that calls isLinkOpen() already sees
        // the new state.
        linkOpen = ok;
        emit sigOpenResult(ok);
    }

    QStringList calls;
    QList<QByteArray> sets, cubes;
    bool linkOpen = false;
    QHash<QString, VnUsbDevice> usb;
};

// A registry holding controlled USB cameras; the view model runs on the fixture's clock.
struct GradingRig {
    explicit GradingRig(quint32 pid = 0x0144, ColorGrading::Filter saved = ColorGrading::Filter::Origin,
                        bool withUsb = true)
    {
        registry = &fx.make();
        fx.installAll(*registry);
        addCamera("CAM", pid, 4, saved, withUsb);
        registry->setControlledDevice({"CAM", 4});
        fx.advance(500);
        vm = std::make_unique<ColorGradingVM>(registry, &peers, fx.clock.clock());
    }
    void addCamera(const QString& key, quint32 pid, quint32 index, ColorGrading::Filter saved, bool withUsb = true)
    {
        VideoDeviceInfo d = makeDevice(key, pid, 1, 1, index);
        d.setGradingFilter(saved);
        registry->addVideoDevice(d);
        if (withUsb) {
            VnUsbDevice u(0x328F, quint16(pid), ("SN-" + key).toStdString(), "maker", "cam");
            peers.usb.insert(key, u);
        }
    }
    void advance(qint64 ms) { fx.advance(ms); }

    // Declaration order matters: vm is destroyed first, while the registry, peers and clock it was
    // given still exist.
    RegistryFixture fx;
    VideoDeviceManage* registry = nullptr;
    FakeColorGradingPeers peers;
    std::unique_ptr<ColorGradingVM> vm;
};
