#pragma once

// The process's entry to a camera's colour link (simple HSL, 3D LUT cubes, reset). The
// link stays closed while a firmware upgrade runs, which needs the same serial port; an
// open asked for after the upgrade's end waits until its controllers have let the port go.
// GUI thread.

#include "UsbLut3dCdcCtrl.h"
#include "VnInstalled.h"
#include "VnUsbDevice.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <optional>

class VnDeviceUpgradeManager;

class Lut3dCdcManage : public QObject {
    Q_OBJECT
public:
    // The process's one over the upgrade manager: the one the start-up installed (made on
    // the first call when make-on-first-use is on); null once the start-up took it down.
    static Lut3dCdcManage* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<Lut3dCdcManage>& installed();

    // Listens to upgrade's start and end notifications; tests give their own link factory.
    explicit Lut3dCdcManage(VnDeviceUpgradeManager* upgrade, UsbLut3dCdcCtrl::LinkFactory factory = {},
                            QObject* parent = nullptr);

    // The outcome arrives as sigOpenResult; refused at once while upgrading.
    void open(const VnUsbDevice& device);
    void close();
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
    void onUpgradeControllersGone();

    QPointer<VnDeviceUpgradeManager> upgrade_;
    UsbLut3dCdcCtrl link_;
    bool upgrading_ = false;
    // After an upgrade's end, until its controllers are gone: the open asked for meanwhile.
    bool portHeldByUpgrade_ = false;
    std::optional<VnUsbDevice> pendingOpen_;
};
