#pragma once

#include "UartUpgradeController.h"

// A device of up to five targets (image, ai, motor, power, ble), each with its own
// version; only the targets whose version differs from the device's are written. The
// transfer starts when the device accepts the HID start-upgrade command. Online only.
class R4710UpgradeController : public UartUpgradeController {
    Q_OBJECT
public:
    R4710UpgradeController(QObject* parent, const VnUsbDevice* record, vn::Clock clock = vn::Clock());
    ~R4710UpgradeController() override;

    // "20240607_153012_image_kernel.bin" gives "image_kernel.bin"; without two
    // underscores the name is kept.
    static QString removeTimePrefix(const QString& name);

    bool parseModelInfo() override;
    void startUpgradeDevice() override;
    void startUpgradeIC(UpgradeICType type) override;
};

// A device with one target made of one file, online or offline; the link opens at once.
class V2SingleUpgradeController : public UartUpgradeController {
    Q_OBJECT
public:
    V2SingleUpgradeController(QObject* parent, const VnUsbDevice* record, vn::Clock clock = vn::Clock());
    ~V2SingleUpgradeController() override;

    bool parseModelInfo() override;
    bool parseModelInfoOffline() override;
    void startUpgradeDevice() override;
};
