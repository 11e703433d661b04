// The UART package upgrade's state machine against a recording link, on given times.
#include "UartUpgradeFsm.h"
#include "VnTestSupport.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every send as a short text: "1 t", "2 n size name", "d len", "3 t n md5", "4 t", "5".
struct RecordingLink : UartUpgradeLink {
    // Texts stand in call order. A refused data frame leaves no entry, because sendBatchData
    // returns before it reaches rec.
    QStringList sent;
    // With -1 no frame fails. With 0 the first frame and all after it fail, since the counter only
    // rises: 0 >= 0, then 1 >= 0.
    int failDataAfter = -1;  // the n-th data frame (from 0) fails
    int dataFrames = 0;
    int sendCmdStartUpgradeTarget(quint8 t) override { return rec(QStringLiteral("1 %1").arg(t)); }
    int sendCmdStartUpgradePartition(quint8 n, QString name, quint32 size) override
    {
        return rec(QStringLiteral("2 %1 %2 %3").arg(n).arg(size).arg(name));
    }
    int sendCmdEndUpgradePartition(quint8 t, quint8 n, QByteArray md5) override
    {
        return rec(QStringLiteral("3 %1 %2 %3").arg(t).arg(n).arg(QString::fromUtf8(md5)));
    }
    int sendCmdEndUpgradeTarget(quint8 t) override { return rec(QStringLiteral("4 %1").arg(t)); }
    int sendCmdEndUpgradeDevice() override { return rec(QStringLiteral("5")); }
    int sendBatchData(const QByteArray& data) override
    {
        // The left test comes first, so dataFrames counts only while failDataAfter is set.
        if (failDataAfter >= 0 && dataFrames++ >= failDataAfter)
            return -1;
        return rec(QStringLiteral("d %1").arg(data.size()));
    }
    int rec(const QString& s)
    {
        sent << s;
        // Callers tell a sent frame from a refused one by this positive result against the -1 of
        // sendBatchData.
        return 11;
    }
};

// The callbacks of fsm capture this, so a Fixture has to stay where it was built. Members are
// initialised in declaration order: link and the three records must stand above fsm, which takes
// the link and writes to the records.
struct Fixture {
    std::shared_ptr<RecordingLink> link = std::make_shared<RecordingLink>();
    QList<UartUpgSta> states;
    QList<QPair<quint32, quint32>> sendProgress;
    int versionAsks = 0;
    UartUpgradeFsm fsm{link, [this](UartUpgCmd) { ++versionAsks; },
                       [this](quint8, quint8, UartUpgSta, UartUpgSta to) { states << to; },
                       [this](UartUpgPhase phase, quint8, bool, quint32 total, quint32 done) {
                           // The callback reports other phases too. Only SendData goes into the
                           // list, so its last entry is the final byte count of the file data, as
                           // total and then done.
                           if (phase == UartUpgPhase::SendData)
                               sendProgress << qMakePair(total, done);
                       }};
    QTemporaryDir dir;

    // Writes size copies of fill to disk and describes them with matching size and lower-case hex
    // MD5. A size of 0 gives an existing but empty file. Tests that need a mismatch change the
    // disk afterwards, not this description.
    UpgPartitionInfo file(const QString& name, int size, char fill = 'x')
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QByteArray data(size, fill);
        f.write(data);
        f.close();
        UpgPartitionInfo p;
        p.filePath = path;
        p.fileName = name;
        p.md5 = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
        p.fileSize = quint32(size);
        return p;
    }
    // Acknowledges every data frame until the state leaves SendFile.
    void streamAll(quint64 now)
    {
        // One acknowledgement brings either the next chunk or the end of the partition. A
        // 2049-byte file takes two rounds: the first sends the last byte, the second leaves
        // SendFile. In another state the loop does nothing.
        while (fsm.state() == UartUpgSta::SendFile)
            fsm.onAckStreamDataRecv(true, now);
    }
};

QString md5Of(int size, char fill)
{
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray(size, fill), QCryptographicHash::Md5).toHex());
}

}  // namespace

