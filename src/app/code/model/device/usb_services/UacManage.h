#pragma once

// System-level audio state of the built-in microphone of a USB camera (mute, gain in
// dB, volume), addressed by device key and device index. Every value read, and every
// change the system reports, goes to device control. A camera whose microphone is not
// enumerated yet waits in a pending list until the manager reports a new microphone.
// GUI thread.

#include "UacNeighbours.h"
#include "UsbMicCtrl.h"
#include "VnInstalled.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>

class UsbDeviceManager;
class VideoDeviceManage;

class UacManage : public QObject {
    Q_OBJECT
public:
    // The process's one over the USB manager and the registry: the one the start-up
    // installed (made on the first call when make-on-first-use is on); null once the
    // start-up took it down.
    static UacManage* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<UacManage>& installed();

    // Connects to the manager's microphone signals at once.
    UacManage(UsbDeviceManager* manager, VideoDeviceManage* registry, QObject* parent = nullptr);
    // Takes the manager when it has none yet and connects its microphone signals, as the
    // constructor does with one.
    void attachUsbManager(UsbDeviceManager* manager);

    // Device control installs itself; until then reports are skipped.
    void installDeviceControl(std::shared_ptr<UacDeviceControl> control) { deviceControl_ = std::move(control); }
    // The device view controller's lookup; until one is installed the manager answers
    // (the USB device of the index, then its microphone).
    void installMicLookup(std::shared_ptr<UacMicLookup> lookup) { micLookup_ = std::move(lookup); }

    void initUac(const QString& deviceKey, quint32 deviceIndex);
    void sendGetMicIsMute(const QString& deviceKey, quint32 deviceIndex);
    void sendGetMicDecibelsLevel(const QString& deviceKey, quint32 deviceIndex);
    void sendSetMicIsMute(const QString& deviceKey, quint32 deviceIndex, bool mute);
    void sendSetMicDecibelsLevel(const QString& deviceKey, quint32 deviceIndex, float db);
    // A volume above 1.0 is taken as a percentage.
    void sendSetMicVolume(const QString& deviceKey, quint32 deviceIndex, float volume);
    // Empty when the device has no microphone control; the key is not used.
    std::shared_ptr<UsbMicCtrl> getUacAsyncCtrl(const QString& deviceKey, quint32 deviceIndex);
    void tryInitPendingDevices();
    // Connects the manager's change reports; the constructor already did.
    void initialize();

    // Linear 0..1 to whole dB -3..+3 and back.
    static int linearToDbInt(float linear);
    static float dbIntToLinear(int db);

    int pendingCount() const { return static_cast<int>(pending_.size()); }

public slots:
    void onMicAdded(quint16 vid, quint16 pid, QString sn, quint32 index, quint32 flag);

private:
    quint32 micIndexOf(quint32 deviceIndex);
    // Mute, gain and range of a device whose control is there.
    void readAll(const QString& deviceKey, quint32 deviceIndex, const char* who);
    void onMicStaChanged(quint32 micIndex, bool muted, float volume, float db);
    // Reads one value of the device's microphone and hands it to report; a failed read is
    // logged under failText and reports nothing, a value read is logged under gotText.
    template <typename T, typename Report>
    void readMic(const QString& deviceKey, quint32 deviceIndex, int (UsbMicCtrl::*read)(T&), const char* failText,
                 const char* gotText, Report report);

    UsbDeviceManager* manager_ = nullptr;
    VideoDeviceManage* registry_ = nullptr;
    std::shared_ptr<UacDeviceControl> deviceControl_;
    std::shared_ptr<UacMicLookup> micLookup_;
    QList<QPair<QString, quint32>> pending_;
};
