// The setting-module filter of the device page and the remote accessories.
#include "DeviceModuleConfigVM.h"
#include "RegistryFakes.h"
#include "RemoteDeviceVM.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Types are made from product ids; the same two numbers are given to makeDevice() further down.
constexpr auto kTypeA = DeviceType(0x0144);
constexpr auto kTypeB = DeviceType(0x00DD);

DeviceModuleConfig node(const QString& value, const QString& label, const QString& icon, const QList<DeviceType>& types,
                        const QList<DeviceModuleConfig>& children = {})
{
    DeviceModuleConfig n;
    n.setValue(value);
    n.setLabel(label);
    n.setIcon(icon);
    n.setPermissionDeviceTypes(types);
    n.setChildren(children);
    return n;
}

// The tabs themselves list no types, so whether one appears depends on its children. "advanced"
// has a single child for kTypeB and therefore must vanish for kTypeA.
QList<DeviceModuleConfig> tree()
{
    return {
        node("view", "View", ":res2/view.svg", {},
             {node("deviceMode", "", "", {kTypeA}), node("uvcParam", "", "", {kTypeB})}),
        node("advanced", "Advanced", ":res2/adv.svg", {}, {node("hdmiOutput", "", "", {kTypeB})}),
        node("status", "Status", "", {},
             {node("deviceInfo", "", "", {kTypeA, kTypeB}), node("wifiInfo", "", "", {kTypeB})}),
    };
}

// "tab[child,child]" per tab, with the icons.
QString shape(const QList<QVariantMap>& list)
{
    QStringList tabs;
    for (const QVariantMap& tab : list) {
        QStringList children;
        for (const QVariant& c : tab.value("children").toList())
            children << c.toMap().value("value").toString() + "@" + c.toMap().value("icon").toString();
        tabs << tab.value("value").toString() + "@" + tab.value("icon").toString() + "[" + children.join(",") + "]";
    }
    return tabs.join(" ");
}

}  // namespace

TEST(DeviceModuleConfigVM, TabsWithoutASupportedChildAreAbsent)
{
    RegistryFixture fx;
    VideoDeviceManage& reg = fx.make();
    fx.installAll(reg);
    DeviceModuleConfigVM vm(&reg, tree());
    // Icons come back as URLs: ":res2/view.svg" gains the "qrc" prefix, and an empty icon becomes
    // the bare "qrc".
    EXPECT_EQ(shape(vm.getModulesByDeviceType(tree(), kTypeA, CONNECTED_STA_CONNECTED)),
              "view@qrc:res2/view.svg[deviceMode@qrc] status@qrc[deviceInfo@qrc]");
    EXPECT_EQ(shape(vm.getModulesByDeviceType(tree(), kTypeB, CONNECTED_STA_CONNECTED)),
              "view@qrc:res2/view.svg[uvcParam@qrc] advanced@qrc:res2/adv.svg[hdmiOutput@qrc] "
              "status@qrc[deviceInfo@qrc,wifiInfo@qrc]");
    // The connection state has no influence on the list: a camera that is not connected keeps its
    // tabs.
    EXPECT_EQ(vm.getModulesByDeviceType(tree(), kTypeB, CONNECTED_STA_CONNECTED),
              vm.getModulesByDeviceType(tree(), kTypeB, CONNECTED_STA_INITIAL));
    const QVariantMap tab = vm.getModulesByDeviceType(tree(), kTypeA, CONNECTED_STA_CONNECTED).first();
    // QVariantMap sorts its keys, so the expected names are in alphabetical order.
    EXPECT_EQ(tab.keys(), QStringList({"children", "fixedBottom", "icon", "label", "value"}));
    EXPECT_EQ(tab.value("label").toString(), "View");
}

