#include "PeriodicCaller.h"

#include <QDebug>

PeriodicCaller::PeriodicCaller(QObject* parent, vn::Clock clock) : QObject(parent), clock_(clock) {}

PeriodicCaller::~PeriodicCaller()
{
    stopAll();
}

PeriodicCaller::ActionConfig& PeriodicCaller::getActionConfig(KeyType key)
{
    auto it = actions_.find(key);
    if (it != actions_.end())
        return it.value();
    ActionConfig cfg;
    cfg.longPressTimer = new vn::ClockTimer(clock_, this);
    cfg.longPressTimer->setSingleShot(true);
    cfg.repeatTimer = new vn::ClockTimer(clock_, this);
    connect(cfg.longPressTimer, &vn::ClockTimer::timeout, this, [this, key] { handleLongPress(key); });
    connect(cfg.repeatTimer, &vn::ClockTimer::timeout, this, [this, key] { handleRepeating(key); });
    return actions_.insert(key, cfg).value();
}

void PeriodicCaller::startAction(KeyType key, int longPressDelayMs, int repeatIntervalMs)
{
    ActionConfig& cfg = getActionConfig(key);
    if (longPressDelayMs <= 0) {
        qInfo() << "periodicCaller_ slot";
        vn::ClockTimer* repeat = cfg.repeatTimer;
        emit actionTriggered(key);
        // A receiver may have called stopAll; the entry is then gone.
        if (repeatIntervalMs > 0 && actions_.contains(key) && actions_.value(key).repeatTimer == repeat)
            repeat->start(repeatIntervalMs);
        return;
    }
    if (repeatIntervalMs > 0) {
        cfg.longPressDelayMs = longPressDelayMs;
        cfg.repeatIntervalMs = repeatIntervalMs;
    }
    cfg.longPressTimer->start(longPressDelayMs);
}

void PeriodicCaller::handleLongPress(KeyType key)
{
    auto it = actions_.find(key);
    if (it == actions_.end())
        return;
    if (it->repeatIntervalMs > 0)
        it->repeatTimer->start(it->repeatIntervalMs);
    qInfo() << "handleLongPress";
    emit actionTriggered(key);
}

void PeriodicCaller::handleRepeating(KeyType key)
{
    auto it = actions_.find(key);
    if (it == actions_.end() || it->repeatIntervalMs < 1)
        return;
    qInfo() << "startAction";
    emit actionTriggered(key);
}

void PeriodicCaller::stopAll()
{
    // Both timers of a removed entry stop and go, so a stale long press can never act
    // on a later entry of the same key.
    for (ActionConfig& cfg : actions_) {
        cfg.repeatTimer->stop();
        cfg.longPressTimer->stop();
        cfg.repeatTimer->deleteLater();
        cfg.longPressTimer->deleteLater();
    }
    actions_.clear();
}
