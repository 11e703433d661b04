#include "RegistryStartup.h"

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

}  // namespace registry
