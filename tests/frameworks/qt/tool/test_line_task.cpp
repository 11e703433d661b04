#include "LineTaskObjet.h"
#include "SerialTaskRunner.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class NetQueueProbe : public LineTaskObjet {
    Q_OBJECT
public:
    using LineTaskObjet::LineTaskObjet;
};

}  // namespace

TEST(LineTaskObjet, TasksFromThreadsRunInOrderOnOwnerThreadOnePerPass)
{
    NetQueueProbe q;
    QList<int> order;
    QList<Qt::HANDLE> threads;
    for (int i = 0; i < 3; ++i) {
        // Each enqueue is made from its own thread, one after another.
        std::thread t([&q, &order, &threads, i] {
            q.enqueueTask([&order, &threads, i] {
                order << i;
                threads << QThread::currentThreadId();
            });
        });
        t.join();
    }
    EXPECT_TRUE(order.isEmpty()) << "enqueueTask never runs a task itself";
    ASSERT_TRUE(vn::test::waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (QList<int>{0, 1, 2}));
    for (auto id : threads)
        EXPECT_EQ(id, QThread::currentThreadId());
}

TEST(LineTaskObjet, ReentrantTaskGoesToTheEndAndEmptyTaskIsSkipped)
{
    NetQueueProbe q;
    QStringList order;
    q.enqueueTask([&] {
        order << "a";
        q.enqueueTask([&] { order << "inner"; });
    });
    q.enqueueTask(std::function<void()>());
    q.enqueueTask([&] { order << "b"; });
    q.enqueueTask([&] { order << "c"; });
    ASSERT_TRUE(vn::test::waitUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (QStringList{"a", "b", "c", "inner"}));
}

TEST(LineTaskObjet, SlowTaskWarningAtTwoHundredMs)
{
    vn::ManualClock clock;
    LineTaskObjet::setClockForTest(clock);
    vn::test::LogCapture log;
    NetQueueProbe q;
    int done = 0;
    q.enqueueTask([&] {
        clock.advance(199);
        ++done;
    });
    q.enqueueTask([&] {
        clock.advance(250);
        ++done;
    });
    ASSERT_TRUE(vn::test::waitUntil([&] { return done == 2; }));
    QCoreApplication::processEvents();
    LineTaskObjet::setClockForTest(vn::Clock());
    const auto lines = log.lines();
    QStringList warnings;
    for (const auto& l : lines)
        if (l.type == QtWarningMsg && l.message.contains("[耗时]"))
            warnings << l.message;
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "[耗时] LineTaskObjet::processTasks |  NetQueueProbe  单个任务 =>  250 ms");
}

TEST(LineTaskObjet, DestructionDropsQueuedTasks)
{
    vn::test::LogCapture log;
    int ran = 0;
    {
        NetQueueProbe q;
        for (int i = 0; i < 5; ++i)
            q.enqueueTask([&] { ++ran; });
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(log.count("~LineTaskObjet end"), 1);
}

TEST(SerialTaskRunner, OneAtATimeInOrderWithGapAndLogs)
{
    vn::test::LogCapture log;
    SerialTaskRunner r;
    std::atomic_int running{0};
    std::atomic_int maxRunning{0};
    QMutex m;
    QList<int> order;
    QList<Qt::HANDLE> threads;
    for (int i = 0; i < 3; ++i) {
        r.enqueueTask([&, i] {
            int now = ++running;
            maxRunning = std::max(maxRunning.load(), now);
            QThread::msleep(20);
            {
                QMutexLocker l(&m);
                order << i;
                threads << QThread::currentThreadId();
            }
            --running;
        });
        if (i == 0) {
            EXPECT_EQ(log.count("开始执行任务"), 1) << "an idle runner starts the first task at once";
        }
    }
    EXPECT_EQ(log.count("开始执行任务"), 1) << "enqueue while busy only appends";
    ASSERT_TRUE(log.waitFor("所有任务完成", 5000));
    // Read under the tasks' lock: the runner's own hand-over goes through Qt's event queue.
    QList<int> ran;
    QList<Qt::HANDLE> ranOn;
    {
        QMutexLocker l(&m);
        ran = order;
        ranOn = threads;
    }
    EXPECT_EQ(ran, (QList<int>{0, 1, 2}));
    EXPECT_EQ(maxRunning.load(), 1);
    EXPECT_EQ(log.count("开始执行任务"), 3);
    EXPECT_EQ(log.count("所有任务完成"), 1);
    for (auto id : ranOn)
        EXPECT_NE(id, QThread::currentThreadId());
}

TEST(SerialTaskRunner, DestroyWhileRunningDropsTheRest)
{
    std::atomic_bool release{false};
    std::atomic_bool firstDone{false};
    std::atomic_int laterRan{0};
    {
        SerialTaskRunner r;
        r.enqueueTask([&] {
            while (!release.load())
                QThread::msleep(1);
            firstDone = true;
        });
        r.enqueueTask([&] { ++laterRan; });
        r.enqueueTask([&] { ++laterRan; });
    }
    release = true;
    ASSERT_TRUE(vn::test::waitUntil([&] { return firstDone.load(); }));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(laterRan.load(), 0);
}

#include "test_line_task.moc"
