#include "LineTaskObjet.h"

#include "VnTsanUnrecorded.h"

#include <QDebug>

namespace {

std::atomic<vn::Clock> g_clock{vn::Clock()};

// The tasks themselves are handed over under mutex_; the post only wakes the owner's
// loop, and its bookkeeping (the call event, the thread's posted-event list) is Qt's.
void postProcessTasks(LineTaskObjet* self)
{
    vn::tsanUnrecorded([self] { QMetaObject::invokeMethod(self, "processTasks", Qt::QueuedConnection); });
}

}  // namespace

LineTaskObjet::LineTaskObjet(QObject* parent) : QObject(parent) {}

LineTaskObjet::~LineTaskObjet()
{
    accepting_.exchange(false);
    vn::LockGuard lock(mutex_);
    tasks_.clear();
    qDebug() << "~LineTaskObjet end";
}

void LineTaskObjet::setClockForTest(vn::Clock clock)
{
    g_clock.store(clock);
}

void LineTaskObjet::enqueueTask(std::function<void()> task)
{
    {
        vn::LockGuard lock(mutex_);
        if (!accepting_.load())
            return;
        tasks_.append(std::move(task));
    }
    postProcessTasks(this);
}

void LineTaskObjet::processTasks()
{
    std::function<void()> task;
    {
        vn::LockGuard lock(mutex_);
        if (!accepting_.load() || tasks_.isEmpty())
            return;
        task = tasks_.takeFirst();
    }
    const vn::Clock clock = g_clock.load();
    const qint64 start = clock.nowMs();
    if (task)
        task();
    const qint64 elapsed = clock.nowMs() - start;
    if (elapsed >= 200) {
        qWarning().noquote() << "[耗时] LineTaskObjet::processTasks | " << metaObject()->className()
                             << " 单个任务 => " << elapsed << "ms";
    }
    qsizetype left = 0;
    {
        vn::LockGuard lock(mutex_);
        if (!accepting_.load())
            return;
        left = tasks_.size();
    }
    if (left != 0)
        postProcessTasks(this);
}