// Walks one target from the device start to Success. The acknowledgements are the only drive: each
// one makes the machine send its next command.
TEST(UartUpgradeFsm, OneTargetThreePartitionsInOrder)
{
    Fixture f;
    // The outer list runs parallel to the target ids, so all three files belong to target 7.
    ASSERT_TRUE(f.fsm.configPartitionInfos({7}, {{f.file("a", 10, 'a'), f.file("b", 2049, 'b'), f.file("c", 1, 'c')}}));
    f.fsm.afterCmdStartUpgradeDevice(1);
    f.fsm.onAckStartUpgradeDevice(true, 2);
    f.fsm.onAckStartUpgradeTarget(true, 3);
    // Acknowledging the end of a partition opens the next one, or ends the target after the third.
    // That is why no target acknowledgement stands inside the loop.
    for (int i = 0; i < 3; ++i) {
        f.fsm.onAckStartUpgradePartition(true, 4);
        f.streamAll(4);
        ASSERT_EQ(f.fsm.state(), UartUpgSta::EndPartition);
        f.fsm.onAckEndUpgradePartition(true, 5);
    }
    ASSERT_EQ(f.fsm.state(), UartUpgSta::EndTarget);
    f.fsm.onAckEndUpgradeTarget(true, 6);
    f.fsm.onAckEndUpgradeDevice(true, 7);
    EXPECT_EQ(f.fsm.state(), UartUpgSta::Success);
    // Partition numbers count from 1 within the target, while the target keeps its own id 7.
    // Partition b splits as 2049 = 2048 + 1, and its MD5 covers the whole file, not the last
    // chunk.
    const QStringList expected{"1 7",
                               "2 1 10 a",
                               "d 10",
                               "3 7 1 " + md5Of(10, 'a'),
                               "2 2 2049 b",
                               "d 2048",
                               "d 1",
                               "3 7 2 " + md5Of(2049, 'b'),
                               "2 3 1 c",
                               "d 1",
                               "3 7 3 " + md5Of(1, 'c'),
                               "4 7",
                               "5"};
    EXPECT_EQ(f.link->sent, expected);
    // Progress runs over the whole package and not per partition: 10 + 2049 + 1 = 2060 bytes.
    EXPECT_EQ(f.sendProgress.last(), qMakePair(quint32(2060), quint32(2060)));
}

// Chunks hold up to 2048 bytes, so 5000 = 2048 + 2048 + 904. The acknowledgement of the partition
// start already sends the first chunk, which is why two stream acknowledgements are enough for
// three chunks.
TEST(UartUpgradeFsm, FiveThousandBytesGoAsThreeChunks)
{
    Fixture f;
    ASSERT_TRUE(f.fsm.configPartitionInfos({1}, {{f.file("p", 5000)}}));
    f.fsm.afterCmdStartUpgradeDevice(1);
    f.fsm.onAckStartUpgradeDevice(true, 1);
    f.fsm.onAckStartUpgradeTarget(true, 1);
    f.fsm.onAckStartUpgradePartition(true, 1);
    f.fsm.onAckStreamDataRecv(true, 2);
    f.fsm.onAckStreamDataRecv(true, 3);
    // mid(2) skips the target start "1 1" and the partition start "2 1 5000 p".
    EXPECT_EQ(f.link->sent.mid(2), QStringList({"d 2048", "d 2048", "d 904"}));
    // Having sent the last chunk is not the end: the state stays SendFile until that chunk is
    // acknowledged too, and only then does the end of the partition go out.
    EXPECT_EQ(f.fsm.state(), UartUpgSta::SendFile);
    f.fsm.onAckStreamDataRecv(true, 4);
    EXPECT_TRUE(f.link->sent.last().startsWith("3 1 1 "));
    EXPECT_EQ(f.fsm.state(), UartUpgSta::EndPartition);
}

