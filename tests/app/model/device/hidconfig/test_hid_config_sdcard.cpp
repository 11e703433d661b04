// SD card over HID against the simulated camera: what each operation sends (as the
// camera's own decoder reads it, Python's struct as the oracle of the payloads), what the
// replies store in the registry and which reads follow them.

#include "HidConfigRig.h"
#include "VnChildProcess.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

// Exercises the SD card commands of HidConfigManage in both directions. Calls on hid are checked
// through the request list the simulated camera keeps; replies, whether the camera's own or bytes
// injected by a test, are checked through the device record, signals and log. SetUp plugs the
// camera and then creates the manager, and the tests work on that pair. Where the camera answers
// by itself the result is awaited with waitUntil, while injected replies are checked at once.
// State set on the camera must be in place before the request that reads it.
constexpr quint16 kModel = 0x00C7;
// A head is shared by a request and its reply, so kInfo serves both to count capacity reads and to
// build an injected capacity reply.
const Bytes kInfo{9, 10, 0, 0}, kFormat{9, 10, 0, 1}, kSetParam{9, 10, 0, 2}, kGetParam{9, 10, 0, 3},
    kSetSta{9, 10, 0, 4}, kGetSta{9, 10, 0, 5}, kError{9, 10, 0, 6}, kTime{9, 10, 0, 7}, kSetSeg{9, 10, 0, 8},
    kGetSeg{9, 10, 0, 9}, kFormats{9, 10, 0, 10};

// Bytes of Python's struct.pack(fmt, *args).
Bytes pythonPack(const QString& format, const QString& args)
{
    vn::test::ChildProcess py;
    // Both strings are pasted into Python source, so an argument may be an expression such as
    // 70000 & 0xFFFF. The result travels as hex text because trimmed() below would strip raw bytes
    // that happen to be white space, such as 0x20.
    const QString code =
        QStringLiteral("import struct,sys; sys.stdout.write(struct.pack('%1', %2).hex())").arg(format, args);
    // An empty result stands for failure. The same comes out when struct.pack raises an error,
    // since nothing is then written to standard output.
    if (!py.start("/usr/bin/python3", {"-c", code}) || !py.waitForFinished())
        return {};
    const QByteArray raw = QByteArray::fromHex(py.readAllStandardOutput().trimmed());
    return Bytes(raw.begin(), raw.end());
}

class HidSdCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cam = &w.plug(kModel, vn::sim::simModelPtzV2());
        // The camera takes its time from the rig's clock, so w.advance() moves the recording time
        // without a real wait.
        cam->camera->setClock([this] { return w.clock.nowMs(); });
        hid = &w.make();
    }
    std::vector<std::pair<Bytes, Bytes>> sent() const
    {
        std::vector<std::pair<Bytes, Bytes>> out;
        for (const auto& r : cam->camera->requests())
            out.emplace_back(r.head, r.payload);
        return out;
    }
    std::vector<Bytes> heads() const
    {
        std::vector<Bytes> out;
        for (const auto& r : cam->camera->requests())
            out.push_back(r.head);
        return out;
    }
    // A record without card info reads as a default SDCardInfo; where its presence matters, the
    // record itself has to be asked.
    SDCardInfo card() const { return w.record(*cam)->sdCardInfo().value_or(SDCardInfo()); }
    SDCardRecordInfo recording() const { return w.record(*cam)->sdCardRecordInfo().value_or(SDCardRecordInfo()); }

    LogCapture log;  // before the objects that log from other threads
    HidRigWorld w;
    RigCamera* cam = nullptr;
    HidConfigManage* hid = nullptr;
};

