// The program itself with two simulated cameras on a fresh home: the device view follows
// the cameras as a third one is plugged in, one leaves and comes back, and after a restart
// it holds the two again. What it holds is read from its own log line, checked against
// the cameras the scenario lists and the order of the simulator's plug events.
#include "VnProgramRun.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const QString kPtz = QStringLiteral("278_12943_VNSIMHOTKEY116");
const QString kWebcam = QStringLiteral("337_12943_VNSIMHOTKEY151");
const QString kThird = QStringLiteral("337_12943_VNSIMTHIRD151");

QByteArray camera(const char* serial, const char* pid, const char* product, int port, const char* node,
                  const char* hidModel)
{
    return QByteArray(R"({ "vendorId": "0x328F", "productId": ")") + pid + R"(", "product": ")" + product +
           R"(", "serial": ")" + serial + R"(", "bus": 1, "ports": ")" + QByteArray::number(port) +
           R"(", "video": { "node": ")" + node +
           R"(", "formats": [ { "width": 1280, "height": 720, "fourcc": "MJPG", "fps": [30] } ] },
             "hid": { "model": ")" +
           hidModel + R"(", "usagePage": "0x0083", "interface": 3 } })";
}

// The two cameras of two-cameras and a third one that is away at the start, plugged in at
// 25 s; the webcam leaves at 32 s and comes back at 38 s.
QByteArray hotPlugScenario()
{
    return "{ \"version\": 1, \"name\": \"hot-plug\", \"devices\": [" +
           camera("VNSIMHOTKEY116", "0x0116", "R4720", 2, "/dev/video0", "gimbal-v2") + "," +
           camera("VNSIMHOTKEY151", "0x0151", "Webcam", 3, "/dev/video2", "webcam-v2") + "," +
           camera("VNSIMTHIRD151", "0x0151", "Webcam", 4, "/dev/video4", "webcam-v2") +
           R"(], "events": [
             { "atMs": 0, "action": "unplug", "device": 2 },
             { "atMs": 25000, "action": "plug", "device": 2 },
             { "atMs": 32000, "action": "unplug", "device": 1 },
             { "atMs": 38000, "action": "plug", "device": 1 } ] })";
}

// One device list of the device view, from its log line: view order to (key, device index).
struct ViewList {
    qsizetype at = -1;  // where the line starts in the output
    QByteArray line;
    QMap<int, std::pair<QString, quint32>> devices;
    QStringList keys() const
    {
        QStringList k;
        for (const auto& d : devices)
            k.append(d.first);
        return k;
    }
};

QList<ViewList> viewLists(const QByteArray& out)
{
    static const QRegularExpression entry(QStringLiteral(R"((\d+):(\S*)@(\d+))"));
    static const QByteArray mark = "device view controller device list: devices ";
    QList<ViewList> lists;
    for (qsizetype at = out.indexOf(mark); at >= 0; at = out.indexOf(mark, at + 1)) {
        const qsizetype end = out.indexOf('\n', at);
        if (end < 0)
            break;
        ViewList l;
        l.at = at;
        l.line = out.mid(at, end - at);
        auto it = entry.globalMatch(QString::fromUtf8(l.line.mid(mark.size())));
        while (it.hasNext()) {
            const auto m = it.next();
            l.devices.insert(m.captured(1).toInt(), {m.captured(2), m.captured(3).toUInt()});
        }
        lists.append(l);
    }
    return lists;
}

// The first list at or after `from` that holds exactly `keys` (in any order), each with a
// device index, under the view orders 1..n.
std::optional<ViewList> listWith(const QByteArray& out, qsizetype from, QStringList keys)
{
    keys.sort();
    for (const ViewList& l : viewLists(out)) {
        if (l.at < from)
            continue;
        QStringList got = l.keys();
        got.sort();
        bool indexed = true;
        for (const auto& d : l.devices)
            indexed = indexed && d.second != 0;
        if (got == keys && indexed && l.devices.firstKey() == 1 && l.devices.lastKey() == keys.size())
            return l;
    }
    return std::nullopt;
}

std::string listLines(const QByteArray& out)
{
    std::string text;
    for (const ViewList& l : viewLists(out))
        text += l.line.toStdString() + "\n";
    return text;
}

}  // namespace

TEST(DeviceViewProgram, FollowsCamerasThatArriveLeaveAndComeBack)
{
    vn::test::ProgramHome home;
    const QString scenario = home.writeFile("hot-plug.json", hotPlugScenario());
    ASSERT_FALSE(scenario.isEmpty());
    home.setScenario(scenario);
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    ASSERT_TRUE(run.start());

    const auto waitList = [&](qsizetype from, const QStringList& keys) {
        std::optional<ViewList> found;
        run.waitFor([&] { return (found = listWith(run.output(), from, keys)).has_value(); }, 90000);
        return found;
    };
    // The two cameras, before the third is plugged in.
    const auto two = waitList(0, {kPtz, kWebcam});
    ASSERT_TRUE(two) << listLines(run.output()) << run.tail();
    const qsizetype plugged = run.output().indexOf("[sim] event at 25000 ms: plug");
    EXPECT_TRUE(plugged < 0 || plugged > two->at) << "the third camera came before the two were shown\n"
                                                  << listLines(run.output());
    EXPECT_NE(two->line.indexOf("controlled "), -1);

    // The third arrives behind them.
    const auto three = waitList(two->at + 1, {kPtz, kWebcam, kThird});
    ASSERT_TRUE(three) << listLines(run.output()) << run.tail();
    EXPECT_EQ(three->devices.value(3).first, kThird);
    EXPECT_GT(three->at, run.output().indexOf("[sim] event at 25000 ms: plug"));

    // The webcam leaves: the other two move up.
    const auto left = waitList(three->at + 1, {kPtz, kThird});
    ASSERT_TRUE(left) << listLines(run.output()) << run.tail();
    EXPECT_GT(left->at, run.output().indexOf("[sim] event at 32000 ms: unplug"));

    // It comes back, last.
    const auto back = waitList(left->at + 1, {kPtz, kWebcam, kThird});
    ASSERT_TRUE(back) << listLines(run.output()) << run.tail();
    EXPECT_EQ(back->devices.value(3).first, kWebcam);
    EXPECT_GT(back->at, run.output().indexOf("[sim] event at 38000 ms: plug"));
    std::printf("%s", listLines(run.output()).c_str());
    EXPECT_TRUE(run.terminatesWith(0)) << run.tail();

    // A restart with the two cameras finds them again.
    home.setScenario("two-cameras");
    vn::test::ProgramRun again(home, VN_APP_BINARY);
    ASSERT_TRUE(again.start());
    std::optional<ViewList> found;
    ASSERT_TRUE(
        again.waitFor([&] { return (found = listWith(again.output(), 0, {kPtz, kWebcam})).has_value(); }, 90000))
        << listLines(again.output()) << again.tail();
    std::printf("after the restart:\n%s", listLines(again.output()).c_str());
    EXPECT_TRUE(again.terminatesWith(0)) << again.tail();
}
