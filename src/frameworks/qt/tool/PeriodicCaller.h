#pragma once

#include "RemoteKeyType.h"
#include "VnClockTimer.h"

#include <QMap>
#include <QObject>
#include <QtGlobal>

// Per-key long press and repeat: optionally one action after a delay, then one per
// repeat interval until stopAll, on the clock given. Runs on the caller's thread.
class PeriodicCaller : public QObject {
    Q_OBJECT
public:
    struct ActionConfig {
        vn::ClockTimer* longPressTimer = nullptr;
        vn::ClockTimer* repeatTimer = nullptr;
        int longPressDelayMs = 500;
        int repeatIntervalMs = 100;
    };

    explicit PeriodicCaller(QObject* parent = nullptr, vn::Clock clock = {});
    ~PeriodicCaller() override;

    ActionConfig& getActionConfig(KeyType key);
    void startAction(KeyType key, int longPressDelayMs, int repeatIntervalMs);
    void stopAll();

signals:
    void actionTriggered(KeyType key);

private:
    void handleLongPress(KeyType key);
    void handleRepeating(KeyType key);

    vn::Clock clock_;
    QMap<KeyType, ActionConfig> actions_;
};
