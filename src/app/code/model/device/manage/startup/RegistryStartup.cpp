#include "RegistryStartup.h"

#include "NetworkManage.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"

namespace registry {

vn::startup::Step deviceRegistry(AppContext&)
{
    return {kDeviceRegistry, [] {
                VideoDeviceManage* reg = VideoDeviceManage::Instance();
                VnApplication::Instance()->addQuitFlush([reg] { reg->flushPendingSave(); });
                return true;
            }};
}

vn::startup::Step hostNetwork(AppContext&)
{
    return {kHostNetwork, [] {
                NetworkManage::Instance();
                return true;
            }};
}

}  // namespace registry
