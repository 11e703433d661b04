#pragma once

#include "DeviceControlTypes.h"
#include "HidDeviceParams.h"
#include "RegistryNeighbours.h"
#include "SettingEnums.h"
#include "VideoDeviceInfo.h"
#include "VnClock.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class DeviceControlManage;
class NetDeviceManager;
class VideoDeviceManage;
class VnNetDevice;

namespace vn {
class ClockTimer;
}

// Whether a camera can join a network without the user typing its password, and with
// what. type is the result code a failure is reported with (6 no record, 8 nothing saved).
struct WirelessConnectValidationResult {
    bool ok = false;
    int type = 6;
    QString ssid;
    QString psk;
    bool isEncrypted = true;
    bool isSaved = false;
    quint32 deviceIndex = 0;
    // The camera's link is verified and usable from this computer: nothing to join.
    bool linkUsable = false;
};

// Configuration of the network cameras: finds the camera of a registry record, sends
// it the commands the device controls ask for, and carries its replies into the
// registry through the device-control updaters. A setting the camera confirms is
// read back, so the registry only holds what the camera reported. GUI thread only.
class NetConfigManage : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Null: the process-wide objects.
        VideoDeviceManage* registry = nullptr;
        DeviceControlManage* control = nullptr;
        NetDeviceManager* link = nullptr;
        vn::Clock clock;
        // The computer's Wi-Fi name, empty when it is on none; the host network by default.
        std::function<QString()> hostWifiName;
    };

    static constexpr int kDisconnectingMs = 30000;

    // The instance install() set up; null before.
    static NetConfigManage* Instance();
    static void install(NetConfigManage* instance);

    explicit NetConfigManage(Options options, QObject* parent = nullptr);
    ~NetConfigManage() override;

    // The neighbour interface the registry calls.
    std::shared_ptr<RegistryNetConfig> registryNeighbour();

    // Where a reported motor position goes (the preset positions' owner installs it);
    // until then the position is only logged. The network reply carries no preset key.
    using MotorPosUpdater =
        std::function<void(const QString& deviceKey, const QString& presetPosKey, MotorType motor, float position)>;
    void installMotorPosUpdater(MotorPosUpdater updater) { motorPosUpdater_ = std::move(updater); }

    // Look-ups.
    std::shared_ptr<VnNetDevice> getNetDeviceByProductName(const QString& productName, const QString& sn) const;
    std::shared_ptr<VnNetDevice> getNetDeviceByDeviceKey(const QString& deviceKey) const;
    std::optional<ConnectedSta> generateConnStaByProductName(const QString& productName) const;
    void updateConnStaByProductName(const QString& productName);

    // First queries of a camera that has just connected or been verified.
    void initNetConfigByIndex(quint32 deviceIndex);
    void onResetFactoryResult(const QString& deviceKey, bool isSuccess, bool isRestart);

    // Send operations; an empty key stands for the controlled device.
    void sendSetDeviceMode(const QString& key, const DeviceMode& mode);
    void sendSetImageHdrSwitch(const QString& key, bool on);
    void sendSetPrivacyTriggerTime(const QString& key, const TimeType& time);
    void sendSetAutoShutdownTime(const QString& key, const TimeType& time);
    void sendSetGestureRecogSta(const QString& key, GestureType gesture, bool on);
    void sendSetImageFlipSwitch(const QString& key, const ReverseType& type, quint8 value);
    void sendSetAudioMode(const QString& key, const MusicMode& mode);
    void sendSetMicSwitch(const QString& key, const DeviceMicType& type);
    void sendSetMicDecibelsLevel(const QString& key, int dB);
    void sendSetMicIsAgc(const QString& key, bool on);
    void sendSetMicIsMute(const QString& key, bool mute);
    void sendSetIsPowerOnWhenUsbConnect(const QString& key, bool on);
    void sendSetLedLight(const QString& key, const LedIndicatorType& type, quint8 value);
    void sendSetSingleClickOfPower(const QString& key, const SingleClickKeyType& keyType,
                                   const SingleClickFunType& fun);
    void sendGetDeviceAlias(const QString& key);
    void sendSetDeviceAlias(const QString& key, const QString& alias);
    void sendGetStaNetInfo(const QString& key) const;
    void sendResetUvc(const QString& key);
    void sendResetFactory(const QString& key);
    void sendSetMoveMotorWithOneKey(const QString& key, float yaw, float pitch, float roll);
    void sendSetMotorRelativePosition(const QString& key, const MotorType& motor, float delta);
    void sendSetMotorPosition(const QString& key, const MotorType& motor, float pos);
    void sendGetMotorPos(const QString& key, const QString& presetPosKey, MotorType motor);
    void sendSetMotorPowerOnDefaultPosMode(const QString& key, const DefaultPosMode& mode);
    void sendSetMeterMode(const QString& key, const FocusMode& mode, const SquareInfo& area);
    void sendGetSdcardInfo(const QString& key);
    void sendGetSdcardRecordSupportVideoParam(const std::shared_ptr<VnNetDevice>& device);
    void sendSetSdcardFormat(const QString& key);
    void sendSetSdcardRecordParam(const QString& key, int videoFormat, int videoBitrate, int width, int height, int fps,
                                  int audioFormat, int audioBitrate, int audioChannel);
    void sendSetSdcardRecordStart(const QString& key);
    void sendSetSdcardRecordStop(const QString& key);
    void sendSetSdRecordSegmentDuration(const QString& key, const TimeType& duration);
    void sendGetDeviceFuncUsageSta(const std::shared_ptr<VnNetDevice>& device);
    void refreshWirelessPreviewParams(const VideoDeviceInfo& device);

    // Wi-Fi provisioning. Each returns whether an attempt started (or succeeded at once);
    // the outcome reaches VideoDeviceManage::connectedWithWirelessResult.
    bool connectedWithWireless(const QString& deviceKey, const QString& ssid, const QString& bssid, const QString& psk,
                               bool isEncrypted, bool isSaved);
    WirelessConnectValidationResult canConnectWirelessWithoutPwd(const QString& deviceKey) const;
    bool connectedWirelessWithoutPwd(const QString& deviceKey);

    // User-asked disconnect: the link closes and the record stays "disconnecting" until
    // the link is gone, 30 s pass or the user cancels.
    void disconnectNetDev(const QString& productName, const QString& deviceSn, const QString& deviceKey);
    void cancelDisconnect(const QString& deviceKey);
    void finishDisconnect(const QString& deviceKey);
    bool isDisconnecting(const QString& deviceKey) const { return disconnecting_.contains(deviceKey); }

    // Same network: the SSID the camera reported equals the computer's Wi-Fi name.
    bool generateIsSameNetAsComputer(const QString& deviceKey) const;
    void refreshIsSameNetAsComputer(const QString& deviceKey);

    // A reply of the camera with that index (the link's cmdRespRecvSig).
    void onCmdResp(quint32 index, int cmd, const QByteArray& json);
    // A link state change (the link's connStaChgSig).
    void onConnStaChanged(quint32 index, int from, int to);

