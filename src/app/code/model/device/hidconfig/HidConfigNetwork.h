#pragma once

#include "HidConfigContext.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <thread>

// Network settings of a camera on USB: its station information, and the saved-network
// history asked on a thread of its own. The station query and the replies run on the GUI
// thread; the history asks are queued from it and answered on the history thread.
class HidConfigNetwork : private HidConfigConcern {
public:
    explicit HidConfigNetwork(const HidConfigContext& context) : HidConfigConcern(context) {}
    ~HidConfigNetwork();

    void sendGetStaNetInfo(const QString& deviceKey);
    void sendGetSsidHistory(const QString& deviceKey, QString ssid);
    // True when it knew the head.
    bool dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length);
    // Drops the asks not started and waits for the running one.
    void stopSsidHistory();

private:
    struct SsidHistoryQueue;
    void runSsidHistory(const QString& deviceKey, const QString& ssid);
    void ssidHistoryLoop();

    std::once_flag ssidHistoryStart_;
    std::shared_ptr<SsidHistoryQueue> ssidHistory_;
    std::thread ssidHistoryThread_;
};
