#include "VnNetworkPlatform.h"

#include "VnBackends.h"
#include "linux/VnNmcliWifi.h"
#include "linux/VnProcNeighbours.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vn::os::network {

namespace {
std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

VN_BACKEND_ACCESSORS(WifiBackend, "network", makeNmcliWifiBackend, wifiBackend, setWifiBackend)
VN_BACKEND_ACCESSORS(NeighbourBackend, "neighbours", makeProcNeighbourBackend, neighbourBackend, setNeighbourBackend)

std::string macFromProcNetArp(const std::string& text, const std::string& ipv4)
{
    constexpr unsigned kComplete = 0x2;  // ATF_COM
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);  // the column titles
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string ip, hwType, flags, mac;
        if (!(row >> ip >> hwType >> flags >> mac) || ip != ipv4)
            continue;
        const unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
        if (!(f & kComplete) || mac.size() != 17 || mac == "00:00:00:00:00:00")
            continue;
        for (char& c : mac)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return mac;
    }
    return {};
}

ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args, int timeoutMs, size_t maxOutput)
{
    ProgramResult result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return result;
    }
    result.started = true;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            result.timedOut = n == 0;
            break;
        }
        const ssize_t got = ::read(fds[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;  // end of output
        // Past the cap the output is drained, so the child never blocks on a full pipe.
        const size_t room = maxOutput > result.output.size() ? maxOutput - result.output.size() : 0;
        result.output.append(buf, std::min(room, static_cast<size_t>(got)));
    }
    ::close(fds[0]);

    if (result.timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    // The output may end before the child does: wait for it within the same limit.
    for (;;) {
        const pid_t w = ::waitpid(pid, &status, result.timedOut ? 0 : WNOHANG);
        if (w == pid)
            break;
        if (w < 0 && errno != EINTR)
            return result;
        if (w == 0) {
            if (Clock::now() >= deadline) {
                result.timedOut = true;
                ::kill(pid, SIGKILL);
                continue;
            }
            ::usleep(1000);
        }
    }
    if (!result.timedOut && WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}

std::vector<std::string> splitTerseLine(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == ':' || line[i + 1] == '\\')) {
            fields.back() += line[++i];
        } else if (c == ':') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::optional<WifiNetwork> parseActiveWifi(const std::string& output)
{
    size_t start = 0;
    while (start <= output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        const std::vector<std::string> f = splitTerseLine(line);
        if (f.size() != 3 || f[0] != "yes")
            continue;
        WifiNetwork net;
        net.ssid = f[1];
        if (net.ssid.empty() || net.ssid == "--")
            continue;  // hidden network without a name
        const std::string sec = trimmed(f[2]);
        net.security = sec == "--" ? std::string() : sec;
        return net;
    }
    return std::nullopt;
}

}  // namespace vn::os::network
