// The hotkey start-up step hands the manager's eight device-view signals to the
// application models, where the device view controller binds its handlers: each one
// arrives there once, with its argument.
#include "FakeHotkeyServices.h"
#include "HotkeyManager.h"
#include "HotkeyStartup.h"
#include "VnDeviceViewNeighbours.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

class Models final : public VnAppModels {
public:
    QMap<int, VnDeviceSetting> getDeviceSettingMap() override { return {}; }
};

}  // namespace

TEST(HotkeyStartup, TheEightDeviceViewSignalsReachTheApplicationModels)
{
    vn::test::PrivateHome home;
    HotkeyManager::configure({std::make_shared<FakeHotkeyServices>()});
    Models models;
    VnAppModels::install(&models);
    ASSERT_TRUE(hotkey::hotkeyManager().start());
    HotkeyManager* m = HotkeyManager::Instance();

    struct Case {
        const char* name;
        std::function<void()> emitIt;
        std::function<QSignalSpy*()> spy;
        QVariant argument;  // invalid: none
    };
    const Case cases[] = {
        {"large", [m] { emit m->sigLarge(); }, [&] { return new QSignalSpy(&models, &VnAppModels::sigLarge); }, {}},
        {"reduce", [m] { emit m->sigReduce(); }, [&] { return new QSignalSpy(&models, &VnAppModels::sigReduce); }, {}},
        {"switch", [m] { emit m->sigSwitchDevice(3); },
         [&] { return new QSignalSpy(&models, &VnAppModels::sigSwitchDevice); }, 3},
        {"ai", [m] { emit m->sigAi(); }, [&] { return new QSignalSpy(&models, &VnAppModels::sigAi); }, {}},
        {"board", [m] { emit m->sigBoard(); }, [&] { return new QSignalSpy(&models, &VnAppModels::sigBoard); }, {}},
        {"desk", [m] { emit m->sigDesk(); }, [&] { return new QSignalSpy(&models, &VnAppModels::sigDesk); }, {}},
        {"tripod", [m] { emit m->sigTripodMove(CloudPlatformDirect(3)); },
         [&] { return new QSignalSpy(&models, &VnAppModels::sigTripodMove); },
         QVariant::fromValue(CloudPlatformDirect(3))},
        {"position", [m] { emit m->sigPosition(PosButtonId(5)); },
         [&] { return new QSignalSpy(&models, &VnAppModels::sigPosition); }, QVariant::fromValue(quint8(5))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QSignalSpy> spy(c.spy());
        c.emitIt();
        ASSERT_EQ(spy->count(), 1);
        if (c.argument.isValid())
            EXPECT_EQ(spy->at(0).at(0), c.argument);
    }
    VnAppModels::install(nullptr);
}