// Each case drives the machine into Fail by another way, and the log text tells the ways apart,
// since the state alone would not show which check stopped the run.
TEST(UartUpgradeFsm, RefusalsAndFilesEndInFail)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> run;
        const char* log;
    };
    const QList<Case> cases{
        {"no target, no version step",
         [](Fixture& f) {
             f.fsm.configPartitionInfos({}, {});
             f.fsm.afterCmdStartUpgradeDevice(1);
             f.fsm.onAckStartUpgradeDevice(true, 2);
         },
         "no needTargetList_ and needUpdateVer_ is false"},
        {"device refuses start",
         [](Fixture& f) {
             f.fsm.configPartitionInfos({1}, {{f.file("p", 3)}});
             f.fsm.afterCmdStartUpgradeDevice(1);
             f.fsm.onAckStartUpgradeDevice(false, 2);
         },
         "onAckStartUpgradeDevice error"},
        {"empty file",
         [](Fixture& f) {
             f.fsm.configPartitionInfos({1}, {{f.file("p", 0)}});
             f.fsm.afterCmdStartUpgradeDevice(1);
             f.fsm.onAckStartUpgradeDevice(true, 2);
             f.fsm.onAckStartUpgradeTarget(true, 3);
             f.fsm.onAckStartUpgradePartition(true, 3);
         },
         "文件为空:"},
        {"missing file",
         [](Fixture& f) {
             UpgPartitionInfo p = f.file("p", 3);
             // Removed only after file() has filled in path, size and MD5, so the description
             // still looks complete while the disk has nothing to read.
             QFile::remove(p.filePath);
             f.fsm.configPartitionInfos({1}, {{p}});
             f.fsm.afterCmdStartUpgradeDevice(1);
             f.fsm.onAckStartUpgradeDevice(true, 2);
             f.fsm.onAckStartUpgradeTarget(true, 3);
             f.fsm.onAckStartUpgradePartition(true, 3);
         },
         "file not exists:"},
        {"first chunk not sent",
         [](Fixture& f) {
             // Zero makes the very first chunk fail. That chunk goes out on the acknowledgement of
             // the partition start, so the run has to get that far.
             f.link->failDataAfter = 0;
             f.fsm.configPartitionInfos({1}, {{f.file("p", 3)}});
             f.fsm.afterCmdStartUpgradeDevice(1);
             f.fsm.onAckStartUpgradeDevice(true, 2);
             f.fsm.onAckStartUpgradeTarget(true, 3);
             f.fsm.onAckStartUpgradePartition(true, 3);
         },
         "发送失败 control:"},
        {"negative notification",
         [](Fixture& f) {
             // Without this flag an empty target list ends in Fail on the start acknowledgement,
             // as in the first case, and the notification would not be what stops the run.
             f.fsm.setNeedUpdateVer(true);
             f.fsm.configPartitionInfos({}, {});
             f.fsm.afterCmdStartUpgradeDevice(1);
             f.fsm.onAckStartUpgradeDevice(true, 2);
             f.fsm.onAckUpdateDeviceVer(true, 3);
             f.fsm.onNotifyUpgradeStaChg(1, false, 4);
         },
         "onNotifyUpgradeStaChg control:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands before the Fixture and the run, so that messages written during both are caught.
        vn::test::LogCapture log;
        Fixture f;
        c.run(f);
        EXPECT_EQ(f.fsm.state(), UartUpgSta::Fail);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.log)));
        // A final state is never left and sends nothing more.
        const QStringList before = f.link->sent;
        // Neither a late acknowledgement nor a clock far beyond the 360000 ms limit may move the
        // state. A timer that ignored final states would turn Fail into Timeout here.
        f.fsm.onAckEndUpgradeDevice(true, 10);
        f.fsm.onTimerSupply(10'000'000);
        EXPECT_EQ(f.fsm.state(), UartUpgSta::Fail);
        EXPECT_EQ(f.link->sent, before);
    }
}

// One target with an empty list refuses the whole configuration, even though target 1 has a file.
// The second call has one target but no partition list at all, so the counts differ.
TEST(UartUpgradeFsm, TargetWithoutPartitionsIsRefused)
{
    Fixture f;
    EXPECT_FALSE(f.fsm.configPartitionInfos({1, 2}, {{f.file("p", 3)}, {}}));
    EXPECT_FALSE(f.fsm.configPartitionInfos({1}, {}));
}

// The machine is still waiting for the device's answer to the start. The early stream
// acknowledgement is logged and dropped, and no chunk is sent for it.
TEST(UartUpgradeFsm, StreamAckOutsideSendFileChangesNothing)
{
    vn::test::LogCapture log;
    Fixture f;
    f.fsm.configPartitionInfos({1}, {{f.file("p", 3)}});
    f.fsm.afterCmdStartUpgradeDevice(1);
    f.fsm.onAckStreamDataRecv(true, 2);
    EXPECT_EQ(f.fsm.state(), UartUpgSta::StartDevice);
    EXPECT_TRUE(log.contains("onAckStreamDataRecv Not From"));
    // The device start itself is not among the link's sends: afterCmdStartUpgradeDevice only tells
    // the machine the time of it, so the list is still empty here.
    EXPECT_TRUE(f.link->sent.isEmpty());
}

