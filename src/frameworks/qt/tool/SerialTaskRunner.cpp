#include "SerialTaskRunner.h"

#include <QDebug>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

SerialTaskRunner::SerialTaskRunner()
{
    connect(&watcher_, &QFutureWatcher<void>::finished, this, &SerialTaskRunner::runNextTask);
}

void SerialTaskRunner::enqueueTask(const std::function<void()>& task)
{
    pending_.append(task);
    if (!watcher_.future().isRunning())
        runNextTask();
}

void SerialTaskRunner::runNextTask()
{
    // A finish notification that arrives after enqueueTask already started the next
    // task must not start another one.
    if (watcher_.future().isRunning())
        return;
    if (pending_.isEmpty()) {
        qDebug() << "所有任务完成";
        return;
    }
    std::function<void()> task = pending_.takeFirst();
    qDebug() << "开始执行任务";
    watcher_.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), std::move(task)));
}