signals:
    void sigStartDisconnecting(QString deviceKey);
    void sigFinishDisconnecting(QString deviceKey);
    void sigSetDeviceAliasResult(QString deviceKey, bool success);
    void sigSdRecordSupportVideoParamChanged(QString deviceKey, QList<SupportVideoParam> list);

private:
    VideoDeviceManage* registry() const;
    DeviceControlManage* control() const;
    NetDeviceManager* link() const;
    // The verified-or-not camera of a key's record, with the record's key.
    std::shared_ptr<VnNetDevice> deviceOf(const QString& key) const;
    // The link's camera of a record: by index for a Wi-Fi record, else by its product name.
    std::shared_ptr<VnNetDevice> netDeviceOfRecord(const VideoDeviceInfo& record) const;
    // Verified, and the computer is on no Wi-Fi or on the camera's network.
    bool isLinkUsable(const VideoDeviceInfo& record, const std::shared_ptr<VnNetDevice>& device) const;
    // The link state of a camera whose record is in Wi-Fi configuration; false when none is.
    bool onConfiguringConnStaChanged(const std::shared_ptr<VnNetDevice>& device, int to);
    void refreshNetConfig(const std::shared_ptr<VnNetDevice>& device);
    void reloadImageParams(const std::shared_ptr<VnNetDevice>& device);
    void onGetReply(const QString& key, const std::shared_ptr<VnNetDevice>& device, int cmd, const QByteArray& json);
    void onSetReply(const QString& key, const std::shared_ptr<VnNetDevice>& device, int cmd, const QByteArray& json);
    // The SD-card and version replies; false for any other code.
    bool onSdCardReply(const QString& key, int cmd, const QByteArray& json);
    bool onVersionReply(const QString& key, int cmd, const QByteArray& json);

    Options options_;
    QMap<QString, vn::ClockTimer*> disconnecting_;
    // Flip states last reported per key, to send the full triple on a change.
    QMap<QString, std::array<int, 3>> flipStates_;
    MotorPosUpdater motorPosUpdater_;
};
