// The program in a private network namespace under Xvfb with a saved network camera. The
// cameras (vn-devsim) each run in a namespace of their own behind a veth pair on a bridge
// of the program's namespace, with MAC addresses of their own, so the program's neighbour
// table knows who answered. A second camera answering with the saved camera's id from
// another MAC, before the real camera at start or once the real camera's link is lost, is
// shown as a conflict naming that host and is never linked; an answer from a routed address
// outside the bridge's network is dropped and logged once. The saved record stays as it was.
// A record without a binding is bound only by the camera at the address it was saved with;
// a host that takes a switched-off camera's address with its own MAC is refused on the link.
// A camera set up over USB is known by the Wi-Fi MAC it reports there: at the next start a
// rogue answering first under its name is refused. An unbound camera working at a new
// address keeps its link when a rogue takes the address it was saved with.
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

namespace {

constexpr int kWaitMs = 90000;
const char kRealMac[] = "0a:5e:00:00:00:10";
const char kRogueMac[] = "0a:5e:00:00:00:20";

// The bridge 10.77.0.1/24 and the cameras. `$1` vn-devsim, `$2` the folder of the cameras'
// logs and of the files that move the script on, `$3` what runs:
//   start  the rogue (10.77.0.20), then the real camera (10.77.0.10) once `$2/go` exists;
//   lost   the real camera saving its record in `$4`; once `$2/go` exists it is killed and
//          the rogue starts;
//   routed a host answering from 10.99.0.5, routed through 10.77.0.254;
//   stale  as lost, but the rogue holds the real camera's address 10.77.0.10 with its own
//          MAC, from the start; it answers no ARP request and has a fixed entry for the
//          bridge, so the host's neighbour entry names the real camera until, once the real
//          camera is gone and `$2/arp` exists, the rogue sends one ARP reply to the bridge.
//          The bridge's neighbour lock time is 0: the kernel would otherwise ignore a reply
//          that changes an entry updated less than a second before.
//   added  no camera (a spare veth gives the bridge its carrier), then the real camera once
//          `$2/go` exists (it joins the network the program's USB set-up gave it);
//   moved  the real camera at a new address 10.77.0.30, then the rogue at 10.77.0.10 once
//          `$2/go` exists.
// `$2/real-gone` and `$2/arp-sent` tell that the real camera is gone and that the reply went out.
// SIGTERM ends the cameras.
const char kCameras[] = R"sh(D=$1 T=$2 mode=$3 saved=${4:-}
trap 'kill $(jobs -p) 2>/dev/null; wait; exit 0' TERM
ip link add vnbr0 address 0a:5e:00:00:00:01 type bridge || exit 5
ip addr add 10.77.0.1/24 dev vnbr0 && ip link set vnbr0 up || exit 5
sysctl -qw net.ipv4.neigh.vnbr0.locktime=0 || exit 5
# cam TAG MAC SETUP ARGS...: vn-devsim ARGS in a namespace of its own behind veth cTAG,
# after SETUP there ($1 names the veth); its output in $T/TAG.log, its process in P_TAG.
cam() {
  local tag=$1 mac=$2 setup=$3
  shift 3
  ip link add h$tag type veth peer name c$tag address $mac || return 1
  ip link set h$tag master vnbr0 up || return 1
  unshare -n bash -c 'until ip link show "$1" >/dev/null 2>&1; do sleep 0.05; done
ip link set lo up && ip link set "$1" up && eval "$2" || exit 6
shift 2
exec "$@"' cam c$tag "$setup" "$D" "$@" >"$T/$tag.log" 2>&1 &
  local pid=$! own
  own=$(readlink /proc/self/ns/net)
  until [ "$(readlink /proc/$pid/ns/net 2>/dev/null)" != "$own" ]; do kill -0 $pid 2>/dev/null || return 1; sleep 0.02; done
  ip link set c$tag netns $pid || return 1
  until grep -qF "vn-devsim: ready" "$T/$tag.log"; do kill -0 $pid 2>/dev/null || return 1; sleep 0.05; done
  eval "P_$tag=$pid"
}
rogue() {
  cam rogue 0a:5e:00:00:00:20 'ip addr add 10.77.0.20/24 dev "$1"' --name "Hall Cam" --id IMP-1 \
    --address 10.77.0.20 --alias "Rogue Alias"
}
# One ARP reply to the bridge: 10.77.0.10 is at the rogue's MAC.
ARP_REPLY='import socket, sys
s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
s.bind((sys.argv[1], 0))
host, me = bytes.fromhex("0a5e00000001"), bytes.fromhex("0a5e00000020")
s.send(host + me + bytes.fromhex("0806 0001 0800 06 04 0002") + me + socket.inet_aton("10.77.0.10")
       + host + socket.inet_aton("10.77.0.1"))'
real() {
  cam real 0a:5e:00:00:00:10 'ip addr add 10.77.0.10/24 dev "$1"' --name "Hall Cam" --id IMP-1 \
    --address 10.77.0.10 --alias "Hall Alias" "$@"
}
case $mode in
start)
  rogue || exit 7
  echo "vn-devsim: ready"
  until [ -e "$T/go" ]; do sleep 0.1; done
  real || exit 7
  echo "real camera started" ;;
