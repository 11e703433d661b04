#pragma once

// Settings that Sonix-based cameras keep outside the standard UVC controls: firmware
// version, serial number in flash, PCBA code, the default power-line frequency and the
// exposure, white-balance and focus locks. Every call fetches a fresh control from the
// USB device manager by device index. GUI thread; signals only for changes that succeeded.

#include "SonixCameraCtrl.h"
#include "VnInstalled.h"

#include <QObject>
#include <QString>

#include <memory>

class UsbDeviceManager;

class UvcExtConfigManage : public QObject {
    Q_OBJECT
public:
    // The process's one, over the USB device manager: the one the start-up installed (made
    // on the first call when make-on-first-use is on); null once the start-up took it down.
    static UvcExtConfigManage* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<UvcExtConfigManage>& installed();

    explicit UvcExtConfigManage(UsbDeviceManager* manager, QObject* parent = nullptr);

    std::shared_ptr<SonixCameraCtrl> getSonixCtrl(quint32 deviceIndex);
    bool isSonixCtrlAvailable(quint32 deviceIndex);

    bool getDeviceVersion(quint32 deviceIndex, QString& version);
    bool getDeviceSn(quint32 deviceIndex, QString& sn);
    bool getPcbaCode(quint32 deviceIndex, QString& pcba);
    // Makes the camera keep its current power-line setting as its default; is60Hz is
    // what the caller just set, carried by the log line and the signal.
    bool setPowerLineFrequency(quint32 deviceIndex, bool is60Hz);
    bool getPowerLineFrequency(quint32 deviceIndex, bool& is60Hz);
    bool setExposureLock(quint32 deviceIndex, bool lock);
    bool getExposureLock(quint32 deviceIndex, bool& lock);
    bool setWhiteBalanceLock(quint32 deviceIndex, bool lock);
    bool getWhiteBalanceLock(quint32 deviceIndex, bool& lock);
    bool setFocusLock(quint32 deviceIndex, bool lock);
    bool getFocusLock(quint32 deviceIndex, bool& lock);
    bool getAllLockStatus(quint32 deviceIndex, bool& exposureLock, bool& whiteBalanceLock, bool& focusLock);

signals:
    void powerLineFrequencyChanged(quint32 deviceIndex, bool is60Hz);
    void exposureLockChanged(quint32 deviceIndex, bool lock);
    void whiteBalanceLockChanged(quint32 deviceIndex, bool lock);
    void focusLockChanged(quint32 deviceIndex, bool lock);

private:
    using LockSetter = int (SonixCameraCtrl::*)(bool);
    using LockGetter = int (SonixCameraCtrl::*)(bool&);
    bool setLock(quint32 deviceIndex, bool lock, const char* name, LockSetter setter,
                 void (UvcExtConfigManage::*changed)(quint32, bool));
    bool getLock(quint32 deviceIndex, bool& lock, const char* name, LockGetter getter);
    bool getText(quint32 deviceIndex, QString& out, const char* name, int (SonixCameraCtrl::*getter)(std::string&),
                 const char* label);

    UsbDeviceManager* manager_ = nullptr;
};
