#pragma once

#include <QMap>
#include <QObject>
#include <QtGlobal>

class QTimer;

// Keys of the handheld remote; the remote layer defines the values.
enum KeyType : quint16;

// Per-key long press and repeat: optionally one action after a delay, then one per
// repeat interval until stopAll. Runs on the caller's thread.
class PeriodicCaller : public QObject {
    Q_OBJECT
public:
    struct ActionConfig {
        QTimer* longPressTimer = nullptr;
        QTimer* repeatTimer = nullptr;
        int longPressDelayMs = 500;
        int repeatIntervalMs = 100;
    };

    explicit PeriodicCaller(QObject* parent = nullptr);
    ~PeriodicCaller() override;

    ActionConfig& getActionConfig(KeyType key);
    void startAction(KeyType key, int longPressDelayMs, int repeatIntervalMs);
    void stopAll();

signals:
    void actionTriggered(KeyType key);

private:
    void handleLongPress(KeyType key);
    void handleRepeating(KeyType key);

    QMap<KeyType, ActionConfig> actions_;
};