TEST_F(HidSdCardTest, EveryOperationSendsItsHeadAndPayload)
{
    cam->camera->muteNextReplies(1000);  // no read-back follows
    using Sent = std::vector<std::pair<Bytes, Bytes>>;
    // The leading 0 is the card id. Recording parameters are packed in another order than the
    // arguments: card id, audio format, channels, audio bitrate, width, height, video bitrate,
    // fps, video format. In the last case 70000 is sent as 70000 - 65536 = 4464 and 258 as 2.
    const std::vector<std::pair<std::function<void()>, Sent>> cases{
        {[&] { hid->sendGetSdcardInfo(cam->key); }, {{kInfo, {0}}}},
        {[&] { hid->sendGetSdcardRecordParam(cam->key); }, {{kGetParam, {0}}}},
        {[&] { hid->sendGetSdcardRecordStatus(cam->key); }, {{kGetSta, {0}}}},
        {[&] { hid->sendGetSdcardRecordTime(cam->key); }, {{kTime, {0}}}},
        {[&] { hid->sendGetSdRecordSegmentDuration(cam->key); }, {{kGetSeg, {0}}}},
        {[&] { hid->sendGetSdcardRecordSupportVideoParam(cam->key, cam->ctrl); }, {{kFormats, {0}}}},
        {[&] { hid->sendSetSdcardFormat(cam->key); }, {{kFormat, {0}}}},
        {[&] { hid->sendSetSdcardRecordStatus(cam->key, RecordSta::Recording); }, {{kSetSta, {0, 1}}}},
        {[&] { hid->sendSetSdcardRecordStatus(cam->key, RecordSta::NotRecording); }, {{kSetSta, {0, 0}}}},
        {[&] { hid->sendSetSdRecordSegmentDuration(cam->key, Time_30Min); }, {{kSetSeg, pythonPack("<BH", "0, 1800")}}},
        // Arguments: video format, video bitrate, width, height, fps, audio format, audio
        // bitrate, channels; each is cut to its field (258 to a byte, 70000 to 16 bits).
        {[&] { hid->sendSetSdcardRecordParam(cam->key, 2, 8000000, 1920, 1080, 60, 1, 128000, 2); },
         {{kSetParam, pythonPack("<BBBIHHIBB", "0, 1, 2, 128000, 1920, 1080, 8000000, 60, 2")}}},
        {[&] { hid->sendSetSdcardRecordParam(cam->key, 258, 7, 70000, 720, 30, 3, 48000, 1); },
         {{kSetParam, pythonPack("<BBBIHHIBB", "0, 3, 1, 48000, 70000 & 0xFFFF, 720, 7, 30, 258 & 0xFF")}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        cam->camera->clearRequests();
        cases[i].first();
        const Sent& want = cases[i].second;
        // Catches a failed pythonPack(), whose empty payload would otherwise become the
        // expectation.
        ASSERT_FALSE(want.front().second.empty()) << i;
        ASSERT_TRUE(waitUntil([&] { return cam->camera->requests().size() >= want.size(); })) << i;
        // Compares the whole list, so a surplus request that has arrived by now fails the case as
        // well.
        EXPECT_EQ(sent(), want) << i;
    }
}

TEST_F(HidSdCardTest, SetsWithoutControllerSendNothingAndLogNothing)
{
    const QString key = QStringLiteral("no-such-device");
    log.clear();
    hid->sendSetSdcardFormat(key);
    hid->sendSetSdcardRecordParam(key, 1, 2, 1920, 1080, 30, 1, 2, 2);
    hid->sendSetSdcardRecordStatus(key, RecordSta::Recording);
    hid->sendSetSdRecordSegmentDuration(key, Time_1Hour);
    // Lets queued work run, so that a deferred write or log line would show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(log.contains("to VnHidCmdHelper"));
    // Covers the time since the camera was plugged in, so creating the manager must not have
    // written to it either.
    EXPECT_TRUE(cam->device->writes().empty());
}

TEST_F(HidSdCardTest, CapacityReplyStoresTheCardAndClearsTheSlowFlag)
{
    // Set and asserted first, so that the false at the end must come from the reply.
    w.control->updateSdCardIsLowSpeed(cam->key, true);
    ASSERT_TRUE(card().isLowSpeed);
    // The last two fields are 64-bit counts: 64000000000 is beyond 4294967295, the most 32 bits
    // can hold, so a narrower read would show.
    w.inject(*cam, v2Reply(kInfo, pythonPack("<BBBQQ", "0, 2, 0, 64000000000, 16000000000")));
    const SDCardInfo c = card();
    EXPECT_TRUE(c.isMounted);
    EXPECT_EQ(c.totalSpace, 64000000000LL);
    EXPECT_EQ(c.usedSpace, 16000000000LL);
    EXPECT_FALSE(c.isLowSpeed);
    EXPECT_TRUE(log.contains("VnHidCmdHelper::CMD_GET_SD_INFO_VAL success.all: 64000000000 | used: 16000000000"));
}

TEST_F(HidSdCardTest, FormatResultIsReportedAndOnlySuccessRereadsTheCapacity)
{
    QSignalSpy formatted(w.control.get(), &DeviceControlManage::sigSdFormatted);
    struct Case {
        quint8 code;
        RequestSta result;
        int capacityReads;
    };
    for (const Case& c : {Case{0x20, RequestSta::Succeeded, 1}, Case{0x21, RequestSta::Failed, 0}}) {
        auto s = cam->camera->state();
        s.sdFormatCode = c.code;
        // Not zero, so the 0 expected after a successful format shows the camera's new state.
        s.sdUsed = 5000;
        cam->camera->setState(s);
        cam->camera->clearRequests();
        formatted.clear();
        hid->sendSetSdcardFormat(cam->key);
        ASSERT_TRUE(waitUntil([&] { return formatted.size() == 1; })) << int(c.code);
        EXPECT_EQ(formatted.at(0).at(1).value<RequestSta>(), c.result);
        if (c.capacityReads) {
            // card() would hide missing info behind defaults, so its presence is awaited on the
            // record. A further success case would find the info left by the first and not wait
            // here.
            ASSERT_TRUE(waitUntil([&] { return w.record(*cam)->sdCardInfo().has_value(); }));
            EXPECT_EQ(card().usedSpace, 0);  // the card as the camera reports it after formatting
        }
        EXPECT_EQ(HidRigWorld::countHead(*cam, kInfo), c.capacityReads) << int(c.code);
    }
    // A reply too short to parse counts as failed.
    formatted.clear();
    // A single payload byte must not pass as success, even though it is the success code 0x20.
    w.inject(*cam, v2Reply(kFormat, {0x20}));
    ASSERT_EQ(formatted.size(), 1);
    EXPECT_EQ(formatted.at(0).at(1).value<RequestSta>(), RequestSta::Failed);
}

TEST_F(HidSdCardTest, StartReadsTheRunningTimeBeforeTheStateAndStopResetsIt)
{
    hid->sendSetSdcardRecordStatus(cam->key, RecordSta::Recording);
    ASSERT_TRUE(waitUntil([&] { return recording().sdRecordSta() == RecordSta::Recording; }));
    ASSERT_TRUE(w.waitHead(*cam, kTime, 1));
    // The order is the set, the state read that follows its reply, then the time read. The waits
    // above must come first, as the requests go out one after another while the replies arrive.
    EXPECT_EQ(heads(), (std::vector<Bytes>{kSetSta, kGetSta, kTime}));
    // The camera's clock runs; a time read stores what it reports.
    w.advance(42000);
    hid->sendGetSdcardRecordTime(cam->key);
    // 42000 ms on the rig's clock are 42 s in the record. This also gives the stop below something
    // to reset.
    ASSERT_TRUE(waitUntil([&] { return recording().totalRecordTime() == 42; }));

    cam->camera->clearRequests();
    hid->sendSetSdcardRecordStatus(cam->key, RecordSta::NotRecording);
    ASSERT_TRUE(waitUntil([&] { return recording().sdRecordSta() == RecordSta::NotRecording; }));
    EXPECT_EQ(recording().totalRecordTime(), 0);
    // No time read follows a stop, so the 0 is stored without asking the camera for it.
    EXPECT_EQ(heads(), (std::vector<Bytes>{kSetSta, kGetSta}));
}

TEST_F(HidSdCardTest, SegmentDurationIsSetAndReadBack)
{
    hid->sendSetSdRecordSegmentDuration(cam->key, Time_30Min);
    ASSERT_TRUE(waitUntil([&] { return recording().sdRecordSegDuration() == 1800; }));
    EXPECT_EQ(cam->camera->state().segmentSeconds, 1800);
    // No set precedes this reply, so it must change the record by itself; 3600 is a 16-bit count
    // of seconds after the card id.
    w.inject(*cam, v2Reply(kGetSeg, pythonPack("<BH", "0, 3600")));
    EXPECT_EQ(recording().sdRecordSegDuration(), 3600);
}

TEST_F(HidSdCardTest, RecordingErrorsByRecordingState)
{
    QSignalSpy shown(w.control.get(), &DeviceControlManage::sigShowSdCardRecordAbnormalInfo);
    struct Case {
        bool recording;
        quint8 error;
        bool reported;
        bool slow;
    };
    // Error 1 marks the card slow in either state but is reported only in the recording case;
    // error 4 is reported without a recording and leaves the flag alone.
    const std::vector<Case> cases{{true, 1, true, true}, {false, 1, false, true}, {false, 4, true, false}};
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Clears the slow flag left by the case before, which would make the third case fail.
        w.registry->updateDeviceSdCardInfo(cam->key, SDCardInfo());
        w.control->setSdRecordStaConfig(cam->key, c.recording ? RecordSta::Recording : RecordSta::NotRecording);
        shown.clear();
        log.clear();
        cam->camera->reportSdRecordError(c.error);
        // The log line is awaited because the second case raises no signal to wait for.
        ASSERT_TRUE(waitUntil([&] { return log.contains("CMD_GET_SD_RECORD_ERR_INFO_VAL success.errType:"); })) << i;
        EXPECT_EQ(card().isLowSpeed, c.slow) << i;
        ASSERT_EQ(shown.size(), c.reported ? 1 : 0) << i;
        if (c.reported) {
            EXPECT_EQ(int(shown.at(0).at(1).value<SdRecordErrType>()), c.error) << i;
        }
    }
}

TEST_F(HidSdCardTest, RecordingParametersNeedAKnownSize)
{
    auto s = cam->camera->state();
    // Eight fields without the card id, which the nine-field reply injected below carries in
    // front. The 2 is the channel count that the record is expected not to take over.
    s.sdRecordInfo = pythonPack("<BBIHHIBB", "1, 2, 128000, 1920, 1080, 8000000, 60, 3");
    cam->camera->setState(s);
    hid->sendGetSdcardRecordParam(cam->key);
    ASSERT_TRUE(waitUntil([&] { return recording().sdRecordResolution().has_value(); }));
    const SDCardRecordInfo r = recording();
    EXPECT_EQ(int(*r.sdRecordResolution()), 2);  // 1920x1080 in the registry's table
    EXPECT_EQ(int(*r.sdRecordFps()), 60);
    EXPECT_EQ(int(*r.sdRecordVideoFormat()), 3);
    EXPECT_EQ(r.sdRecordVideoBitrate(), 8000000);
    EXPECT_EQ(int(*r.sdRecordAudioFormat()), 1);
    EXPECT_EQ(r.sdRecordAudioBitrate(), 128000);
    EXPECT_EQ(r.sdRecordAudioChannel(), 0);  // kept from the record, not taken from the reply

    // 1000 x 1000 is not in the registry's table, so the whole reply is dropped and its audio
    // bitrate of 64000 must not replace 128000.
    w.inject(*cam, v2Reply(kGetParam, pythonPack("<BBBIHHIBB", "0, 1, 2, 64000, 1000, 1000, 4000000, 30, 3")));
    EXPECT_TRUE(log.contains("setSdCardRecordInfoConfig: Invalid resolution for SD recording. videoWidth: 1000"));
    EXPECT_EQ(recording().sdRecordAudioBitrate(), 128000);
}

TEST_F(HidSdCardTest, SupportedFormatListsByLength)
{
    QSignalSpy formats(hid, &HidConfigManage::sigSdRecordSupportVideoParamChanged);
    // Two formats: header, card id, count and two 9-byte entries, 28 bytes in all.
    const Bytes two = v2Reply(kFormats, pythonPack("<BBHHBIHHBI", "0, 2, 1920, 1080, 30, 8000000, 1280, 720, 60, "
                                                                  "4000000"));
    ASSERT_EQ(two.size(), 28u);
    w.inject(*cam, two);
    ASSERT_EQ(formats.size(), 1);
    const auto list = formats.at(0).at(1).value<QList<SupportVideoParam>>();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].width, 1280);
    EXPECT_EQ(list[1].height, 720);
    EXPECT_EQ(list[1].fps, 60);
    EXPECT_EQ(list[1].bitrate, 4000000u);
    // With 27 of 28 bytes the count still promises two entries, so no list is announced, not even
    // one with the complete first entry.
    w.inject(*cam, Bytes(two.begin(), two.end() - 1));
    EXPECT_EQ(formats.size(), 1);
    // A count of 0 is a valid answer and is announced as an empty list.
    w.inject(*cam, v2Reply(kFormats, {0, 0}));
    ASSERT_EQ(formats.size(), 2);
    EXPECT_TRUE(formats.at(1).at(1).value<QList<SupportVideoParam>>().isEmpty());

    // Thirty formats (280 bytes) come in several reports and are read whole.
    auto s = cam->camera->state();
    s.sdFormats.clear();
    // The entries differ from one another in every field, so one lost or shifted where the reports
    // are joined shows in the comparison below.
    for (int i = 0; i < 30; ++i)
        s.sdFormats.push_back({uint16_t(640 + i), uint16_t(360 + i), uint8_t(i), uint32_t(1000000 + i)});
    cam->camera->setState(s);
    hid->sendGetSdcardRecordSupportVideoParam(cam->key);
    ASSERT_TRUE(waitUntil([&] { return formats.size() == 3; }));
    const auto thirty = formats.at(2).at(1).value<QList<SupportVideoParam>>();
    ASSERT_EQ(thirty.size(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(thirty[i].width, 640 + i);
        EXPECT_EQ(thirty[i].height, 360 + i);
        EXPECT_EQ(thirty[i].fps, i);
        EXPECT_EQ(thirty[i].bitrate, quint32(1000000 + i));
    }
}

}  // namespace
