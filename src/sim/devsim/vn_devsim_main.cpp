// vn-devsim: simulated network cameras on this machine's sockets, for running the
// program (or its tests) without a camera. See --help.

#include "VnDevSim.h"
#include "VnDevSimSavedList.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <memory>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

volatile sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

void usage(FILE *out)
{
    std::fprintf(out, "usage: vn-devsim [options]\n"
                      "  --name TEXT          camera name (default \"Sim Camera\")\n"
                      "  --id TEXT            camera id (default SIM-0001)\n"
                      "  --model TEXT         camera model (default VN-SIM)\n"
                      "  --address IPV4       control link address of the first camera (default 127.0.0.1)\n"
                      "  --cameras N          N cameras on consecutive addresses (default 1)\n"
                      "  --port N             control link port (default 2023)\n"
                      "  --interface IPV4     answer probes on the interface with this address (repeatable;\n"
                      "                       default: the camera's own address)\n"
                      "  --no-discovery       do not answer probes\n"
                      "  --key TEXT           16-character link key (default: the cameras' key)\n"
                      "  --verify MODE        accept (default), refuse or missing\n"
                      "  --silent-heartbeat   take heartbeats without acknowledging them\n"
                      "  --burst BYTES        after verifying, send replies of at least BYTES in one write\n"
                      "  --rist-push          answer a RIST push start by sending a test pattern with ffmpeg\n"
                      "  --vntp-push H264,AAC answer a vntp push start by streaming these H.264 and AAC (ADTS)\n"
                      "                       files through a simulated vntp sender\n"
                      "  --vntp-audio-pause FILE,MS\n"
                      "                       once FILE exists, hold the vntp audio for MS milliseconds, then\n"
                      "                       send what was held at once (one time)\n"
                      "  --vntp-model         give the camera a model that streams over vntp (R4721)\n"
                      "  --alias TEXT         the alias the camera reports (default: none)\n"
                      "  --ssid TEXT          the Wi-Fi network the camera reports itself joined to (default: none)\n"
                      "  --privacy-time N     the privacy trigger time the camera reports, in seconds\n"
                      "  --push-formats LIST  the RIST push (preview) formats the camera reports, e.g.\n"
                      "                       2560x1440@30,1920x1080@30 (each may add :MAX:DEFAULT:MIN kbit/s;\n"
                      "                       default: none)\n"
                      "  --save-record FILE   add the (first) camera's Wi-Fi record to the program's saved\n"
                      "                       device list FILE (wiressDeviceListConfig.json), keeping other entries\n"
                      "  --forge-answers N    answer each probe also with N answers of ids never used before\n"
                      "  --malformed-frames N once the application is verified, send N malformed frames a\n"
                      "                       second on the control link (each dropped by the receiver)\n");
}

