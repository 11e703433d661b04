#pragma once

#include "VnClock.h"

#include <QObject>

class QTimer;

namespace vn {

// The part of QTimer the rate limiters use, running on a Clock: a QTimer on the
// system clocks, due times of the ManualClock otherwise (fired by advance).
// Used on the thread that owns it.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(Clock clock = {}, QObject* parent = nullptr);
    ~ClockTimer() override;

    void setSingleShot(bool singleShot);
    bool isSingleShot() const { return singleShot_; }
    int interval() const { return intervalMs_; }
    // (Re)starts the countdown of ms.
    void start(int ms);
    void stop();
    bool isActive() const;
    Clock clock() const { return clock_; }

signals:
    void timeout();

private:
    friend class ManualClock;

    Clock clock_;
    ManualClock* manual_ = nullptr;
    QTimer* timer_ = nullptr;
    bool singleShot_ = false;
    int intervalMs_ = 0;
};

}  // namespace vn
