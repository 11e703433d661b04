#include "VnClock.h"

#include "VnClockTimer.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace vn {

namespace {

class WallSource final : public ClockSource {
public:
    qint64 nowMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

const WallSource kWall;

}  // namespace

qint64 Clock::steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Clock Clock::wall() noexcept
{
    return Clock(&kWall);
}

ManualClock::~ManualClock()
{
    std::lock_guard lock(mutex_);
    for (Entry& e : entries_)
        e.timer->manual_ = nullptr;
    entries_.clear();
}

void ManualClock::attach(ClockTimer* timer)
{
    std::lock_guard lock(mutex_);
    entries_.push_back({timer, -1, 0});
}

void ManualClock::detach(ClockTimer* timer)
{
    std::unique_lock lock(mutex_);
    const auto self = std::this_thread::get_id();
    firingDone_.wait(lock, [&] {
        return std::none_of(firing_.begin(), firing_.end(),
                            [&](const Firing& f) { return f.timer == timer && f.thread != self; });
    });
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [timer](const Entry& e) { return e.timer == timer; }),
        entries_.end());
}

void ManualClock::arm(ClockTimer* timer, qint64 dueMs)
{
    std::lock_guard lock(mutex_);
    for (Entry& e : entries_) {
        if (e.timer == timer) {
            e.dueMs = dueMs;
            e.order = nextOrder_++;
        }
    }
}

void ManualClock::disarm(ClockTimer* timer)
{
    std::lock_guard lock(mutex_);
    for (Entry& e : entries_)
        if (e.timer == timer)
            e.dueMs = -1;
}

int ManualClock::pendingTimers() const
{
    std::lock_guard lock(mutex_);
    return int(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dueMs >= 0; }));
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = now_.load() + std::max<qint64>(ms, 0);
    for (;;) {
        ClockTimer* fire = nullptr;
        {
            std::lock_guard lock(mutex_);
            Entry* next = nullptr;
            for (Entry& e : entries_) {
                if (e.dueMs < 0 || e.dueMs > target)
                    continue;
                if (!next || e.dueMs < next->dueMs || (e.dueMs == next->dueMs && e.order < next->order))
                    next = &e;
            }
            if (!next)
                break;
            now_.store(std::max(now_.load(), next->dueMs));
            fire = next->timer;
            if (fire->singleShot_) {
                next->dueMs = -1;
            } else {
                next->dueMs += std::max(fire->intervalMs_, 1);
                next->order = nextOrder_++;
            }
            firing_.push_back({fire, std::this_thread::get_id()});
        }
        emit fire->timeout();
        {
            std::lock_guard lock(mutex_);
            const auto self = std::this_thread::get_id();
            const auto it = std::find_if(firing_.begin(), firing_.end(),
                                         [&](const Firing& f) { return f.timer == fire && f.thread == self; });
            if (it != firing_.end())
                firing_.erase(it);
        }
        firingDone_.notify_all();
    }
    now_.store(std::max(now_.load(), target));
}

ClockTimer::ClockTimer(Clock clock, QObject* parent) : QObject(parent), clock_(clock), manual_(clock.manual())
{
    if (manual_) {
        manual_->attach(this);
    } else {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &ClockTimer::timeout);
    }
}

ClockTimer::~ClockTimer()
{
    if (manual_)
        manual_->detach(this);
}

void ClockTimer::setSingleShot(bool singleShot)
{
    singleShot_ = singleShot;
    if (timer_)
        timer_->setSingleShot(singleShot);
}

void ClockTimer::start(int ms)
{
    intervalMs_ = ms;
    if (timer_)
        timer_->start(ms);
    else if (manual_)
        manual_->arm(this, manual_->nowMs() + std::max(ms, 0));
}

void ClockTimer::stop()
{
    if (timer_)
        timer_->stop();
    else if (manual_)
        manual_->disarm(this);
}

bool ClockTimer::isActive() const
{
    if (timer_)
        return timer_->isActive();
    if (!manual_)
        return false;
    std::lock_guard lock(manual_->mutex_);
    for (const auto& e : manual_->entries_)
        if (e.timer == this)
            return e.dueMs >= 0;
    return false;
}

}  // namespace vn
