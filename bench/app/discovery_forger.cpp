// discovery_forger: answers the program's discovery probes with a steady stream of
// invented cameras, each id used once, for bench_discovery_flood.sh. It listens on the
// discovery group like a camera and sends to the socket of the newest probe while that
// socket still listens.
//
//   discovery_forger [--count N] [--seconds S] [--interface IPV4] [--prefix TEXT]
//
// Sending starts with the first probe and spreads N answers (default 40000) evenly over S
// seconds (default 60); a stretch without a listening socket is made up at once when the
// next probe comes. Prints "forger: ready", a progress line every 5 s and at the end
// "forger: N answers sent in T s".

#include "VlinkSimCamera.h"
#include "VnDevSim.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint16_t kDiscoveryPort = 2022;
constexpr const char* kGroup = "224.0.0.251";
// A probe's socket listens for 10 s; answers go to it for a little less.
constexpr double kProbeLifeS = 9.0;

template <size_t N> void putText(char (&field)[N], const std::string& value)
{
    std::strncpy(field, value.c_str(), N - 1);
    field[N - 1] = '\0';
}

double nowS()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv)
{
    long count = 40000;
    double seconds = 60;
    std::string itf = "127.0.0.1";
    std::string prefix = "FLOOD";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--count")
            count = std::atol(argv[i + 1]);
        else if (opt == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (opt == "--interface")
            itf = argv[i + 1];
        else if (opt == "--prefix")
            prefix = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: discovery_forger [--count N] [--seconds S] [--interface IPV4] [--prefix T]\n");
            return 2;
        }
    }
    if (count <= 0 || seconds <= 0)
        return 2;

    const int listen = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(kDiscoveryPort);
    ip_mreq m{};
    sockaddr_in self{};
    self.sin_family = AF_INET;
    if (listen < 0 || ::bind(listen, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
        ::inet_pton(AF_INET, kGroup, &m.imr_multiaddr) != 1 ||
        ::inet_pton(AF_INET, itf.c_str(), &m.imr_interface) != 1 ||
        ::setsockopt(listen, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) != 0) {
        std::perror("forger: discovery socket");
        return 1;
    }
    self.sin_addr = m.imr_interface;
    const int out = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (out < 0 || ::bind(out, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
        std::perror("forger: answer socket");
        return 1;
    }

    vn::sim::VlinkLinkConfig link;
    link.key = vn::sim::DevSimConfig::defaultKey();
    sockaddr_in to{};
    long sent = 0;
    vn::sim::VlinkSimCamera cam(link, [&](const uint8_t* f, size_t n) {
        if (::sendto(out, f, n, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == static_cast<ssize_t>(n))
            ++sent;
    });
    lib_vlink_device_discovery_probe_resp_info_s answer{};
    putText(answer.src_ip, itf);
    putText(answer.device_model, "VN-SIM");
    answer.battery_level = 80;
    putText(answer.wifi_ssid, "sim-wifi");
    answer.wifi_rssi = -40;

    std::vector<uint8_t> probe;
    std::vector<uint8_t> buf(65536);
    double probeAt = 0, start = 0, lastReport = 0;
    long made = 0;
    std::printf("forger: ready\n");
    std::fflush(stdout);
    while (made < count) {
        const double now = nowS();
        const bool listening = !probe.empty() && now - probeAt < kProbeLifeS;
        // Answers due by now; at most a few hundred in one go so probes are still read.
        const long due = start == 0 ? 0 : std::min<long>(count, static_cast<long>((now - start) / seconds * count) + 1);
        if (listening) {
            for (int k = 0; made < due && k < 200; ++k) {
                putText(answer.device_id, prefix + "-" + std::to_string(++made));
                putText(answer.device_name, prefix + "-" + std::to_string(made));
                cam.setReply(LIB_VLINK_CMD_device_discovery_probe_set, &answer, sizeof answer);
                cam.feed(probe.data(), probe.size());
            }
        }
        if (start != 0 && now - lastReport >= 5) {
            lastReport = now;
            std::printf("forger: %ld answers sent after %.1f s\n", sent, now - start);
            std::fflush(stdout);
        }
        pollfd p{listen, POLLIN, 0};
        const int waitMs = listening && made < due ? 0 : listening ? 1 : 100;
        if (::poll(&p, 1, waitMs) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t flen = sizeof from;
        const ssize_t n = ::recvfrom(listen, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &flen);
        if (n <= 0)
            continue;
        probe.assign(buf.begin(), buf.begin() + n);
        to = from;
        probeAt = nowS();
        if (start == 0)
            start = probeAt;
    }
    std::printf("forger: %ld answers sent in %.1f s\n", sent, nowS() - start);
    std::fflush(stdout);
    return 0;
}