lost)
  real --save-record "$saved" || exit 7
  echo "vn-devsim: ready"
  until [ -e "$T/go" ]; do sleep 0.1; done
  kill $P_real; wait $P_real
  echo "real camera gone"
  rogue || exit 7
  echo "rogue started" ;;
stale)
  real --save-record "$saved" || exit 7
  cam rogue 0a:5e:00:00:00:20 'sysctl -qw net.ipv4.conf.all.arp_ignore=8 && ip addr add 10.77.0.10/24 dev "$1" &&
ip neigh replace 10.77.0.1 lladdr 0a:5e:00:00:00:01 dev "$1" nud permanent' \
    --name "Hall Cam" --id IMP-1 --address 10.77.0.10 --alias "Rogue Alias" || exit 7
  echo "vn-devsim: ready"
  until [ -e "$T/go" ]; do sleep 0.1; done
  kill $P_real; wait $P_real
  echo "real camera gone"
  : >"$T/real-gone"
  until [ -e "$T/arp" ]; do sleep 0.05; done
  nsenter -t $P_rogue -n python3 -c "$ARP_REPLY" crogue >"$T/arp.log" 2>&1 && : >"$T/arp-sent" ;;
added)
  # A port with carrier: the computer is on a network before the camera joins it. Its far
  # end lives in a namespace of its own, where nothing answers or learns for this one.
  unshare -n sleep infinity &
  idle=$!
  until [ "$(readlink /proc/$idle/ns/net 2>/dev/null)" != "$(readlink /proc/self/ns/net)" ]; do sleep 0.02; done
  ip link add hidle type veth peer name cidle && ip link set hidle master vnbr0 up &&
    ip link set cidle netns $idle && nsenter -t $idle -n ip link set cidle up || exit 5
  echo "vn-devsim: ready"
  until [ -e "$T/go" ]; do sleep 0.1; done
  real || exit 7
  echo "real camera started" ;;
moved)
  cam real 0a:5e:00:00:00:10 'ip addr add 10.77.0.30/24 dev "$1"' --name "Hall Cam" --id IMP-1 \
    --address 10.77.0.30 --alias "Hall Alias" || exit 7
  echo "vn-devsim: ready"
  until [ -e "$T/go" ]; do sleep 0.1; done
  cam rogue 0a:5e:00:00:00:20 'ip addr add 10.77.0.10/24 dev "$1"' --name "Hall Cam" --id IMP-1 \
    --address 10.77.0.10 --alias "Rogue Alias" || exit 7
  echo "rogue started" ;;
routed)
  ip route add 10.99.0.0/24 via 10.77.0.254 || exit 5
  cam routed 0a:5e:00:00:00:30 'ip addr add 10.77.0.254/24 dev "$1" && ip addr add 10.99.0.5/32 dev "$1"' \
    --name "Hall Cam" --id IMP-3 --address 10.99.0.5 --alias "Rogue Alias" || exit 7
  echo "vn-devsim: ready" ;;
esac
while :; do sleep 1; done
)sh";

// Searches back to back, as a user keeping the device page's search running would.
const char kDriver[] = R"(import QtQuick
Timer { interval: 6000; repeat: true; running: true; triggeredOnStart: true
        onTriggered: wirelessDeviceModel.scanNetDevice() }
)";

