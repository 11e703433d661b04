#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QObject>

#include <functional>

// Runs queued tasks one at a time on the global thread pool. enqueueTask and
// runNextTask belong to the runner's thread; only the tasks run elsewhere.
class SerialTaskRunner : public QObject {
    Q_OBJECT
public:
    SerialTaskRunner();

    void enqueueTask(const std::function<void()>& task);

public slots:
    void runNextTask();

private:
    QList<std::function<void()>> pending_;
    QFutureWatcher<void> watcher_;
};
