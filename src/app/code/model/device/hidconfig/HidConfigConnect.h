#pragma once

#include "HidConfigContext.h"
#include "VnHidReply.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>

class UsbHidCtrl;

// A camera's HID configuration at connection: the ready handshake of the model that must
// first report an open HID channel, the configuration start, the start deferred by a
// firmware upgrade with its post-upgrade probe, the query burst and the function-usage
// query. GUI thread only.
class HidConfigConnect : private HidConfigConcern {
public:
    explicit HidConfigConnect(const HidConfigContext& context) : HidConfigConcern(context) {}

    void initHidConfig(const QString& deviceKey);
    void requestHidReady(const QString& deviceKey, int attempt);
    // True when the reply was the HID status of a handshake model and is consumed.
    bool handleHidReadyResponse(const QString& deviceKey, const QByteArray& bytes, const VnHidReply& reply);
    void startHidConfig(const QString& deviceKey);
    bool startDeferredHidConfig(const QString& deviceKey);
    void schedulePostUpgradeHidReadyProbe(const QString& deviceKey);
    void restartOnNewChannel(const QString& deviceKey, const std::shared_ptr<UsbHidCtrl>& stored,
                             const std::shared_ptr<UsbHidCtrl>& current);
    void requestPostUpgradeHidReady(const QString& deviceKey, int attempt);
    void refreshHidConfig(const QString& deviceKey, bool afterReset);
    void sendGetDeviceFuncUsageSta(const QString& deviceKey);
    void onUpgradeStartOrDone(bool isStart);
    // The function-usage reply; true when it knew the head.
    bool dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length);

    bool isHidReady(const QString& deviceKey) const;
    // Ends the handshake of the device and forgets that it was open; true when it was.
    bool stopHandshake(const QString& deviceKey);
    // As stopHandshake, and a start deferred by an upgrade is dropped too.
    bool forget(const QString& deviceKey);
    // The channel came back: the handshake starts again.
    void restoreChannel(const QString& deviceKey);
    // A finished upgrade of a handshake model: its start waits for the probe on ctrl.
    void deferAfterUpgrade(const QString& deviceKey, const std::shared_ptr<UsbHidCtrl>& ctrl);
    bool isDeferred(const QString& deviceKey) const { return deferredHidConfigs_.contains(deviceKey); }

    QSet<QString>& readyDevices() { return hidReadyDevices_; }
    QSet<QString>& pendingDevices() { return hidReadyPending_; }
    QMap<QString, int>& attempts() { return hidReadyAttempts_; }
    QHash<QString, std::weak_ptr<UsbHidCtrl>>& deferred() { return deferredHidConfigs_; }

private:
    bool isHandshakeModel(const QString& deviceKey) const;

    // Devices that reported an open channel, those whose handshake or probe runs, each
    // with its attempt, and the starts an upgrade holds back with the channel they wait on.
    QSet<QString> hidReadyDevices_;
    QSet<QString> hidReadyPending_;
    QMap<QString, int> hidReadyAttempts_;
    QHash<QString, std::weak_ptr<UsbHidCtrl>> deferredHidConfigs_;
};
