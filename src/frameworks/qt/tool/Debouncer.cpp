#include "Debouncer.h"

#include <QDebug>

#include <utility>

Debouncer::Debouncer(int intervalMs, QObject* parent, vn::Clock clock) : Debouncer(intervalMs, {}, parent, clock) {}

Debouncer::Debouncer(int intervalMs, const std::function<void()>& action, QObject* parent, vn::Clock clock)
    : QObject(parent), timer_(clock), intervalMs_(intervalMs), action_(action)
{
    timer_.setSingleShot(true);
    connect(&timer_, &vn::ClockTimer::timeout, this, &Debouncer::onTimeout);
}

Debouncer::~Debouncer()
{
    if (flushOnDestroy && timer_.isActive()) {
        timer_.stop();
        onTimeout();
    }
}

void Debouncer::emitSignal()
{
    if (timer_.isActive())
        timer_.stop();
    timer_.start(intervalMs_);
}

void Debouncer::emitSignal(const std::function<void()>& action)
{
    action_ = action;
    emitSignal();
}

void Debouncer::emitImmediately()
{
    if (!timer_.isActive())
        return;
    timer_.stop();
    onTimeout();
}

void Debouncer::onTimeout()
{
    qDebug() << "Debouncer onTimeout";
    if (action_)
        action_();
    emit finalSignal();
}

Throttle::Throttle(int intervalMs, bool leading, bool trailing, QObject* parent, vn::Clock clock)
    : QObject(parent), timer_(new vn::ClockTimer(clock, this)), intervalMs_(intervalMs), leading_(leading),
      trailing_(trailing)
{
    timer_->setSingleShot(true);
    connect(timer_, &vn::ClockTimer::timeout, this, &Throttle::onTimerTimeout);
}

Throttle::~Throttle() = default;

template <class Decide> void Throttle::emitIf(Decide&& decide)
{
    bool emitNow = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        emitNow = decide();
    }
    if (emitNow)
        emit throttled();
}

bool Throttle::startWindow()
{
    windowOpen_ = true;
    timer_->start(intervalMs_);
    return true;
}

void Throttle::trigger()
{
    emitIf([this] {
        if (windowOpen_) {
            if (trailing_)
                trailingPending_ = true;
            return false;
        }
        return startWindow();
    });
}

void Throttle::onTimerTimeout()
{
    emitIf([this] {
        if (!trailingPending_) {
            windowOpen_ = false;
            return false;
        }
        trailingPending_ = false;
        return startWindow();
    });
}

void Throttle::flush()
{
    emitIf([this] { return std::exchange(trailingPending_, false); });
}

void Throttle::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    windowOpen_ = false;
    trailingPending_ = false;
    timer_->stop();
}
