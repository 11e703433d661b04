#pragma once

#include "HidConfigContext.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Factory reset of a USB camera in its three variants, the watch over a reset without
// restart that is not acknowledged, and the re-reads that follow a successful one.
// GUI thread only.
class HidConfigReset : private HidConfigConcern {
public:
    explicit HidConfigReset(const HidConfigContext& context) : HidConfigConcern(context) {}

    void sendResetFactory(const QString& deviceKey);
    void onResetFactoryResult(const QString& deviceKey, bool success, bool isRestart);
    // The reset reply; true when it knew the head.
    bool dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length);
    QHash<QString, quint64>& pendingAcks() { return resetAckPendingKeys_; }

private:
    // Devices sent a reset without restart whose reply has not come, each with the
    // number of its latest request.
    QHash<QString, quint64> resetAckPendingKeys_;
    quint64 resetRequestSerial_ = 0;
};
