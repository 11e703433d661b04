/*
 * Answers which Wi-Fi network the computer is on by running nmcli once per call and handing its
 * terse output to parseActiveWifi; nothing is cached between calls.
 */
#include "VnNmcliWifi.h"

namespace vn::os::network {

namespace {

class NmcliWifi final : public WifiBackend {
public:
    NmcliWifi(std::string program, int timeoutMs) : program_(std::move(program)), timeoutMs_(timeoutMs) {}

    std::optional<WifiNetwork> activeWifi() override
    {
        // Known networks only: no rescan, so the answer comes at once.
        const ProgramResult r = runProgram(
            program_, {"nmcli", "-t", "-f", "ACTIVE,SSID,SECURITY", "device", "wifi", "list", "--rescan", "no"},
            timeoutMs_);
        // A failed run and a killed one give the same empty result, so the caller cannot tell them
        // from having no Wi-Fi connection.
        if (!r.started || r.timedOut || r.exitStatus != 0)
            return std::nullopt;
        return parseActiveWifi(r.output);
    }

private:
    std::string program_;
    int timeoutMs_;
};

}  // namespace

std::shared_ptr<WifiBackend> makeNmcliWifiBackend(std::string program, int timeoutMs)
{
    return std::make_shared<NmcliWifi>(std::move(program), timeoutMs);
}

}  // namespace vn::os::network