const QByteArray kNotice = "[Main] conflict notice shows: ";

// The Hall Cam on USB: a Wi-Fi-capable model (0x00DD) whose station information reports the
// real camera's Wi-Fi MAC; its serial ends with the id the camera answers discovery with.
const char kUsbScenario[] = R"({
  "version": 1,
  "name": "usb-wifi-set-up",
  "devices": [
    {
      "vendorId": "0x328F", "productId": "0x00DD", "product": "Hall Cam", "serial": "VNSIMIMP-1",
      "bus": 1, "ports": "4",
      "video": { "node": "/dev/video0", "formats": [ { "width": 1920, "height": 1080, "fourcc": "MJPG", "fps": [30] } ] },
      "hid": { "model": "gimbal-v2", "usagePage": "0x0083", "interface": 3, "logCommands": true,
               "stationMac": "0a:5e:00:00:00:10" }
    }
  ]
})";
const char kUsbKey[] = "221_12943_VNSIMIMP-1";

// The searches of kDriver, and the Wi-Fi set-up of the camera on USB once the file at %1
// says "join", as the wireless dialog's Connect does.
const char kJoinDriver[] = R"(import QtQuick
Item {
  id: driver
  property bool asked: false
  Timer { interval: 6000; repeat: true; running: true; triggeredOnStart: true
          onTriggered: wirelessDeviceModel.scanNetDevice() }
  Timer { interval: 250; repeat: true; running: !driver.asked
    onTriggered: {
      var xhr = new XMLHttpRequest()
      xhr.onreadystatechange = function() {
        if (xhr.readyState !== XMLHttpRequest.DONE || xhr.responseText.trim() !== "join" || driver.asked)
          return
        driver.asked = true
        console.info("[drive] join")
        wirelessDeviceModel.connectedNetwork("%2", "SimNet", "", "Sim-Key-4242", true, false)
      }
      xhr.open("GET", "%1")
      xhr.send()
    }
  }
}
)";

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject savedRecord(const QString& path, const QString& key)
{
    return QJsonDocument::fromJson(readFile(path)).object().value(key).toObject();
}

// What the camera's record says of who it is, as compact JSON.
std::string identity(const QJsonObject& record)
{
    QJsonObject out;
    for (const char* field : {"deviceKey", "deviceSn", "productName", "customDeviceName", "netLinkId", "netLinkMac"})
        out.insert(QLatin1String(field), record.value(QLatin1String(field)));
    return QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString();
}

// A saved list with the one camera record, bound to the real camera's MAC when `mac` is given,
// saved with `address` when one is given.
bool writeSavedList(const QString& path, const QString& id, const QString& mac, const QString& address = {})
{
    QJsonObject record{{"deviceKey", "221_0_" + id},
                       {"deviceSn", id},
                       {"productName", "Hall Cam"},
                       {"deviceName", "Hall Cam"},
                       {"customDeviceName", "Hall Alias"},
                       {"deviceType", 221},
                       {"productId", 221},
                       {"connectedType", 2}};
    if (!mac.isEmpty()) {
        record.insert("netLinkId", id);
        record.insert("netLinkMac", mac);
    }
    if (!address.isEmpty())
        record.insert("netLinkAddress", address);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(QJsonObject{{"221_0_" + id, record}}).toJson()) > 0;
}

class NetImpostorProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
        home_.setNoDevices();
        home_.setEnglishSession();
        ASSERT_TRUE(home_.setDriver(kDriver));
        saved_ = home_.appDataDir() + "/wiressDeviceListConfig.json";
    }

    bool start(const char* mode)
    {
        run_ = std::make_unique<vn::test::ProgramRun>(home_, VN_APP_BINARY);
        run_->setNetworkNamespace(
            {{"bash", "-c", kCameras, "cameras", VN_DEVSIM, home_.tmpPath(), mode, saved_}, "vn-devsim: ready", {}});
        return run_->start();
    }

    QByteArray cameraLog(const char* tag) const { return readFile(home_.tmpFile(QString(tag) + ".log")); }
    bool go() const { return touch("go"); }
    bool write(const char* name, const QByteArray& text) const
    {
        QFile f(home_.tmpFile(name));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }
    bool touch(const char* name) const { return QFile(home_.tmpFile(name)).open(QIODevice::WriteOnly); }
    bool exists(const char* name) const { return QFile::exists(home_.tmpFile(name)); }
    // Whether the camera "Hall Cam" reached state 6 in the output from `from` on.
    bool verifiedSince(qsizetype from)
    {
        const QByteArray& out = run_->output();
        for (qsizetype at = out.indexOf("connStaChgSig deviceName and index: \"Hall Cam\"", from); at >= 0;
             at = out.indexOf("connStaChgSig deviceName and index: \"Hall Cam\"", at + 1))
            if (out.mid(at, out.indexOf('\n', at) - at).endsWith(", to: 6"))
                return true;
        return false;
    }

    // The rest of the notice line at `at`.
    QByteArray noticeAt(qsizetype at)
    {
        const QByteArray& out = run_->output();
        return out.mid(at + kNotice.size(), out.indexOf('\n', at) - at - kNotice.size());
    }

    // The notice that refuses a rogue at `address` answering as the saved camera.
    static QByteArray impostorNotice(const char* address)
    {
        return QByteArray("The device at ") + address + " (" + kRogueMac +
               ") answered as the saved camera \u201cHall Cam\u201d, but it is not that camera. It was not connected.";
    }
    // The run's first notice refuses the rogue at 10.77.0.20.
    void expectRogueNotice()
    {
        const qsizetype at = run_->output().indexOf(kNotice);
        EXPECT_GE(at, 0) << "rogue: " << cameraLog("rogue").toStdString();
        if (at >= 0) {
            EXPECT_EQ(noticeAt(at), impostorNotice("10.77.0.20"));
        }
    }

    // Waits for the notice or the rogue's control link, whichever comes first.
    bool awaitNoticeOrRogueLink(const char* rogueTag, qsizetype from = 0)
    {
        return run_->waitFor(
            [&] {
                return run_->output().indexOf(kNotice, from) >= 0 || cameraLog(rogueTag).contains("control link from");
            },
            kWaitMs);
    }

    vn::test::ProgramHome home_;
    QString saved_;
    std::unique_ptr<vn::test::ProgramRun> run_;
};

}  // namespace

// The saved camera is bound to the real camera's MAC; a rogue with the same id answers
// first. It is shown as a conflict naming the rogue's address and MAC and never linked;
// the real camera, started after the notice, links as before.
TEST_F(NetImpostorProgram, RogueAnsweringBeforeTheRealCameraAtStartIsAConflict)
{
    ASSERT_TRUE(writeSavedList(saved_, "IMP-1", kRealMac));
    const std::string before = identity(savedRecord(saved_, "221_0_IMP-1"));
    ASSERT_TRUE(start("start"));
    const QByteArray& out = run_->output();

    EXPECT_TRUE(awaitNoticeOrRogueLink("rogue")) << run_->tail();
    expectRogueNotice();

    ASSERT_TRUE(go());
    const bool verified = run_->waitFor(
        [&] { return out.contains("connStaChgSig deviceName and index: \"Hall Cam\"") && out.contains(", to: 6"); },
        kWaitMs);
    // Two more searches, each answered by both.
    const int scans = out.count("deviceScanEndSig");
    const bool searched =
        verified && run_->waitFor([&] { return out.count("deviceScanEndSig") >= scans + 2; }, kWaitMs);
    EXPECT_TRUE(run_->stop(20000));
    ASSERT_TRUE(verified) << run_->tail();
    EXPECT_TRUE(searched) << run_->tail();
    EXPECT_EQ(out.count(kNotice), 1);
    EXPECT_EQ(cameraLog("real").count("control link from 10.77.0.1"), 1);
    EXPECT_FALSE(cameraLog("rogue").contains("control link from")) << cameraLog("rogue").toStdString();
    EXPECT_EQ(identity(savedRecord(saved_, "221_0_IMP-1")), before);
}

