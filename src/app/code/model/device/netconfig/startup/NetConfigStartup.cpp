#include "NetConfigStartup.h"

#include "DeviceControlManage.h"
#include "NetConfigManage.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"

#include <QPointer>

namespace netconfig {

vn::startup::Step networkConfiguration(AppContext&)
{
    return {kNetworkConfiguration, [] {
                auto* cfg = new NetConfigManage(NetConfigManage::Options{}, VnApplication::Instance());
                NetConfigManage::install(cfg);
                VideoDeviceManage::Instance()->installNetConfig(cfg->registryNeighbour());
                // A connected network camera's set-up goes through device control.
                const QPointer<NetConfigManage> guard(cfg);
                DeviceControlManage::NetConfigService service;
                service.initNetConfigByIndex = [guard](quint32 index) {
                    if (guard)
                        guard->initNetConfigByIndex(index);
                };
                service.onResetFactoryResult = [guard](const QString& key, bool success, bool isRestart) {
                    if (guard)
                        guard->onResetFactoryResult(key, success, isRestart);
                };
                service.sendGetStaNetInfo = [guard](const QString& key) {
                    if (guard)
                        guard->sendGetStaNetInfo(key);
                };
                DeviceControlManage::Instance()->installNetConfigService(std::move(service));
                return true;
            }};
}

}  // namespace netconfig
