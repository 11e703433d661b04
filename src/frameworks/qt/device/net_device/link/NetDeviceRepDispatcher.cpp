#include "NetDeviceRepDispatcher.h"

#include "NetDeviceManager.h"
#include "VnNetDevice.h"

void NetDeviceRepDispatcher::onVerifyResp(quint32 index, bool ok)
{
    if (auto device = NetDeviceManager::instance()->getNetDevice(index))
        device->onVerifyResp(ok);
}

void NetDeviceRepDispatcher::onHeartbeatResp(quint32 index)
{
    if (auto device = NetDeviceManager::instance()->getNetDevice(index))
        device->onHeartbeatResp();
}

void NetDeviceRepDispatcher::onCmdResp(quint32 index, NetDeviceResp resp, QByteArray json)
{
    if (auto device = NetDeviceManager::instance()->getNetDevice(index))
        device->onCmdResp(resp, json);
}
