#include "LineTaskObjet.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>

namespace {

qint64 steadyMs()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}

std::atomic<LineTaskObjet::ClockFn> g_clock{&steadyMs};

}  // namespace

LineTaskObjet::LineTaskObjet(QObject* parent) : QObject(parent) {}

LineTaskObjet::~LineTaskObjet()
{
    accepting_.exchange(false);
    QMutexLocker lock(&mutex_);
    tasks_.clear();
    qDebug() << "~LineTaskObjet end";
}

void LineTaskObjet::setClockForTest(ClockFn clock)
{
    g_clock.store(clock ? clock : &steadyMs);
}

void LineTaskObjet::enqueueTask(std::function<void()> task)
{
    {
        QMutexLocker lock(&mutex_);
        if (!accepting_.load())
            return;
        tasks_.append(std::move(task));
    }
    QMetaObject::invokeMethod(this, "processTasks", Qt::QueuedConnection);
}

void LineTaskObjet::processTasks()
{
    std::function<void()> task;
    {
        QMutexLocker lock(&mutex_);
        if (!accepting_.load() || tasks_.isEmpty())
            return;
        task = tasks_.takeFirst();
    }
    const ClockFn clock = g_clock.load();
    const qint64 start = clock();
    if (task)
        task();
    const qint64 elapsed = clock() - start;
    if (elapsed >= 200) {
        qWarning().noquote() << "[耗时] LineTaskObjet::processTasks | " << metaObject()->className()
                             << " 单个任务 => " << elapsed << "ms";
    }
    qsizetype left = 0;
    {
        QMutexLocker lock(&mutex_);
        if (!accepting_.load())
            return;
        left = tasks_.size();
    }
    if (left != 0)
        QMetaObject::invokeMethod(this, "processTasks", Qt::QueuedConnection);
}
