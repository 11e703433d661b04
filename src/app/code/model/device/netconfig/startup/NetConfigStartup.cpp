#include "NetConfigStartup.h"

#include "NetConfigManage.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"

namespace netconfig {

vn::startup::Step networkConfiguration(AppContext&)
{
    return {kNetworkConfiguration, [] {
                auto* cfg = new NetConfigManage(NetConfigManage::Options{}, VnApplication::Instance());
                NetConfigManage::install(cfg);
                VideoDeviceManage::Instance()->installNetConfig(cfg->registryNeighbour());
                return true;
            }};
}

}  // namespace netconfig
