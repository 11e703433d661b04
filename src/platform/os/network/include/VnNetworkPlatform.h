#pragma once

// The computer's own Wi-Fi network: its name and whether it is protected. The Linux
// backend asks NetworkManager through `nmcli` (run with an argument list and a time
// limit); tests install the simulated backend or point the nmcli backend at a fake
// program.
//
// Threads: any thread; calls block until the program has answered or was killed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vn::os::network {

struct WifiNetwork {
    std::string ssid;
    std::string security;  // "" for an open network
    bool isProtected() const { return !security.empty(); }
};

class WifiBackend {
public:
    virtual ~WifiBackend() = default;
    // The network the computer is connected to over Wi-Fi, if any.
    virtual std::optional<WifiNetwork> activeWifi() = 0;
};

std::shared_ptr<WifiBackend> wifiBackend();
// Installs a backend (null restores the platform's own); returns the previous one.
std::shared_ptr<WifiBackend> setWifiBackend(std::shared_ptr<WifiBackend> backend);

// Result of running an outside program.
struct ProgramResult {
    bool started = false;
    bool timedOut = false;    // killed at the time limit
    int exitStatus = -1;      // exit code, or -1 when it did not exit normally
    std::string output;       // standard output, at most maxOutput bytes
};

// Runs `path` (absolute) with `args` (args[0] is the program name) and the current
// environment; no shell. Standard error goes to /dev/null, standard input is
// /dev/null. The child is killed when it runs longer than timeoutMs.
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args, int timeoutMs,
                         size_t maxOutput = 64 * 1024);

// nmcli terse output ("-t"): fields split at ':' with "\:" and "\\" unescaped.
std::vector<std::string> splitTerseLine(const std::string& line);
// The active entry of `nmcli -t -f ACTIVE,SSID,SECURITY device wifi list`.
std::optional<WifiNetwork> parseActiveWifi(const std::string& output);

}  // namespace vn::os::network

namespace vn::os::network {

// The host's IPv4 neighbour table: the link-layer address it holds for a neighbour. The
// Linux backend reads /proc/net/arp of the caller's network namespace; tests install a
// backend of their own.
//
// Threads: any thread; calls do not block on the network.
class NeighbourBackend {
public:
    virtual ~NeighbourBackend() = default;
    // The MAC address ("aa:bb:cc:dd:ee:ff", lower case) of a complete entry for the IPv4
    // address (dotted text); empty when the table has none.
    virtual std::string macOf(const std::string& ipv4) = 0;
    // Makes the system resolve the address, so that a later macOf finds it: sends one
    // empty UDP datagram to its discard port.
    virtual void resolve(const std::string& ipv4) = 0;

    struct Entry {
        std::string mac;     // as macOf; empty when the table has no usable entry
        bool fresh = false;  // reachable now, or confirmed within the asked age
    };
    // The entry for the IPv4 address and whether traffic confirmed it recently: reachable,
    // static, or confirmed at most confirmedWithinMs ago. An entry whose MAC changed counts
    // as unconfirmed until traffic confirms it again. The default serves tables without
    // states (tests): every entry is fresh.
    virtual Entry entryOf(const std::string& ipv4, int64_t confirmedWithinMs)
    {
        (void)confirmedWithinMs;
        std::string mac = macOf(ipv4);
        const bool known = !mac.empty();
        return {std::move(mac), known};
    }
};

std::shared_ptr<NeighbourBackend> neighbourBackend();
// Installs a backend (null restores the platform's own); returns the previous one.
std::shared_ptr<NeighbourBackend> setNeighbourBackend(std::shared_ptr<NeighbourBackend> backend);

// The MAC of a complete entry for ipv4 in /proc/net/arp text; empty when there is none.
std::string macFromProcNetArp(const std::string& text, const std::string& ipv4);

}  // namespace vn::os::network
