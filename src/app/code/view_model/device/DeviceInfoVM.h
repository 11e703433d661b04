/*
 * Gives QML one camera's details as bindable properties and takes mode and SD-card format commands
 * back as invokable methods. Private slots take in camera changes, largely tagged with the key of
 * the device they concern, and the state they feed is a JSON object, two row lists and a set of
 * plain flags. The JSON object, the display name and the upgrade-mode pair share one change
 * signal, so QML rereads them together. Commands leave through the peers object, and their outcome
 * comes back later by signal.
 */
#pragma once

#include "DeviceControlTypes.h"
#include "DevicePagePeers.h"
#include "ListItemConfig.h"
#include "VideoDeviceInfo.h"
#include "VnClock.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

// Only pointers to this class and to ClockTimer appear below, so forward declarations are enough
// here; code that calls their members needs the full headers.
class VideoDeviceManage;

namespace vn {
class ClockTimer;
}

// The device information card and most of the device settings page: the controlled
// camera as one JSON object, its information rows, capability flags, battery state, an
// SD-card format request and the factory-reset notice. GUI thread only.
class DeviceInfoVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QJsonObject deviceInfo READ deviceInfo WRITE setDeviceInfo NOTIFY deviceInfoChanged)
    Q_PROPERTY(QList<QJsonObject> infoOptions READ infoOptions NOTIFY infoOptionsChanged)
    Q_PROPERTY(QString displayDeviceName READ displayDeviceName NOTIFY deviceInfoChanged)
    // The shown camera waits in its chip's upgrade mode; its model's name.
    Q_PROPERTY(bool isUpgradeMode READ isUpgradeMode NOTIFY deviceInfoChanged)
    Q_PROPERTY(QString upgradeModeModelName READ upgradeModeModelName NOTIFY deviceInfoChanged)
    Q_PROPERTY(bool isCharging READ isCharging WRITE setIsCharging NOTIFY isChargingChanged)
    Q_PROPERTY(uchar batteryLevel READ batteryLevel WRITE setBatteryLevel NOTIFY batteryLevelChanged)
    Q_PROPERTY(int sdFormatReqSta READ sdFormatReqSta WRITE setSdFormatReqSta NOTIFY sdFormatReqStaChanged)
    Q_PROPERTY(bool isSdFormatDlgLoading READ isSdFormatDlgLoading WRITE setIsSdFormatDlgLoading NOTIFY
                   isSdFormatDlgLoadingChanged)
    Q_PROPERTY(bool isSdFormatDlgOpen READ isSdFormatDlgOpen WRITE setIsSdFormatDlgOpen NOTIFY isSdFormatDlgOpenChanged)
    Q_PROPERTY(bool isWirelessDevice READ isWirelessDevice WRITE setIsWirelessDevice NOTIFY isWirelessDeviceChanged)
    Q_PROPERTY(bool canEditDeviceName READ canEditDeviceName WRITE setCanEditDeviceName NOTIFY canEditDeviceNameChanged)
    Q_PROPERTY(bool isHdrFpsLimited READ isHdrFpsLimited WRITE setIsHdrFpsLimited NOTIFY isHdrFpsLimitedChanged)
    Q_PROPERTY(bool supportsTrackEverything READ supportsTrackEverything WRITE setSupportsTrackEverything NOTIFY
                   supportsTrackEverythingChanged)
    Q_PROPERTY(bool supportsRollAxis READ supportsRollAxis WRITE setSupportsRollAxis NOTIFY supportsRollAxisChanged)
    Q_PROPERTY(bool supportsStabilization READ supportsStabilization WRITE setSupportsStabilization NOTIFY
                   supportsStabilizationChanged)
    Q_PROPERTY(
        bool supportsGestureYes READ supportsGestureYes WRITE setSupportsGestureYes NOTIFY supportsGestureYesChanged)