// The real camera's first verified link binds its record to its MAC. Once that camera is
// gone, the searches after the lost link find a rogue with its id: a conflict naming the
// rogue, no link to it, and the record as the real camera left it.
TEST_F(NetImpostorProgram, RogueAfterTheRealCamerasLinkIsLostIsAConflict)
{
    ASSERT_TRUE(start("lost"));
    const QByteArray& out = run_->output();
    const bool verified = run_->waitFor(
        [&] { return out.contains("connStaChgSig deviceName and index: \"Hall Cam\"") && out.contains(", to: 6"); },
        kWaitMs);
    if (!verified)
        run_->stop(20000);
    ASSERT_TRUE(verified) << run_->tail();
    // The binding and the alias the real camera reports reach the saved list.
    EXPECT_TRUE(vn::test::waitUntil(
        [&] {
            const QJsonObject r = savedRecord(saved_, "221_0_IMP-1");
            return r.value("netLinkMac").toString() == kRealMac && r.value("customDeviceName") == "Hall Alias";
        },
        20000))
        << readFile(saved_).toStdString();
    const std::string before = identity(savedRecord(saved_, "221_0_IMP-1"));

    ASSERT_TRUE(go());
    const qsizetype lostAt = out.size();
    EXPECT_TRUE(awaitNoticeOrRogueLink("rogue", lostAt)) << run_->tail();
    const qsizetype at = out.indexOf(kNotice, lostAt);
    if (at >= 0) {
        const QByteArray notice = noticeAt(at);
        EXPECT_TRUE(notice.startsWith(QByteArray("The device at 10.77.0.20 (") + kRogueMac + ")"))
            << notice.toStdString();
    }
    const int scans = out.count("deviceScanEndSig");
    const bool searched = run_->waitFor([&] { return out.count("deviceScanEndSig") >= scans + 2; }, kWaitMs);
    EXPECT_TRUE(run_->stop(20000));
    EXPECT_GE(at, 0) << "rogue: " << cameraLog("rogue").toStdString() << run_->tail();
    EXPECT_TRUE(searched) << run_->tail();
    EXPECT_EQ(out.count(kNotice), 1);
    EXPECT_FALSE(cameraLog("rogue").contains("control link from")) << cameraLog("rogue").toStdString();
    EXPECT_EQ(identity(savedRecord(saved_, "221_0_IMP-1")), before);
}

// A host on the bridge answering from a routed address outside the bridge's network, for a
// saved camera without a binding: dropped, logged once over several searches, never linked.
TEST_F(NetImpostorProgram, AnswerFromARoutedAddressIsDroppedAndLoggedOnce)
{
    ASSERT_TRUE(writeSavedList(saved_, "IMP-3", {}));
    const std::string before = identity(savedRecord(saved_, "221_0_IMP-3"));
    ASSERT_TRUE(start("routed"));
    const QByteArray& out = run_->output();
    const QByteArray dropped = "discovery answer from 10.99.0.5 outside the network of 10.77.0.1 - dropped";
    const bool seen = run_->waitFor(
        [&] { return out.contains(dropped) || cameraLog("routed").contains("control link from"); }, kWaitMs);
    const int scans = out.count("deviceScanEndSig");
    const bool searched = seen && run_->waitFor([&] { return out.count("deviceScanEndSig") >= scans + 2; }, kWaitMs);
    EXPECT_TRUE(run_->stop(20000));
    ASSERT_TRUE(seen) << run_->tail();
    EXPECT_TRUE(searched) << run_->tail();
    EXPECT_EQ(vn::test::loggedCount(out, dropped), 1) << run_->tail();
    EXPECT_FALSE(out.contains("deviceAddedSig deviceName: \"Hall Cam\"")) << run_->tail();
    EXPECT_FALSE(cameraLog("routed").contains("control link from")) << cameraLog("routed").toStdString();
    EXPECT_EQ(identity(savedRecord(saved_, "221_0_IMP-3")), before);
}

