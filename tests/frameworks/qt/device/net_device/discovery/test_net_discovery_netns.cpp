// Discovery between two network namespaces joined by a veth pair: the registry (a probe
// program) on one side with two addresses, vn-devsim with two cameras on the other,
// tcpdump watching. Nothing leaves the namespaces. Skipped where they cannot be made.

#include "VlinkSimCamera.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif
#ifndef VN_REGISTRY_PROBE
#error "VN_REGISTRY_PROBE names the registry probe program"
#endif

namespace {

const QByteArray kKey = "test-key-0123456";

struct Ran {
    int code = -1;
    QByteArray out;
};

Ran run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Ran r;
    if (!p.waitForFinished(20000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAll();
    return r;
}

// The bytes of one encrypted discovery answer of a camera with the given id.
QByteArray discoveryAnswer(const char* id, const char* srcIp = "10.77.0.2")
{
    vn::sim::VlinkLinkConfig cfg;
    std::memcpy(cfg.key.data(), kKey.constData(), cfg.key.size());
    QByteArray answer;
    vn::sim::VlinkSimCamera cam(
        cfg, [&](const uint8_t* f, size_t n) { answer.append(reinterpret_cast<const char*>(f), n); });
    lib_vlink_device_discovery_probe_resp_info_s rec{};
    std::strcpy(rec.device_id, id);
    std::strcpy(rec.device_name, id);
    std::strcpy(rec.src_ip, srcIp);
    cam.setReply(LIB_VLINK_CMD_device_discovery_probe_set, &rec, sizeof rec);
    vn::sim::VlinkAppEndpoint app(cfg, [&](const uint8_t* f, size_t n) { cam.feed(f, n); });
    lib_vlink_packet_info_s info{};
    lib_vlink_send_device_discovery_probe_set_cmd(app.instance(), LIB_VLINK_DATA_TYPE_ENCRYPT_JSON, &info);
    return answer;
}

class NetDiscoveryNetns : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"ip", "tcpdump", "tshark", "socat"})
            VN_REQUIRE_OR_SKIP(!QStandardPaths::findExecutable(tool).isEmpty() ||
                                   !QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin"}).isEmpty(),
                               tool);
        const QString id = QString::number(QCoreApplication::applicationPid());
        nsA_ = "vnA" + id;
        nsB_ = "vnB" + id;
        VN_REQUIRE_OR_SKIP(run("ip", {"netns", "add", nsA_}).code == 0, "network namespaces (ip netns add, as root)");
        madeA_ = true;
        ASSERT_EQ(run("ip", {"netns", "add", nsB_}).code, 0);
        madeB_ = true;
        const QString va = "va" + id, vb = "vb" + id;
        const QList<QStringList> steps = {
            {"link", "add", va, "netns", nsA_, "type", "veth", "peer", "name", vb, "netns", nsB_},
            {"-n", nsA_, "addr", "add", "10.77.0.1/24", "dev", va},
            {"-n", nsA_, "addr", "add", "10.77.0.11/24", "dev", va},
            {"-n", nsA_, "link", "set", va, "up"},
            {"-n", nsA_, "link", "set", "lo", "up"},
            {"-n", nsB_, "addr", "add", "10.77.0.2/24", "dev", vb},
            {"-n", nsB_, "addr", "add", "10.77.0.3/24", "dev", vb},
            // A sender outside the scanning interface's network, routed to it.
            {"-n", nsB_, "addr", "add", "10.88.0.5/24", "dev", vb},
            {"-n", nsB_, "link", "set", vb, "up"},
            {"-n", nsB_, "link", "set", "lo", "up"},
        };
        for (const QStringList& s : steps) {
            const Ran r = run("ip", s);
            ASSERT_EQ(r.code, 0) << s.join(' ').toStdString() << ": " << r.out.toStdString();
        }
        const Ran route = run("ip", {"-n", nsA_, "route", "add", "10.88.0.0/24", "dev", va});
        ASSERT_EQ(route.code, 0) << route.out.toStdString();
        va_ = va;
        ASSERT_TRUE(tmp_.isValid());
    }

    void TearDown() override
    {
        for (auto* p : {probe_.get(), devsim_.get(), tcpdump_.get()}) {
            if (p && p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(2000);
            }
        }
        if (madeA_)
            run("ip", {"netns", "del", nsA_});
        if (madeB_)
            run("ip", {"netns", "del", nsB_});
    }

    std::unique_ptr<QProcess> inNs(const QString& ns, const QString& program, const QStringList& args,
                                   QProcess::ProcessChannelMode mode = QProcess::SeparateChannels)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(mode);
        p->start("ip", QStringList{"netns", "exec", ns, program} + args);
        return p;
    }

    // tshark rows of the capture so far: one list of fields per packet.
    QList<QStringList> rows(const QString& filter, const QStringList& fields)
    {
        QStringList args{"-r", pcap(), "-Y", filter, "-T", "fields", "-E", "separator=,"};
        for (const QString& f : fields)
            args << "-e" << f;
        const Ran r = run("tshark", args);
        QList<QStringList> out;
        for (const QByteArray& line : r.out.split('\n'))
            if (!line.trimmed().isEmpty() && !line.startsWith("Running as"))
                out << QString::fromUtf8(line.trimmed()).split(',');
        return out;
    }

    QString pcap() const { return tmp_.path() + "/probes.pcap"; }

    QString nsA_, nsB_, va_;
    bool madeA_ = false, madeB_ = false;
    QTemporaryDir tmp_;
    std::unique_ptr<QProcess> tcpdump_, devsim_, probe_;
};

}  // namespace