TEST(DeviceModuleConfigVM, FollowsTheControlledCameraButNotItsName)
{
    RegistryFixture fx;
    VideoDeviceManage& reg = fx.make();
    fx.installAll(reg);
    reg.addVideoDevice(makeDevice("A", 0x0144, 1, 1, 1));
    reg.addVideoDevice(makeDevice("B", 0x00DD, 1, 1, 2));
    reg.setControlledDevice({"A", 1});
    fx.advance(500);
    DeviceModuleConfigVM vm(&reg, tree());
    EXPECT_EQ(shape(vm.controlledDeviceModules()), "view@qrc:res2/view.svg[deviceMode@qrc] status@qrc[deviceInfo@qrc]");
    QSignalSpy spy(&vm, &DeviceModuleConfigVM::controlledDeviceModulesChanged);

    // A copy, so the edited records below leave the registry's own one alone; the updates are
    // emitted by hand.
    const VideoDeviceInfo before = *reg.findVideoDeviceByKey("A");
    VideoDeviceInfo renamed = before;
    renamed.setDeviceName("other name");
    emit reg.deviceUpdated("A", renamed, before);
    VideoDeviceInfo offline = before;
    offline.setConnectedSta(CONNECTED_STA_INITIAL);
    // The record is that of "A", but the key says "B", which is not controlled, so the update must
    // be ignored.
    emit reg.deviceUpdated("B", offline, before);
    EXPECT_EQ(spy.count(), 0);
    const auto list = vm.controlledDeviceModules();
    // A changed connection state of the controlled camera is announced even though the list comes
    // out equal.
    emit reg.deviceUpdated("A", offline, before);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(vm.controlledDeviceModules(), list);

    reg.setControlledDevice({"B", 2});
    fx.advance(500);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(shape(vm.controlledDeviceModules()),
              "view@qrc:res2/view.svg[uvcParam@qrc] advanced@qrc:res2/adv.svg[hdmiOutput@qrc] "
              "status@qrc[deviceInfo@qrc,wifiInfo@qrc]");
    // With no controlled camera the last list stays and nothing is announced; "hdmiOutput" belongs
    // to kTypeB alone, so finding it shows that the tabs of "B" are still there.
    reg.setControlledDevice({QString(), 0});
    fx.advance(500);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(shape(vm.controlledDeviceModules()).contains("hdmiOutput"));
}

TEST(RemoteDeviceVM, UnpluggingTheSelectedRemoteClearsSelectionAndKeyMapping)
{
    // Declared before the view model, which keeps a pointer to it, and so destroyed after it.
    RemoteDeviceManage manage(nullptr);
    RemoteDeviceVM vm(&manage);
    EXPECT_EQ(vm.deviceCount(), 0);
    EXPECT_FALSE(vm.hasDevice());
    EXPECT_TRUE(vm.getDeviceList().isEmpty());
    EXPECT_TRUE(vm.getDeviceInfo("A").isEmpty());

    QSignalSpy list(&vm, &RemoteDeviceVM::deviceListChanged);
    QSignalSpy count(&vm, &RemoteDeviceVM::deviceCountChanged);
    manage.onRemoteAdded(0x328F, 0x0300, "A", 11);
    manage.onRemoteAdded(0x328F, 0x0300, "B", 12);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(count.count(), 2);
    EXPECT_TRUE(vm.hasDevice());
    const auto devices = vm.getDeviceList();
    ASSERT_EQ(devices.size(), 2);
    // The display name counts the remotes from 1 and does not use the serial number; the version
    // is empty as none was reported.
    EXPECT_EQ(devices[0], QJsonObject({{"index", 11},
                                       {"serialNumber", "A"},
                                       {"displayName", "Remote 1"},
                                       {"version", ""},
                                       {"isConnected", true}}));
    EXPECT_EQ(devices[1].value("displayName").toString(), "Remote 2");

    // One list shared by three signals, because separate spies would give counts but not the order
    // between signals.
    QList<QString> order;
    QObject::connect(&vm, &RemoteDeviceVM::selectedDeviceChanged, [&] { order << "selected"; });
    QObject::connect(&vm, &RemoteDeviceVM::showKeyMappingChanged, [&] { order << "keyMapping"; });
    QObject::connect(&vm, &RemoteDeviceVM::deviceListChanged, [&] { order << "list"; });
    vm.openKeyMapping("A");
    // Opening the same remote again must emit nothing, so the list below holds one entry of each
    // kind.
    vm.openKeyMapping("A");
    EXPECT_EQ(order, QStringList({"selected", "keyMapping"}));
    manage.onRemoteRemoved(0x328F, 0x0300, "B", 12);  // not the selected one
    EXPECT_EQ(vm.selectedDeviceSn(), "A");
    EXPECT_TRUE(vm.showKeyMapping());
    // Removing "B" has added a "list" entry, which is dropped here so that the next check sees the
    // removal of "A" alone.
    order.clear();
    manage.onRemoteRemoved(0x328F, 0x0300, "A", 11);
    // Selection and key mapping are cleared before the list is announced, so a listener that reads
    // the selection on a list change does not meet a remote that is gone.
    EXPECT_EQ(order, QStringList({"selected", "keyMapping", "list"}));
    EXPECT_TRUE(vm.selectedDeviceSn().isEmpty());
    EXPECT_FALSE(vm.showKeyMapping());
    EXPECT_FALSE(vm.hasDevice());

    QSignalSpy open(&vm, &RemoteDeviceVM::openSettingRequested);
    // The request is passed on even with no remote left.
    vm.openRemoteControlSetting();
    EXPECT_EQ(open.count(), 1);
}
