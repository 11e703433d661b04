// The one backend choice point: VN_SIMULATE picks the registered simulated backends
// (with or without a usable scenario), otherwise the Linux ones are made.
#include "VnBackends.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <QtGlobal>

using vn::os::BackendSlot;
using vn::os::Backends;

namespace {

struct Area {
    virtual ~Area() = default;
    virtual const char* kind() const = 0;
};
struct LinuxArea : Area {
    const char* kind() const override { return "linux"; }
};
struct SimArea : Area {
    const char* kind() const override { return "sim"; }
};
// An area that FakeSimulated::make() does not know, used to reach the fallback.
struct OtherArea {};

// Counts calls of both Linux makers. It is a global because the makers are plain functions, and
// simulate() sets it back to 0.
int g_linuxMade = 0;
std::shared_ptr<Area> makeLinux()
{
    ++g_linuxMade;
    return std::make_shared<LinuxArea>();
}
std::shared_ptr<OtherArea> makeOtherLinux()
{
    ++g_linuxMade;
    return std::make_shared<OtherArea>();
}

// Simulated side with a scripted loading result. It counts its calls, so tests can check how often
// the scenario is read and backends are made.
class FakeSimulated : public vn::os::SimulatedBackends {
public:
    explicit FakeSimulated(bool loads) : loads_(loads) {}
    bool loadScenario(const std::string& scenario, std::string* name, std::string* error) override
    {
        ++loads;
        seen = scenario;
        if (!loads_) {
            *error = "devices[0].productId: not an id";
            return false;
        }
        *name = "named-" + scenario;
        return true;
    }
    // Works whatever loadScenario() returned, so a test can still get a simulated backend after a
    // failed load. Null stands for an area that is not covered.
    std::shared_ptr<void> make(std::type_index area) override
    {
        ++makes;
        if (area == typeid(Area))
            return std::make_shared<SimArea>();
        return nullptr;
    }
    int loads = 0;
    int makes = 0;
    std::string seen;

private:
    bool loads_;
};

// The variable, the registration and the choice outlive a single test, so the fixture clears them
// after each one.
class BackendChoice : public ::testing::Test {
protected:
    void TearDown() override
    {
        qunsetenv("VN_SIMULATE");
        Backends::registerSimulated(nullptr);
        Backends::resetChoice();
    }
    // Prepares a fresh choice; a null value removes the variable. The reset follows the variable
    // and the registration, so the next choice is made from both new settings. It can be called
    // again within a test.
    void simulate(const char* value, std::shared_ptr<vn::os::SimulatedBackends> sim)
    {
        if (value)
            qputenv("VN_SIMULATE", value);
        else
            qunsetenv("VN_SIMULATE");
        Backends::registerSimulated(std::move(sim));
        Backends::resetChoice();
        g_linuxMade = 0;
    }
};

}  // namespace

TEST_F(BackendChoice, WithoutTheVariableTheLinuxBackendIsMadeSilently)
{
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        auto sim = std::make_shared<FakeSimulated>(true);
        simulate(value, sim);
        // Created before the first get(), so messages logged while the choice is made are
        // captured.
        vn::test::LogCapture log;
        BackendSlot<Area> slot("area", makeLinux);
        EXPECT_STREQ(slot.get()->kind(), "linux");
        EXPECT_EQ(slot.get(), slot.get());  // made once
        EXPECT_EQ(g_linuxMade, 1);
        EXPECT_EQ(sim->loads, 0);
        EXPECT_EQ(sim->makes, 0);
        EXPECT_FALSE(Backends::choice().simulated);
        EXPECT_EQ(log.count(QStringLiteral("[Backends]")), 0);
    }
}

TEST_F(BackendChoice, AScenarioPicksTheSimulatedBackendsOnce)
{
    auto sim = std::make_shared<FakeSimulated>(true);
    simulate("two-cams", sim);
    vn::test::LogCapture log;
    BackendSlot<Area> a("area", makeLinux);
    BackendSlot<Area> b("area", makeLinux);
    EXPECT_STREQ(a.get()->kind(), "sim");
    EXPECT_STREQ(b.get()->kind(), "sim");
    EXPECT_EQ(g_linuxMade, 0);
    EXPECT_EQ(sim->loads, 1);  // the scenario is read once per process
    EXPECT_EQ(sim->seen, "two-cams");
    // Each slot asks for its own backend, although both share one loaded scenario.
    EXPECT_EQ(sim->makes, 2);
    EXPECT_TRUE(Backends::choice().scenarioLoaded);
    // The name comes from loadScenario(), not from the variable: "two-cams" is logged as
    // "named-two-cams".
    EXPECT_EQ(log.count(QStringLiteral("[Backends] simulated devices of scenario named-two-cams"), QtInfoMsg), 1);
    EXPECT_EQ(log.count(QStringLiteral("[Backends]")), 1);

    // A test's own backend still wins, and null brings the choice's one back.
    auto mine = std::make_shared<LinuxArea>();
    a.set(mine);
    EXPECT_EQ(a.get(), mine);
    a.set(nullptr);
    EXPECT_STREQ(a.get()->kind(), "sim");
}

TEST_F(BackendChoice, AnUnusableScenarioKeepsTheLinuxBackendsOut)
{
    auto sim = std::make_shared<FakeSimulated>(false);
    simulate("/tmp/broken.json", sim);
    vn::test::LogCapture log;
    BackendSlot<Area> slot("area", makeLinux);
    // A failed load still leads to simulated backends, so a broken scenario never ends up on the
    // Linux ones.
    EXPECT_STREQ(slot.get()->kind(), "sim");
    EXPECT_EQ(g_linuxMade, 0);
    EXPECT_TRUE(Backends::choice().simulated);
    EXPECT_FALSE(Backends::choice().scenarioLoaded);
    const QString line = QStringLiteral(
        "[Backends] scenario /tmp/broken.json cannot be used: devices[0].productId: not an id");
    EXPECT_EQ(log.count(line, QtCriticalMsg), 1) << log.messages().join('\n').toStdString();
    EXPECT_EQ(log.count(QStringLiteral("[Backends]")), 1);
}

TEST_F(BackendChoice, WithoutSimulatedBackendsTheLinuxOnesStaySaidSo)
{
    simulate("gimbal-camera", nullptr);
    vn::test::LogCapture log;
    BackendSlot<Area> slot("area", makeLinux);
    // The variable is set but nothing is registered: the Linux backend is used, and a critical
    // message tells of it.
    EXPECT_STREQ(slot.get()->kind(), "linux");
    EXPECT_EQ(log.count(QStringLiteral("this program has no simulated devices"), QtCriticalMsg), 1);

    // An area the simulation does not cover is named.
    simulate("gimbal-camera", std::make_shared<FakeSimulated>(true));
    BackendSlot<OtherArea> other("other area", makeOtherLinux);
    EXPECT_NE(other.get(), nullptr);
    // simulate() has reset the counter, so this 1 is the call of makeOtherLinux alone.
    EXPECT_EQ(g_linuxMade, 1);
    EXPECT_EQ(log.count(QStringLiteral("[Backends] no simulated backend for other area"), QtCriticalMsg), 1);
}
