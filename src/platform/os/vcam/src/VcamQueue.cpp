/*
 * Runs work items and timers one at a time against a clock that is passed in. Work enters through
 * async() and makeTimer(); takeOne() picks the next piece under the mutex, and it then runs with
 * the mutex released, so it may add more work itself. A thread either stays in loop() until
 * quit(), or a caller pumps what is due with runDue(). runner_ holds the id of the thread now
 * executing the queue, and isCurrent() and drain() depend on it.
 */
#include "VcamQueue.h"

#include <cassert>
#include <time.h>

namespace vn::vcam {

// The monotonic clock does not jump when the wall clock is set. 2 s and 5 ns give 2'000'000'005.
uint64_t hostTimeNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1'000'000'000ull + uint64_t(ts.tv_nsec);
}

namespace {

HostClock* makeClock()
{
    return new HostClock();
}

// constinit fixes the initial value at compile time, so this object does not depend on the order
// of static constructors.
constinit vn::Installed<HostClock> g_installed{"HostClock", &makeClock};

}  // namespace

HostClock& HostClock::instance()
{
    HostClock* clock = g_installed.get();
    assert(clock);
    return *clock;
}

vn::Installed<HostClock>& HostClock::installed()
{
    return g_installed;
}

void Timer::cancel()
{
    cancelled_.store(true);
}
bool Timer::cancelled() const
{
    return cancelled_.load();
}

SerialQueue::SerialQueue(std::string label, Mode mode, const Clock& clock)
    : label_(std::move(label)), mode_(mode), clock_(clock)
{
    // Started in the body, when the members are already initialised, because loop() uses them at
    // once.
    if (mode_ == Mode::OwnThread)
        thread_ = std::thread([this] { loop(); });
}

SerialQueue::~SerialQueue()
{
    // Without the stop request the join would never end. The item being run finishes; items still
    // queued are destroyed unrun.
    quit();
    if (thread_.joinable())
        thread_.join();
}

void SerialQueue::async(std::function<void()> work)
{
    {
        LockGuard<Mutex> lock(mutex_);
        items_.push_back(std::move(work));
    }
    cv_.notify_all();
}

std::shared_ptr<Timer> SerialQueue::makeTimer(uint64_t firstDelayNs, uint64_t intervalNs, std::function<void()> handler)
{
    // An interval of 0 becomes 1 because takeOne() divides by it.
    std::shared_ptr<Timer> timer(
        new Timer(clock_.nowNs() + firstDelayNs, intervalNs ? intervalNs : 1, std::move(handler)));
    {
        LockGuard<Mutex> lock(mutex_);
        // The queue keeps only a weak reference, so a timer ends when the caller lets go of the
        // returned pointer.
        timers_.push_back(timer);
    }
    cv_.notify_all();
    return timer;
}

// The caller must hold mutex_. Queued items go before timers. nextDue is written only when there
// is nothing to run, and UINT64_MAX then means that no live timer exists.
bool SerialQueue::takeOne(std::function<void()>& work, uint64_t now, uint64_t* nextDue)
{
    if (!items_.empty()) {
        work = std::move(items_.front());
        items_.pop_front();
        return true;
    }
    uint64_t due = UINT64_MAX;
    for (auto it = timers_.begin(); it != timers_.end();) {
        std::shared_ptr<Timer> t = it->lock();
        if (!t || t->cancelled()) {
            it = timers_.erase(it);
            continue;
        }
        // Missed slots collapse into one call. With next_ 100, interval_ 30 and now 170, missed is
        // 2 and next_ becomes 190.
        if (t->next_ <= now) {
            // Next slot strictly after now.
            const uint64_t missed = (now - t->next_) / t->interval_;
            t->next_ += (missed + 1) * t->interval_;
            std::weak_ptr<Timer> weak = t;
            // Checked again when it runs, since the timer may be cancelled or released after it
            // was picked. The locked pointer keeps it alive during the handler.
            work = [weak] {
                if (auto timer = weak.lock(); timer && !timer->cancelled())
                    timer->handler_();
            };
            // Keep timers fair: move the fired one to the back.
            auto keep = *it;
            timers_.erase(it);
            timers_.push_back(keep);
            return true;
        }
        due = std::min(due, t->next_);
        ++it;
    }
    if (nextDue)
        *nextDue = due;
    return false;
}

size_t SerialQueue::runDue()
{
    // The former runner is put back at the end, so a nested call from a work item leaves
    // isCurrent() right for the outer one.
    const std::thread::id previous = runner_.exchange(std::this_thread::get_id());
    size_t count = 0;
    for (;;) {
        std::function<void()> work;
        {
            LockGuard<Mutex> lock(mutex_);
            // The clock is read on each turn, so a timer that falls due while work runs is still
            // included.
            if (!takeOne(work, clock_.nowNs(), nullptr))
                break;
        }
        work();
        ++count;
    }
    runner_.store(previous);
    return count;
}

void SerialQueue::loop()
{
    runner_.store(std::this_thread::get_id());
    for (;;) {
        std::function<void()> work;
        {
            UniqueLock lock(mutex_);
            for (;;) {
                // Checked before taking work, so a stop request wins over items still waiting.
                if (quit_)
                    return;
                uint64_t due = UINT64_MAX;
                const uint64_t now = clock_.nowNs();
                if (takeOne(work, now, &due))
                    break;
                // takeOne() has fired whatever was due by now, so due - now cannot wrap below
                // zero. An early wake-up just goes round the loop again.
                if (due == UINT64_MAX)
                    cv_.wait(lock.native());
                else
                    cv_.wait_for(lock.native(), std::chrono::nanoseconds(due - now));
            }
        }
        work();
    }
}

void SerialQueue::run()
{
    // A quit() that came first still counts: a stop request never gets lost.
    loop();
    // With the runner cleared, drain() on a Driven queue pumps the work itself again.
    runner_.store(std::thread::id{});
}

void SerialQueue::quit()
{
    {
        LockGuard<Mutex> lock(mutex_);
        quit_ = true;
    }
    cv_.notify_all();
}

// Returns once the items queued before the call have run. If another thread runs the queue, a
// marker item goes to the back and the caller waits for it, so work on the queue must not call
// this while the queue is in loop().
void SerialQueue::drain()
{
    if (mode_ == Mode::Driven && runner_.load() == std::thread::id{}) {
        runDue();
        return;
    }
    // A mutex and a flag rather than a promise: the thread checker follows these.
    struct Done {
        Mutex mutex;
        std::condition_variable cv;
        bool done VN_GUARDED_BY(mutex) = false;
    };
    // Shared, because the waiter may see the flag and return before the marker item reaches
    // notify_all().
    auto d = std::make_shared<Done>();
    async([d] {
        {
            LockGuard<Mutex> lock(d->mutex);
            d->done = true;
        }
        d->cv.notify_all();
    });
    UniqueLock lock(d->mutex);
    while (!d->done)
        d->cv.wait(lock.native());
}

bool SerialQueue::isCurrent() const
{
    return runner_.load() == std::this_thread::get_id();
}

}  // namespace vn::vcam
