#pragma once

// The process's entry to a camera's colour link (simple HSL, 3D LUT cubes, reset). The
// link stays closed while a firmware upgrade runs, which needs the same serial port.
// GUI thread.

#include "UsbLut3dCdcCtrl.h"
#include "VnUsbDevice.h"

#include <QByteArray>
#include <QObject>

class VnDeviceUpgradeManager;

class Lut3dCdcManage : public QObject {
    Q_OBJECT
public:
    static Lut3dCdcManage* Instance();

    // Listens to upgrade's start and end notifications; tests give their own link factory.
    explicit Lut3dCdcManage(VnDeviceUpgradeManager* upgrade, UsbLut3dCdcCtrl::LinkFactory factory = {},
                            QObject* parent = nullptr);

    // The outcome arrives as sigOpenResult; refused at once while upgrading.
    void open(const VnUsbDevice& device);
    void close() { link_.close(); }
    bool isOpen() const { return link_.isOpen(); }
    int sendSimpleHslSet(const QByteArray& data) { return link_.sendSimpleHslSet(data); }
    int sendSimpleHslGet() { return link_.sendSimpleHslGet(); }
    int sendCubeSet(const QByteArray& data) { return link_.sendCubeSet(data); }
    int sendReset(quint8 value) { return link_.sendReset(value); }

signals:
    void sigOpenResult(bool ok);
    void sigSimpleHslRecv(const QByteArray& data);
    void sigWriteFailed();

private:
    void onUpgradeStartOrDone(bool started);

    UsbLut3dCdcCtrl link_;
    bool upgrading_ = false;
};