// A record saved at 10.77.0.10 without a binding, as every record from before the binding
// is. The rogue at 10.77.0.20 answers first: it is linked as any camera at another address
// is, but neither bound nor let write into the record. The real camera, started then at the
// record's address, does not drop that working link: it is shown as a conflict that says how
// to make the camera trusted, and the record stays as it was written.
TEST_F(NetImpostorProgram, UnboundRecordIsNeitherBoundNorWrittenByALinkFromAnotherAddress)
{
    ASSERT_TRUE(writeSavedList(saved_, "IMP-1", {}, "10.77.0.10"));
    const std::string written = identity(savedRecord(saved_, "221_0_IMP-1"));
    ASSERT_TRUE(start("start"));
    const QByteArray& out = run_->output();
    // The rogue's verified link, and the binding made at it or its reply about itself dropped.
    const bool rogueLinked = run_->waitFor(
        [&] {
            return verifiedSince(0) &&
                   (out.contains("net reply not written") || out.contains("bindVerifiedNetCamera: deviceKey:"));
        },
        kWaitMs);
    const std::string atRogue = identity(savedRecord(saved_, "221_0_IMP-1"));
    const qsizetype upAt = out.size();
    ASSERT_TRUE(go());
    const bool seen =
        rogueLinked &&
        run_->waitFor(
            [&] { return out.indexOf(kNotice, upAt) >= 0 || cameraLog("real").contains("control link from"); },
            kWaitMs);
    const int scans = out.count("deviceScanEndSig");
    const bool searched = seen && run_->waitFor([&] { return out.count("deviceScanEndSig") >= scans + 2; }, kWaitMs);
    EXPECT_TRUE(run_->stop(20000));
    ASSERT_TRUE(rogueLinked) << run_->tail();
    EXPECT_TRUE(cameraLog("rogue").contains("control link from 10.77.0.1"));
    EXPECT_EQ(atRogue, written) << "the rogue wrote into the record";
    ASSERT_TRUE(seen) << run_->tail();
    EXPECT_TRUE(searched) << run_->tail();
    const qsizetype at = out.indexOf(kNotice, upAt);
    ASSERT_GE(at, 0) << run_->tail();
    EXPECT_EQ(noticeAt(at),
              QByteArray("Another device at 10.77.0.10 answered as the camera \u201cHall Cam\u201d, which is "
                         "connected at 10.77.0.20. It was not connected. To let only your own camera "
                         "connect as \u201cHall Cam\u201d, remove the camera and add it again."));
    EXPECT_FALSE(cameraLog("real").contains("control link from")) << cameraLog("real").toStdString();
    const QJsonObject last = savedRecord(saved_, "221_0_IMP-1");
    EXPECT_EQ(identity(last), written);
    EXPECT_EQ(last.value("netLinkAddress").toString(), "10.77.0.10");
    EXPECT_FALSE(readFile(saved_).contains("Rogue Alias"));
}

// The real camera is bound, then switched off. A rogue holding its address 10.77.0.10 with its
// own MAC answers the searches while the host's neighbour entry still names the real camera,
// and sends one ARP reply for that address once the program starts its control connection:
// the connection reaches the rogue, which is refused on the link with the notice naming its
// MAC, never verified, and the record stays as the real camera left it.
TEST_F(NetImpostorProgram, RogueTakingTheSwitchedOffCamerasAddressIsRefusedOnTheLink)
{
    ASSERT_TRUE(start("stale"));
    const QByteArray& out = run_->output();
    const bool verified = run_->waitFor([&] { return verifiedSince(0); }, kWaitMs);
    const bool bound = verified && vn::test::waitUntil(
                                       [&] {
                                           const QJsonObject r = savedRecord(saved_, "221_0_IMP-1");
                                           return r.value("netLinkMac").toString() == kRealMac &&
                                                  r.value("customDeviceName") == "Hall Alias";
                                       },
                                       20000);
    if (!bound)
        run_->stop(20000);
    ASSERT_TRUE(bound) << run_->tail() << readFile(saved_).toStdString();
    const std::string before = identity(savedRecord(saved_, "221_0_IMP-1"));

    // The link is up and steady: the next control connection to the address comes after
    // the real camera is gone.
    const qsizetype upAt = out.size();
    ASSERT_TRUE(go());
    ASSERT_TRUE(vn::test::waitUntil([&] { return exists("real-gone"); }, kWaitMs)) << run_->tail();
    const QByteArray connecting = "control target device ip = \"10.77.0.10\"";
    const bool connects = run_->waitFor([&] { return out.indexOf(connecting, upAt) >= 0; }, kWaitMs);
    EXPECT_TRUE(connects) << run_->tail();
    ASSERT_TRUE(touch("arp"));
    const bool sent = vn::test::waitUntil([&] { return exists("arp-sent"); }, kWaitMs);
    const bool seen = run_->waitFor([&] { return out.indexOf(kNotice, upAt) >= 0 || verifiedSince(upAt); }, kWaitMs);
    const int scans = out.count("deviceScanEndSig");
    const bool searched = seen && run_->waitFor([&] { return out.count("deviceScanEndSig") >= scans + 2; }, kWaitMs);
    EXPECT_TRUE(run_->stop(20000));
    ASSERT_TRUE(sent) << readFile(home_.tmpFile("arp.log")).toStdString() << run_->tail();
    ASSERT_TRUE(seen) << run_->tail();
    EXPECT_TRUE(searched) << run_->tail();
    EXPECT_TRUE(cameraLog("rogue").contains("control link from 10.77.0.1")) << cameraLog("rogue").toStdString();
    EXPECT_FALSE(verifiedSince(upAt)) << run_->tail();
    const qsizetype at = out.indexOf(kNotice, upAt);
    ASSERT_GE(at, 0) << run_->tail();
    EXPECT_EQ(noticeAt(at), impostorNotice("10.77.0.10"));
    EXPECT_EQ(out.count(kNotice), 1);
    EXPECT_EQ(identity(savedRecord(saved_, "221_0_IMP-1")), before);
    EXPECT_FALSE(readFile(saved_).contains("Rogue Alias"));
}

