/*
 * Checks the lookup of the active Wi-Fi network and of neighbour MAC addresses, from text parsing
 * up to whole backends. The parsers get captured output from fixture files, and runProgram is
 * tried on real system programs. The nmcli backend then joins the two, running a fake program that
 * is steered through environment variables. Failures show up as an empty optional or an empty
 * string, not as an exception.
 */
#include "VnNetworkPlatform.h"
#include "VnNmcliWifi.h"
#include "VnProcNeighbours.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace vn::os::network;

namespace {

// A file that cannot be opened gives an empty string.
std::string fixture(const std::string& name)
{
    std::ifstream f(std::string(VN_FIXTURES) + "/" + name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Sets a variable for one scope, and child processes started in that scope inherit it. The
// destructor removes the variable and does not bring back an earlier value.
struct Env {
    std::string name;
    Env(const char* n, const std::string& v) : name(n) { ::setenv(n, v.c_str(), 1); }
    ~Env() { ::unsetenv(name.c_str()); }
};

}  // namespace

TEST(OsNetwork, TerseFieldsAreUnescaped)
{
    EXPECT_EQ(splitTerseLine("yes:a\\:b:WPA2"), (std::vector<std::string>{"yes", "a:b", "WPA2"}));
    // Unescaped by the compiler, the line is yes:a\\: where the first backslash escapes the
    // second. The colon is therefore a real separator and leaves an empty last field.
    EXPECT_EQ(splitTerseLine("yes:a\\\\:"), (std::vector<std::string>{"yes", "a\\", ""}));
    // An empty line is one empty field, not an empty list.
    EXPECT_EQ(splitTerseLine(""), (std::vector<std::string>{""}));
    // A backslash before any character other than a colon or a backslash stays in the text.
    EXPECT_EQ(splitTerseLine("x\\y"), (std::vector<std::string>{"x\\y"}));
}

TEST(OsNetwork, ActiveWifiFromCapturedOutput)
{
    const struct {
        const char* file;
        bool connected;
        const char* ssid;
        bool isProtected;
    } cases[] = {
        {"nmcli_wifi_connected.txt", true, "Home: Office \\ 2", true},
        {"nmcli_wifi_open.txt", true, "CoffeeShop", false},
        {"nmcli_wifi_not_connected.txt", false, "", false},
        {"nmcli_wifi_empty.txt", false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto net = parseActiveWifi(fixture(c.file));
        // Stops on a mismatch, so the fields below are compared only when a network is both
        // expected and present.
        ASSERT_EQ(net.has_value(), c.connected);
        if (net) {
            EXPECT_EQ(net->ssid, c.ssid);
            EXPECT_EQ(net->isProtected(), c.isProtected);
        }
    }
    // The carriage return must not end up in the last field.
    EXPECT_EQ(parseActiveWifi("yes:Lab:WPA2\r\n")->security, "WPA2");
    EXPECT_FALSE(parseActiveWifi("yes::WPA2\n"));  // hidden network: no name
    EXPECT_FALSE(parseActiveWifi("yes:Lab\n"));    // not the three asked-for fields
    // Two dashes are how nmcli shows a network without security.
    EXPECT_EQ(parseActiveWifi("yes:Lab:--\n")->security, "");
}

TEST(OsNetwork, RunProgramPassesArgumentsWithoutAShell)
{
    // The list starts with the program's own name, as argv does. printf reuses its format for each
    // further argument, so three arguments give three pieces ending in a bar; a shell would have
    // run the touch and split at the semicolon.
    const ProgramResult r = runProgram("/usr/bin/printf", {"printf", "%s|", "a b", "$(touch /tmp/x)", ";ls"}, 5000);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output, "a b|$(touch /tmp/x)|;ls|");
}

TEST(OsNetwork, RunProgramFailures)
{
    // A program that cannot be run is told apart from one that ran and returned an error status.
    EXPECT_FALSE(runProgram("/nonexistent/nmcli", {"nmcli"}, 1000).started);
    const ProgramResult status = runProgram("/bin/sh", {"sh", "-c", "echo out; echo err >&2; exit 3"}, 5000);
    EXPECT_EQ(status.exitStatus, 3);
    EXPECT_EQ(status.output, "out\n");  // standard error is not captured
    // Long output is capped and drained: the child still ends normally.
    const ProgramResult big = runProgram("/usr/bin/head", {"head", "-c", "300000", "/dev/zero"}, 5000, 1000);
    // 300000 bytes are more than a pipe normally holds, so if reading stopped at the 1000-byte
    // cap, the child would block on writing until the time limit.
    EXPECT_FALSE(big.timedOut);
    EXPECT_EQ(big.exitStatus, 0);
    EXPECT_EQ(big.output.size(), 1000u);
}

TEST(OsNetwork, HangingChildIsKilledAtTheLimit)
{
    const auto t0 = std::chrono::steady_clock::now();
    const ProgramResult r = runProgram("/bin/sleep", {"sleep", "60"}, 200);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.exitStatus, -1);
    EXPECT_GE(ms, 200);
    // The upper bound is wide enough for a slow machine, yet far below the 60 seconds the child
    // would sleep.
    EXPECT_LT(ms, 10000);
    // A child that closes its output but keeps running is killed as well.
    const ProgramResult quiet = runProgram("/bin/sh", {"sh", "-c", "exec >&-; exec sleep 60"}, 200);
    // End of output does not mean end of process, so the wait for the exit has to obey the limit
    // as well.
    EXPECT_TRUE(quiet.timedOut);
}

TEST(OsNetwork, NmcliBackendThroughAFakeProgram)
{
    const std::string args = std::string(::testing::TempDir()) + "/nmcli_args.txt";
    Env a("VN_FAKE_NMCLI_ARGS", args);
    {
        Env o("VN_FAKE_NMCLI_OUTPUT", std::string(VN_FIXTURES) + "/nmcli_wifi_connected.txt");
        const auto net = makeNmcliWifiBackend(VN_FAKE_NMCLI, 5000)->activeWifi();
        ASSERT_TRUE(net);
        EXPECT_EQ(net->ssid, "Home: Office \\ 2");
        std::ifstream f(args);
        std::stringstream s;
        s << f.rdbuf();
        // The fields are requested in the order the parser expects: active flag, name, security.
        EXPECT_EQ(s.str(), "-t\n-f\nACTIVE,SSID,SECURITY\ndevice\nwifi\nlist\n--rescan\nno\n");
        // The output variable is still set, so the fake has the same good text to print and only
        // the exit status can make this call fail.
        Env st("VN_FAKE_NMCLI_STATUS", "8");  // NetworkManager not running
        EXPECT_FALSE(makeNmcliWifiBackend(VN_FAKE_NMCLI, 5000)->activeWifi());
    }
    {
        Env h("VN_FAKE_NMCLI_HANG", "1");
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(makeNmcliWifiBackend(VN_FAKE_NMCLI, 200)->activeWifi());
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    }
    EXPECT_FALSE(makeNmcliWifiBackend("/nonexistent/nmcli", 200)->activeWifi());
}

TEST(OsNetwork, NeighbourMacFromProcNetArp)
{
    const std::string table = fixture("proc_net_arp.txt");
    // Without this check, an unreadable table would satisfy all the cases that expect an empty
    // answer.
    ASSERT_FALSE(table.empty());
    const struct {
        const char* ip;
        const char* mac;
    } cases[] = {
        {"10.77.0.20", "0a:5e:00:00:00:20"},   // upper case in the table
        {"10.77.0.2", "0a:5e:00:00:00:02"},    // not a prefix match of 10.77.0.20
        {"192.168.1.1", "52:54:00:12:34:56"},  // complete and permanent
        {"10.77.0.30", ""},                    // incomplete
        {"10.77.0.99", ""},
        {"IP", ""},  // the title row is no entry
    };
    for (const auto& c : cases)
        EXPECT_EQ(macFromProcNetArp(table, c.ip), c.mac) << c.ip;
    EXPECT_EQ(makeProcNeighbourBackend(std::string(VN_FIXTURES) + "/proc_net_arp.txt")->macOf("10.77.0.20"),
              "0a:5e:00:00:00:20");
    // An unreadable table gives the same empty answer as an unknown address.
    EXPECT_EQ(makeProcNeighbourBackend("/nonexistent/arp")->macOf("10.77.0.20"), "");
}