TEST(UartUpgradeFsm, TimeoutsNeedMoreThanTheLimit)
{
    // Start-target waits 20000 ms; equal is not enough.
    {
        // Each half has its own Fixture, because Timeout is final and the machine could not go on
        // to the streaming case.
        Fixture f;
        f.fsm.configPartitionInfos({1}, {{f.file("p", 5000)}});
        f.fsm.afterCmdStartUpgradeDevice(1000);
        f.fsm.onAckStartUpgradeDevice(true, 1000);
        // The wait began at 1000, so 21000 is exactly 20000 ms later and still in time; 21001 is
        // one over.
        f.fsm.onTimerSupply(21000);
        EXPECT_EQ(f.fsm.state(), UartUpgSta::StartTarget);
        f.fsm.onTimerSupply(21001);
        EXPECT_EQ(f.fsm.state(), UartUpgSta::Timeout);
    }
    // Streaming may pause 360000 ms between two acknowledgements.
    {
        Fixture f;
        f.fsm.configPartitionInfos({1}, {{f.file("p", 5000)}});
        f.fsm.afterCmdStartUpgradeDevice(1000);
        f.fsm.onAckStartUpgradeDevice(true, 1000);
        f.fsm.onAckStartUpgradeTarget(true, 1000);
        f.fsm.onAckStartUpgradePartition(true, 1000);
        // This acknowledgement restarts the wait at 5000, so 365000 is exactly 360000 ms later.
        // Counted from the partition start at 1000 it would be 364000 ms and already too late.
        f.fsm.onAckStreamDataRecv(true, 5000);
        f.fsm.onTimerSupply(365000);
        EXPECT_EQ(f.fsm.state(), UartUpgSta::SendFile);
        f.fsm.onTimerSupply(365001);
        EXPECT_EQ(f.fsm.state(), UartUpgSta::Timeout);
    }
}

// A timeout of the version step is logged but does not end the run, unlike the one in StartTarget:
// the machine goes on to end the device.
TEST(UartUpgradeFsm, VersionStepTimeoutGoesOnAndNotificationsKeepEndDeviceAlive)
{
    vn::test::LogCapture log;
    Fixture f;
    f.fsm.setNeedUpdateVer(true);
    f.fsm.configPartitionInfos({}, {});
    f.fsm.afterCmdStartUpgradeDevice(1000);
    f.fsm.onAckStartUpgradeDevice(true, 1000);
    EXPECT_EQ(f.fsm.state(), UartUpgSta::UpdateVersion);
    EXPECT_EQ(f.versionAsks, 1);
    // 20001 ms after the start at 1000, one more than the step may take. The end-device wait
    // begins at this moment.
    f.fsm.onTimerSupply(21001);
    EXPECT_TRUE(log.contains("Timeout, sta:"));
    EXPECT_EQ(f.fsm.state(), UartUpgSta::EndDevice);
    EXPECT_EQ(f.link->sent, QStringList({"5"}));
    // The end-device wait counts from the last notification.
    f.fsm.onNotifyUpgradeStaChg(1, true, 300000);
    // 360001 ms after EndDevice was entered, which would be too late without the notification.
    // Since that one came at 300000, only 81002 ms have passed.
    f.fsm.onTimerSupply(21001 + 360001);
    EXPECT_EQ(f.fsm.state(), UartUpgSta::EndDevice);
    // Now 360001 ms since the notification, so the renewed wait runs out as well.
    f.fsm.onTimerSupply(300000 + 360001);
    EXPECT_EQ(f.fsm.state(), UartUpgSta::Timeout);
}

// The converter changes only the name told to the device. The file on disk is still img.bin, and
// "d 4" shows that its four bytes were read through filePath.
TEST(UartUpgradeFsm, ConvertedNameIsAnnouncedFileReadFromPath)
{
    Fixture f;
    f.fsm.setFileNameConvertFunc([](const QString& n) { return n.toUpper(); });
    f.fsm.configPartitionInfos({1}, {{f.file("img.bin", 4)}});
    f.fsm.afterCmdStartUpgradeDevice(1);
    f.fsm.onAckStartUpgradeDevice(true, 1);
    f.fsm.onAckStartUpgradeTarget(true, 1);
    f.fsm.onAckStartUpgradePartition(true, 1);
    // mid(1) skips the target start "1 1".
    EXPECT_EQ(f.link->sent.mid(1), QStringList({"2 1 4 IMG.BIN", "d 4"}));
}