// The Hall Cam is set up over USB: it reports its Wi-Fi MAC there, joins the network it is
// given, and its first verified link on the network, to that MAC, binds its record. At the
// next start, without USB, a rogue answers first under its name: it is refused with the
// notice naming it and never linked, and the real camera, started after the notice, links.
TEST_F(NetImpostorProgram, CameraSetUpOverUsbIsBoundAndARogueAtTheNextStartGetsNoLink)
{
    home_.setScenario(home_.writeFile("usb.json", kUsbScenario));
    home_.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
    const QString request = home_.tmpFile("request");
    ASSERT_TRUE(write("request", "wait"));
    ASSERT_TRUE(home_.setDriver(
        QByteArray(kJoinDriver).replace("%1", QUrl::fromLocalFile(request).toEncoded()).replace("%2", kUsbKey)));
    ASSERT_TRUE(start("added"));
    const QByteArray& out = run_->output();
    // The camera on USB reports its MAC; then the set-up, and the camera joins.
    const bool reported = run_->waitFor([&] { return out.contains("macAddrString: 0A:5E:00:00:00:10"); }, kWaitMs);
    const bool joined = reported && write("request", "join") &&
                        run_->waitFor([&] { return out.contains("CMD_SET_CONN_WIFI_VAL connType: 0"); }, kWaitMs);
    if (!joined)
        run_->stop(20000);
    ASSERT_TRUE(reported) << run_->tail();
    ASSERT_TRUE(joined) << run_->tail();
    ASSERT_TRUE(go());
    const QByteArray outcome = QByteArray("[WirelessDeviceModel] connect outcome, deviceKey: ") + kUsbKey;
    const bool connected = run_->waitFor([&] { return out.contains(outcome + " connected: true"); }, kWaitMs);
    // Kept as a Wi-Fi camera, bound to the MAC it reported over USB.
    const bool bound = connected && vn::test::waitUntil(
                                        [&] {
                                            const QJsonObject r = savedRecord(saved_, kUsbKey);
                                            return r.value("connectedType").toInt() == 2 &&
                                                   r.value("netLinkMac").toString() == kRealMac;
                                        },
                                        20000);
    EXPECT_TRUE(run_->stop(20000));
    ASSERT_TRUE(connected) << run_->tail();
    EXPECT_TRUE(bound) << readFile(saved_).toStdString();
    const QJsonObject added = savedRecord(saved_, kUsbKey);
    EXPECT_EQ(added.value("netLinkId").toString(), "IMP-1");
    EXPECT_EQ(added.value("netLinkAddress").toString(), "10.77.0.10");

    // The next start, the camera off USB.
    ASSERT_TRUE(QFile::remove(home_.tmpFile("go")));
    home_.setNoDevices();
    ASSERT_TRUE(home_.setDriver(kDriver));
    ASSERT_TRUE(start("start"));
    const QByteArray& again = run_->output();
    EXPECT_TRUE(awaitNoticeOrRogueLink("rogue")) << run_->tail();
    expectRogueNotice();
    ASSERT_TRUE(go());
    const bool verified = run_->waitFor([&] { return verifiedSince(0); }, kWaitMs);
    const int scans = again.count("deviceScanEndSig");
    const bool searched =
        verified && run_->waitFor([&] { return again.count("deviceScanEndSig") >= scans + 2; }, kWaitMs);
    EXPECT_TRUE(run_->stop(20000));
    ASSERT_TRUE(verified) << run_->tail();
    EXPECT_TRUE(searched) << run_->tail();
    EXPECT_EQ(cameraLog("real").count("control link from 10.77.0.1"), 1);
    EXPECT_FALSE(cameraLog("rogue").contains("control link from")) << cameraLog("rogue").toStdString();
    const QJsonObject last = savedRecord(saved_, kUsbKey);
    EXPECT_EQ(last.value("netLinkMac").toString(), kRealMac);
    EXPECT_EQ(last.value("netLinkId").toString(), "IMP-1");
    EXPECT_EQ(last.value("netLinkAddress").toString(), "10.77.0.10");
    EXPECT_FALSE(readFile(saved_).contains("Rogue Alias"));
    EXPECT_FALSE(readFile(saved_).contains(kRogueMac));
}

