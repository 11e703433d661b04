#pragma once

#include "ColorGradingPeers.h"

#include <QPointer>

class HidConfigManage;

// The colour-grading view model's peers in the running program: the colour link service,
// the HID configuration, device control's factory-reset report and the upgrade manager.
// GUI thread.
class ColorGradingProgramPeers final : public ColorGradingPeers {
    Q_OBJECT
public:
    ColorGradingProgramPeers();

    void openLink(const VnUsbDevice& device) override;
    void closeLink() override;
    bool isLinkOpen() const override;
    int sendSimpleHslSet(const QByteArray& data) override;
    int sendSimpleHslGet() override;
    int sendCubeSet(const QByteArray& data) override;
    int sendReset(quint8 selector) override;
    std::optional<VnUsbDevice> usbDeviceOf(const QString& deviceKey) override;
    void sendSetLut3dMode(const QString& deviceKey, quint8 mode) override;
    void sendGetVideoFilterIntensity(const QString& deviceKey) override;
    void sendSetVideoFilterIntensity(const QString& deviceKey, quint8 value) override;

private:
    // The HID service, its reports joined; null while it is not made yet.
    HidConfigManage* attachHid();

    QPointer<HidConfigManage> hid_;
};
