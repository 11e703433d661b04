#pragma once

#include <QRunnable>
#include <QString>

#include <functional>

// One Wi-Fi query on the thread pool; its answer goes to the signal hub through the
// sinks that start-up installs (wifiNameReady / wifiEncryptReady there). Auto-deleted.
class NetworkTask : public QRunnable {
public:
    enum TaskType { WifiName = 0, WifiEncrypt = 1 };

    explicit NetworkTask(TaskType type);
    void run() override;

    // The hub's two signals; called on the pool thread. Unset sinks drop the answer.
    static void setSinks(std::function<void(const QString&)> wifiNameReady, std::function<void(bool)> wifiEncryptReady);

private:
    TaskType type_;
};