TEST_F(NetDiscoveryNetns, ScanProbesIndicesRepeatsAndLateAnswer)
{
    tcpdump_ = inNs(nsA_, "tcpdump", {"-i", va_, "-n", "-U", "-w", pcap(), "udp or icmp"});
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            return tcpdump_->readAllStandardError().contains("listening on") ||
                   tcpdump_->state() == QProcess::NotRunning;
        },
        10000));
    ASSERT_EQ(tcpdump_->state(), QProcess::Running);

    devsim_ = inNs(
        nsB_, VN_DEVSIM,
        {"--key", QString::fromLatin1(kKey), "--address", "10.77.0.2", "--cameras", "2", "--interface", "10.77.0.2"});
    QByteArray devsimOut;
    ASSERT_TRUE(vn::test::waitUntil([&] {
        devsimOut += devsim_->readAllStandardOutput();
        return devsimOut.contains("vn-devsim: ready") || devsim_->state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(devsimOut.contains("ready")) << devsim_->readAllStandardError().toStdString();

    probe_ = inNs(nsA_, VN_REGISTRY_PROBE, {"--key", QString::fromLatin1(kKey)});
    QByteArray out;
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            out += probe_->readAllStandardOutput();
            return out.contains("scanend") || probe_->state() == QProcess::NotRunning;
        },
        30000))
        << out.toStdString();
    ASSERT_TRUE(out.contains("scanend")) << out.toStdString() << probe_->readAllStandardError().toStdString();

    // The second scan request is refused while the first runs; the scan ends by itself.
    EXPECT_TRUE(out.contains("scan 0\nscan -2\n")) << out.toStdString();
    EXPECT_TRUE(QRegularExpression("scanend \\d+ 1").match(QString::fromUtf8(out)).hasMatch());
    // The first cameras get the first indices, in the order they answered; repeated
    // answers keep them.
    QStringList added = QString::fromUtf8(out).split('\n').filter(QRegularExpression("^added "));
    ASSERT_EQ(added.size(), 2) << out.toStdString();
    EXPECT_TRUE(QRegularExpression("^added 2147483649 10\\.77\\.0\\.[23] Sim Camera [12]$").match(added[0]).hasMatch())
        << added[0].toStdString();
    EXPECT_TRUE(QRegularExpression("^added 2147483650 10\\.77\\.0\\.[23] Sim Camera [12]$").match(added[1]).hasMatch())
        << added[1].toStdString();
    EXPECT_NE(added[0].right(1), added[1].right(1));
    EXPECT_TRUE(out.contains("changed 2147483649")) << out.toStdString();
    EXPECT_TRUE(out.contains("changed 2147483650")) << out.toStdString();

    // Ten passes, two probes each (one per address), TTL 1, each on the first 100 ms tick
    // more than 500 ms after the pass before: six ticks apart, or five when the later tick
    // runs later in its slot than the one of the pass before (a loaded machine).
    const QString probeFilter = "ip.dst==224.0.0.251 && udp.dstport==2022";
    const QStringList probeFields{"frame.time_relative", "ip.src", "ip.ttl", "udp.srcport"};
    QList<QStringList> probes;
    // the capture of the last pass may trail the scan's end a little
    vn::test::waitUntil([&] { return (probes = rows(probeFilter, probeFields)).size() >= 20; }, 5000);
    ASSERT_EQ(probes.size(), 20);
    std::map<QString, QList<double>> times;
    std::map<QString, quint16> firstPort;
    for (const QStringList& p : probes) {
        ASSERT_EQ(p.size(), 4);
        EXPECT_EQ(p[2], "1");
        times[p[1]] << p[0].toDouble();
        if (!firstPort.count(p[1]))
            firstPort[p[1]] = p[3].toUShort();
    }
    ASSERT_EQ(times.size(), 2u);
    ASSERT_EQ(times["10.77.0.1"].size(), 10);
    ASSERT_EQ(times["10.77.0.11"].size(), 10);
    double sum = 0;
    QStringList gaps;
    for (int i = 1; i < 10; ++i) {
        const double gap = times["10.77.0.1"][i] - times["10.77.0.1"][i - 1];
        EXPECT_GT(gap, 0.3);  // one late probe shortens the next gap; the mean is checked below
        EXPECT_LT(gap, 1.5);
        sum += gap;
        gaps << QString::number(gap, 'f', 3);
        EXPECT_LT(std::abs(times["10.77.0.11"][i] - times["10.77.0.1"][i]), 0.1);  // same pass
    }
    std::printf("probe gaps (s): %s\n", qPrintable(gaps.join(' ')));
    // Only the first probe's own delay after its tick counts against the 500 ms floor.
    EXPECT_GT(sum / 9, 0.5);
    EXPECT_LT(sum / 9, 0.8);

    // An answer naming another address than its sender's: the link goes to the sender.
    std::map<QString, quint16> lastPort;
    for (const QStringList& p : probes)
        lastPort[p[1]] = p[3].toUShort();
    const QString forged = tmp_.path() + "/forged.bin";
    {
        QFile f(forged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(discoveryAnswer("FORGED-1", "10.77.0.99"));
    }
    const Ran sentForged = run("ip", {"netns", "exec", nsB_, "socat", "-u", "OPEN:" + forged,
                                      QString("UDP-SENDTO:10.77.0.1:%1,bind=10.77.0.3").arg(lastPort["10.77.0.1"])});
    ASSERT_EQ(sentForged.code, 0) << sentForged.out.toStdString();
    ASSERT_TRUE(vn::test::waitUntil([&] {
        out += probe_->readAllStandardOutput();
        return out.contains("FORGED-1");
    }));
    EXPECT_TRUE(out.contains("added 2147483651 10.77.0.3 FORGED-1")) << out.toStdString();

    // An answer from outside the interface's network is dropped: the on-network answer sent
    // after it is registered, it is not.
    const auto sendAnswer = [&](const char* id, const char* from) {
        const QString file = tmp_.path() + "/" + id + ".bin";
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return -1;
        f.write(discoveryAnswer(id, from));
        f.close();
        return run("ip", {"netns", "exec", nsB_, "socat", "-u", "OPEN:" + file,
                          QString("UDP-SENDTO:10.77.0.1:%1,bind=%2").arg(lastPort["10.77.0.1"]).arg(from)})
            .code;
    };
    ASSERT_EQ(sendAnswer("OFFNET-1", "10.88.0.5"), 0);
    ASSERT_EQ(sendAnswer("ONNET-2", "10.77.0.3"), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] {
        out += probe_->readAllStandardOutput();
        return out.contains("ONNET-2");
    }));
    EXPECT_FALSE(out.contains("OFFNET-1")) << out.toStdString();

    // An answer 11 s after the first probe finds its socket released: the registry's
    // side refuses the port and registers nothing.
    const QString late = tmp_.path() + "/late.bin";
    {
        QFile f(late);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(discoveryAnswer("LATE-1"));
    }
    const double due = times["10.77.0.1"][0] + 11.0;
    const auto lastPacket = [&] {
        const auto all = rows("frame", {"frame.time_relative"});
        return all.isEmpty() ? 0.0 : all.last()[0].toDouble();
    };
    // Capture time moves with the devsim's answers and the later probes only; wait for
    // the wall clock instead, measured from the first probe's capture time.
    QElapsedTimer since;
    since.start();
    const double nowCapture = lastPacket();
    const qint64 waitMs = static_cast<qint64>((due - nowCapture) * 1000) + 200;
    ASSERT_TRUE(vn::test::waitUntil([&] { return since.elapsed() >= waitMs; }, 20000));
    const Ran sent = run("ip", {"netns", "exec", nsB_, "socat", "-u", "OPEN:" + late,
                                QString("UDP-SENDTO:10.77.0.1:%1,bind=10.77.0.2").arg(firstPort["10.77.0.1"])});
    ASSERT_EQ(sent.code, 0) << sent.out.toStdString();
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            return !rows(QString("icmp.type==3 && icmp.code==3 && udp.dstport==%1").arg(firstPort["10.77.0.1"]),
                         {"frame.time_relative"})
                        .isEmpty();
        },
        10000));
    probe_->closeWriteChannel();
    EXPECT_TRUE(probe_->waitForFinished(10000));
    out += probe_->readAllStandardOutput();
    EXPECT_FALSE(out.contains("LATE-1")) << out.toStdString();
}