bool nextAddress(const std::string &base, int k, std::string *out)
{
    in_addr a{};
    if (::inet_pton(AF_INET, base.c_str(), &a) != 1)
        return false;
    a.s_addr = htonl(ntohl(a.s_addr) + static_cast<uint32_t>(k));
    char buf[INET_ADDRSTRLEN];
    if (!::inet_ntop(AF_INET, &a, buf, sizeof buf))
        return false;
    *out = buf;
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    vn::sim::DevSimConfig base;
    base.key = vn::sim::DevSimConfig::defaultKey();
    base.ntpExchange = true;  // time sync asks the application's time server
    base.logLinks = true;
    int cameras = 1;
    bool discovery = true;
    std::string saveRecord;
    enum {
        kName = 1,
        kId,
        kModel,
        kAddress,
        kCameras,
        kPort,
        kInterface,
        kNoDiscovery,
        kKey,
        kVerify,
        kSilent,
        kBurst,
        kRistPush,
        kVntpPush,
        kVntpAudioPause,
        kVntpModel,
        kSaveRecord,
        kAlias,
        kSsid,
        kPrivacyTime,
        kPushFormats,
        kForge,
        kMalformed,
        kHelp
    };
    static const option opts[] = {
        {"name", required_argument, nullptr, kName},
        {"id", required_argument, nullptr, kId},
        {"model", required_argument, nullptr, kModel},
        {"address", required_argument, nullptr, kAddress},
        {"cameras", required_argument, nullptr, kCameras},
        {"port", required_argument, nullptr, kPort},
        {"interface", required_argument, nullptr, kInterface},
        {"no-discovery", no_argument, nullptr, kNoDiscovery},
        {"key", required_argument, nullptr, kKey},
        {"verify", required_argument, nullptr, kVerify},
        {"silent-heartbeat", no_argument, nullptr, kSilent},
        {"burst", required_argument, nullptr, kBurst},
        {"rist-push", no_argument, nullptr, kRistPush},
        {"vntp-push", required_argument, nullptr, kVntpPush},
        {"vntp-audio-pause", required_argument, nullptr, kVntpAudioPause},
        {"vntp-model", no_argument, nullptr, kVntpModel},
        {"save-record", required_argument, nullptr, kSaveRecord},
        {"alias", required_argument, nullptr, kAlias},
        {"ssid", required_argument, nullptr, kSsid},
        {"privacy-time", required_argument, nullptr, kPrivacyTime},
        {"push-formats", required_argument, nullptr, kPushFormats},
        {"forge-answers", required_argument, nullptr, kForge},
        {"malformed-frames", required_argument, nullptr, kMalformed},
        {"help", no_argument, nullptr, kHelp},
        {nullptr, 0, nullptr, 0},
    };
    for (int c; (c = getopt_long(argc, argv, "", opts, nullptr)) != -1;) {
        const std::string arg = optarg ? optarg : "";
        switch (c) {
        case kName: base.name = arg; break;
        case kId: base.id = arg; break;
        case kModel: base.model = arg; break;
        case kAddress: base.address = arg; break;
        case kCameras: cameras = std::atoi(arg.c_str()); break;
        case kPort: base.controlPort = static_cast<uint16_t>(std::atoi(arg.c_str())); break;
        case kInterface: base.interfaces.push_back(arg); break;
        case kNoDiscovery: discovery = false; break;
        case kKey:
            if (arg.size() != base.key.size()) {
                std::fprintf(stderr, "vn-devsim: --key takes exactly 16 characters\n");
                return 2;
            }
            std::memcpy(base.key.data(), arg.data(), base.key.size());
            break;
        case kVerify:
            if (arg == "accept")
                base.verify = vn::sim::DevSimConfig::Verify::Accept;
            else if (arg == "refuse")
                base.verify = vn::sim::DevSimConfig::Verify::Refuse;
            else if (arg == "missing")
                base.verify = vn::sim::DevSimConfig::Verify::Missing;
            else {
                std::fprintf(stderr, "vn-devsim: --verify takes accept, refuse or missing\n");
                return 2;
            }
            break;
        case kSilent: base.silentHeartbeat = true; break;
        case kBurst: base.burstBytes = static_cast<size_t>(std::strtoul(arg.c_str(), nullptr, 10)); break;
        case kRistPush: base.pushProgram = "ffmpeg"; break;
        case kVntpPush: {
            const size_t comma = arg.find(',');
            if (comma == std::string::npos || comma == 0 || comma + 1 == arg.size()) {
                std::fprintf(stderr, "vn-devsim: --vntp-push takes H264,AAC\n");
                return 2;
            }
            base.vntpPush = true;
            base.vntpH264 = arg.substr(0, comma);
            base.vntpAac = arg.substr(comma + 1);
            break;
        }
        case kVntpAudioPause: {
            const size_t comma = arg.rfind(',');
            const int ms = comma == std::string::npos ? 0 : std::atoi(arg.c_str() + comma + 1);
            if (comma == 0 || ms <= 0) {
                std::fprintf(stderr, "vn-devsim: --vntp-audio-pause takes FILE,MS\n");
                return 2;
            }
            base.vntpAudioPauseTrigger = arg.substr(0, comma);
            base.vntpAudioPauseMs = ms;
            break;
        }
        case kVntpModel: base.model = "R4721"; break;
        case kSaveRecord: saveRecord = arg; break;
        case kAlias: base.alias = arg; break;
        case kSsid: base.ssid = arg; break;
        case kPrivacyTime: base.privacyTime = std::atoi(arg.c_str()); break;
        case kPushFormats: {
            std::string error;
            if (!vn::sim::parsePushFormats(arg, &base.pushFormats, &error)) {
                std::fprintf(stderr, "vn-devsim: --push-formats: %s\n", error.c_str());
                return 2;
            }
            break;
        }
        case kForge: base.forgedAnswers = std::atoi(arg.c_str()); break;
        case kMalformed: base.malformedPerSecond = std::atoi(arg.c_str()); break;
        case kHelp: usage(stdout); return 0;
        default: usage(stderr); return 2;
        }
    }
    if (cameras < 1 || cameras > 250) {
        std::fprintf(stderr, "vn-devsim: --cameras takes 1 to 250\n");
        return 2;
    }
    if (!discovery)
        base.discoveryPort = 0;
    if (!saveRecord.empty()) {
        const std::string id = cameras > 1 ? base.id + "-1" : base.id;
        const std::string name = cameras > 1 ? base.name + " 1" : base.name;
        std::string error;
        // A camera of the vntp model is saved with the vntp type.
        const int type = base.model == "R4721" ? 0x0117 : vn::sim::kSavedWifiType;
        if (!vn::sim::addSavedCameraRecord(saveRecord, id, name, &error, type, base.address)) {
            std::fprintf(stderr, "vn-devsim: %s\n", error.c_str());
            return 1;
        }
        std::printf("vn-devsim: saved record %s in %s\n", vn::sim::savedCameraKey(id, type).c_str(),
                    saveRecord.c_str());
    }

    std::vector<std::unique_ptr<vn::sim::DevSim>> sims;
    for (int k = 0; k < cameras; ++k) {
        vn::sim::DevSimConfig cfg = base;
        if (!nextAddress(base.address, k, &cfg.address)) {
            std::fprintf(stderr, "vn-devsim: bad address %s\n", base.address.c_str());
            return 2;
        }
        if (cameras > 1) {
            cfg.name += " " + std::to_string(k + 1);
            cfg.id += "-" + std::to_string(k + 1);
        }
        if (base.interfaces.empty())
            cfg.interfaces = {cfg.address};
        auto sim = std::make_unique<vn::sim::DevSim>(cfg);
        std::string error;
        if (!sim->start(&error)) {
            std::fprintf(stderr, "vn-devsim: camera %s: %s\n", cfg.name.c_str(), error.c_str());
            return 1;
        }
        std::printf("vn-devsim: camera \"%s\" id %s model %s on %s:%u\n", cfg.name.c_str(), cfg.id.c_str(),
                    cfg.model.c_str(), cfg.address.c_str(), sim->controlPort());
        sims.push_back(std::move(sim));
    }
    std::printf("vn-devsim: ready\n");
    std::fflush(stdout);

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    while (!g_stop)
        ::pause();
    sims.clear();
    return 0;
}