// A record saved at 10.77.0.10 without a binding; the camera now works at 10.77.0.30, as after
// a DHCP move. A rogue then takes 10.77.0.10 and answers under the camera's name: the working
// camera keeps its link, the rogue is shown as a conflict that says how to make the camera
// trusted and is never linked, and the record stays as it was written.
TEST_F(NetImpostorProgram, UnboundCameraWorkingAtANewAddressKeepsItsLinkWhenARogueTakesItsOldOne)
{
    ASSERT_TRUE(writeSavedList(saved_, "IMP-1", {}, "10.77.0.10"));
    const std::string written = identity(savedRecord(saved_, "221_0_IMP-1"));
    ASSERT_TRUE(start("moved"));
    const QByteArray& out = run_->output();
    const bool verified = run_->waitFor([&] { return verifiedSince(0); }, kWaitMs);
    if (!verified)
        run_->stop(20000);
    ASSERT_TRUE(verified) << run_->tail();
    const qsizetype upAt = out.size();
    ASSERT_TRUE(go());
    const bool seen = run_->waitFor(
        [&] { return out.indexOf(kNotice, upAt) >= 0 || cameraLog("rogue").contains("control link from"); }, kWaitMs);
    // What the user sees: the notice over the window.
    if (seen)
        vn::test::screenshot(QStringLiteral(VN_SCREENSHOT_DIR) + "/net_impostor_moved_notice.png");
    const int scans = out.count("deviceScanEndSig");
    const bool searched = seen && run_->waitFor([&] { return out.count("deviceScanEndSig") >= scans + 2; }, kWaitMs);
    EXPECT_TRUE(run_->stop(20000));
    ASSERT_TRUE(seen) << run_->tail();
    EXPECT_TRUE(searched) << run_->tail();
    const qsizetype at = out.indexOf(kNotice, upAt);
    ASSERT_GE(at, 0) << run_->tail();
    EXPECT_EQ(noticeAt(at),
              QByteArray("Another device at 10.77.0.10 answered as the camera \u201cHall Cam\u201d, which is "
                         "connected at 10.77.0.30. It was not connected. To let only your own camera "
                         "connect as \u201cHall Cam\u201d, remove the camera and add it again."));
    EXPECT_EQ(out.count(kNotice), 1);
    // The working camera's one link stayed up: never dropped, never out of its verified state.
    EXPECT_EQ(cameraLog("real").count("control link from 10.77.0.1"), 1) << cameraLog("real").toStdString();
    EXPECT_FALSE(out.contains("is dropped")) << run_->tail();
    EXPECT_LT(out.indexOf("connStaChgSig deviceName and index: \"Hall Cam\"", upAt), 0) << run_->tail();
    EXPECT_FALSE(cameraLog("rogue").contains("control link from")) << cameraLog("rogue").toStdString();
    const QJsonObject last = savedRecord(saved_, "221_0_IMP-1");
    EXPECT_EQ(identity(last), written);
    EXPECT_EQ(last.value("netLinkAddress").toString(), "10.77.0.10");
    EXPECT_FALSE(readFile(saved_).contains("Rogue Alias"));
}