public:
    // A format request whose answer does not come within this time counts as failed.
    static constexpr int kSdFormatTimeoutMs = 60000;

    // registry and peers have no default and are kept as plain pointers, so the caller has to
    // supply both. The clock may be left out, in which case a default-constructed one is passed.
    DeviceInfoVM(VideoDeviceManage* registry, DevicePagePeers* peers, vn::Clock clock = {}, QObject* parent = nullptr);
    ~DeviceInfoVM() override;

    QJsonObject deviceInfo() const { return deviceInfo_; }
    void setDeviceInfo(const QJsonObject& object);
    // Returns a list by value: changing the result leaves infoOptions_ as it is.
    QList<QJsonObject> infoOptions() const { return infoOptions_; }
    // Has no signal of its own. Bindings reread it on deviceInfoChanged, so a change to the name
    // has to end in that signal or QML keeps showing the old one.
    QString displayDeviceName() const;
    bool isUpgradeMode() const;
    QString upgradeModeModelName() const;

    bool isCharging() const { return isCharging_; }
    // This is also the property's WRITE function, so QML can assign the value as well as C++. The
    // same holds for the setters below, down to setSupportsGestureYes.
    void setIsCharging(bool v);
    // A uchar holds 0 to 255, so the type alone does not keep the level within 100. The field also
    // starts at 0, so a 0 by itself does not tell an empty battery from one not yet reported.
    uchar batteryLevel() const { return batteryLevel_; }
    void setBatteryLevel(uchar v);
    int sdFormatReqSta() const { return sdFormatReqSta_; }
    void setSdFormatReqSta(int v);
    bool isSdFormatDlgLoading() const { return isSdFormatDlgLoading_; }
    void setIsSdFormatDlgLoading(bool v);
    bool isSdFormatDlgOpen() const { return isSdFormatDlgOpen_; }
    void setIsSdFormatDlgOpen(bool v);
    bool isWirelessDevice() const { return isWirelessDevice_; }
    void setIsWirelessDevice(bool v);
    bool canEditDeviceName() const { return canEditDeviceName_; }
    void setCanEditDeviceName(bool v);
    bool isHdrFpsLimited() const { return isHdrFpsLimited_; }
    void setIsHdrFpsLimited(bool v);
    bool supportsTrackEverything() const { return supportsTrackEverything_; }
    void setSupportsTrackEverything(bool v);
    bool supportsRollAxis() const { return supportsRollAxis_; }
    void setSupportsRollAxis(bool v);
    bool supportsStabilization() const { return supportsStabilization_; }
    void setSupportsStabilization(bool v);
    bool supportsGestureYes() const { return supportsGestureYes_; }
    void setSupportsGestureYes(bool v);

    Q_INVOKABLE QJsonObject getInfoByKey(const QString& deviceKey) const;
    Q_INVOKABLE bool copyDeviceInfo();
    // The mode crosses from QML as a plain int, the same form DevicePagePeers::sendSetDeviceMode
    // takes; the running program's peers cast it to DeviceMode, so it has to be a value of that
    // enum.
    Q_INVOKABLE void changeDeviceMode(const QString& deviceKey, int deviceMode);
    // Returns nothing because the camera answers later, through DevicePagePeers::sdFormatted with
    // the key and a RequestSta. QML can follow the request through sdFormatReqSta and the two
    // dialog flags.
    Q_INVOKABLE void formatSdCard(const QString& deviceKey);

    // Neither a property nor invokable, so the typed rows are for C++ callers; QML sees the JSON
    // form in infoOptions.
    QList<ListItemInfo> deviceInfoOptions() const { return rows_; }
    void setDeviceInfoOptions(const QList<ListItemInfo>& rows);
    // The infoOptions property has no WRITE function, so C++ can replace the list through this
    // method but QML cannot assign it.
    void setInfoOptions(const QList<QJsonObject>& list);
    // The model is optional, so a caller can pass std::nullopt when no camera type is known.
    void initInfoOptions(std::optional<DeviceType> type);
    // Static, with a non-const reference: it edits the caller's object in place and has no access
    // to deviceInfo_ unless that is what is passed in.
    static void applyNewestVersionPrefix(QJsonObject& object);

signals:
    // Notifies four properties: deviceInfo, displayDeviceName, isUpgradeMode and
    // upgradeModeModelName. One emission makes QML reevaluate the bindings of all four.
    void deviceInfoChanged();
    void infoOptionsChanged();
    void isChargingChanged(bool value);
    void batteryLevelChanged(uchar value);
    void sdFormatReqStaChanged(int value);
    void isSdFormatDlgLoadingChanged(bool value);
    void isSdFormatDlgOpenChanged(bool value);
    void isWirelessDeviceChanged(bool value);
    void canEditDeviceNameChanged(bool value);
    void isHdrFpsLimitedChanged(bool value);
    void supportsTrackEverythingChanged(bool value);
    void supportsRollAxisChanged(bool value);
    void supportsStabilizationChanged(bool value);
    void supportsGestureYesChanged(bool value);
    // No property names this as its NOTIFY signal, so it reaches explicitly connected handlers but
    // refreshes no binding.
    void deviceInfoOptionsChanged();
    void sigShowResetResultDlg(bool isSuccess, bool isRestart);
    void sigAnyDeviceSnChanged(QString deviceKey);

private slots:
    // Each pair is a device key and an index. The default for oldDevice, an empty key with index
    // 0, stands for no previous camera.
    void onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice,
                                   std::pair<QString, quint32> oldDevice = {QString(), 0});
    // Mind the order: the connection type comes before the state here, while
    // onDeviceConnectedStaChanged takes the state first and the type third.
    void onDeviceConnectedTypeChanged(QString deviceKey, ConnectedType type, ConnectedSta connectedSta,
                                      uint deviceIndex);
    void onDeviceConnectedStaChanged(QString deviceKey, ConnectedSta sta, ConnectedType connectedType,
                                     uint deviceIndex);
    void onDeviceSnChanged(QString deviceKey, QString sn, SnType type);
    // An empty optional is a legal value here, as in onSdCardInfoChanged and
    // onDeviceCtrlConfigChanged, so it has to be checked before it is read.
    void onConnWifiChanged(QString deviceKey, std::optional<WirelessNetworkInfo> wifiInfo);
    void onDeviceInfoChanged();
    void onFirewareVersionChanged(QString deviceKey, QString newFirewareVer);
    void onMajorVerChanged(QString deviceKey, QString newMajorVer);
    void onNewestFirewareVerChanged(QString deviceKey, QString newVer);
    void onIsNeedUpdateFirewareChanged(QString deviceKey, bool isNeedUpdate);
    void onSdCardInfoChanged(QString deviceKey, std::optional<SDCardInfo> sdCardInfo);
    void onDeviceCtrlConfigChanged(QString deviceKey, std::optional<DeviceCtrlConfig> config);
    void onCustomDeviceNameChanged(QString deviceKey, QString name);
    void onSupportRenameChanged(QString deviceKey, bool support);
    void onSdFormatted(QString deviceKey, RequestSta sta);
    // The key tells whose level this is; batteryLevel_ has room for one camera only.
    void onDeviceBatteryLevelChanged(QString deviceKey, uchar val);
    void onDeviceIsChargingChanged(QString deviceKey, bool isCharging);
    void onDeviceMacAddressChanged(QString deviceKey, QString macAddress);
    void onDeviceIsUsbInsertedChanged(QString deviceKey, bool isInserted);
    // Carries no device key, so the result cannot be matched to a particular camera from its
    // arguments.
    void onShowResetFactoryResult(bool isSuccessed, bool isRestart);
    void retranslateOptions();

private:
    bool isShown(const QString& deviceKey) const;
    bool isControlled(const QString& deviceKey) const;
    // With one signal for the whole object, an entry changed without deviceInfoChanged stays
    // unseen by QML bindings until the next emission.
    void setEntry(const QString& key, const QJsonValue& value, bool announce);

    VideoDeviceManage* registry_;
    DevicePagePeers* peers_;
    QJsonObject deviceInfo_;
    QList<ListItemInfo> rows_;
    QList<QJsonObject> infoOptions_;
    bool isCharging_ = false;
    uchar batteryLevel_ = 0;
    int sdFormatReqSta_ = 0;
    bool isSdFormatDlgLoading_ = false;
    bool isSdFormatDlgOpen_ = false;
    bool isWirelessDevice_ = false;
    bool canEditDeviceName_ = false;
    bool isHdrFpsLimited_ = false;
    bool supportsTrackEverything_ = false;
    bool supportsRollAxis_ = false;
    bool supportsStabilization_ = false;
    bool supportsGestureYes_ = false;
    // Null until a timer is assigned, so code that can run before that has to check it.
    vn::ClockTimer* sdFormatTimer_ = nullptr;
};
