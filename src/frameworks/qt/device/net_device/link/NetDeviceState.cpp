#include "NetDeviceState.h"

#include "NetDeviceHelper.h"
#include "VnNetDevice.h"

#include <QDebug>

#include <memory>

namespace {

quint64 nowMs()
{
    return static_cast<quint64>(NetDeviceHelper::getMsNow());
}

}  // namespace

template <class State> int NetDeviceState::switchTo()
{
    device_->switchState(std::make_shared<State>(device_));
    return 0;
}

template <class State> int NetDeviceState::switchAfter(quint64 now, quint64 deadlineMs)
{
    if (now > deadlineMs)
        switchTo<State>();
    return 0;
}

int NetDeviceState::startVerifying()
{
    device_->verify();
    return switchTo<NetDeviceStateVerifying>();
}

int NetDeviceStateInit::connectManually()
{
    return switchTo<NetDeviceStateConnecting>();
}

int NetDeviceStateConnecting::onEnter()
{
    enterMs_ = nowMs();
    device_->connectTruly();
    return 0;
}

int NetDeviceStateConnecting::onConnected()
{
    // Nothing is sent to a host that is known not to be the camera.
    if (device_->checkLinkPeer() == VnNetDevice::LinkPeer::Refused) {
        qInfo() << "link peer refused when Connecting";
        device_->dropConnection();
        return switchTo<NetDeviceStateVerifyFail>();
    }
    return startVerifying();
}

int NetDeviceStateConnecting::onTimerSupply(quint64 now)
{
    return switchAfter<NetDeviceStateConnectTimeout>(now, enterMs_ + 2000);
}

int NetDeviceStateConnected::onEnter()
{
    return startVerifying();
}

int NetDeviceStateConnectTimeout::onEnter()
{
    // A connect that completes late must not leave a connected socket behind.
    device_->dropConnection();
    return 0;
}

int NetDeviceStateConnectTimeout::onTimerSupply(quint64)
{
    return switchTo<NetDeviceStateInit>();
}

int NetDeviceStateVerifying::onEnter()
{
    enterMs_ = nowMs();
    return 0;
}

int NetDeviceStateVerifying::verifiedIfPeerAccepted()
{
    switch (device_->checkLinkPeer()) {
    case VnNetDevice::LinkPeer::Accepted: return switchTo<NetDeviceStateVerified>();
    case VnNetDevice::LinkPeer::Unconfirmed: awaitingPeer_ = true; return 0;
    case VnNetDevice::LinkPeer::Refused: break;
    }
    qInfo() << "link peer refused when Verifying";
    device_->dropConnection();
    return switchTo<NetDeviceStateVerifyFail>();
}

int NetDeviceStateVerifying::onVerifyResp(bool ok)
{
    if (ok) {
        return verifiedIfPeerAccepted();
    }
    qInfo() << "onVerifyResp false when Verifying";
    device_->dropConnection();
    return switchTo<NetDeviceStateVerifyFail>();
}

int NetDeviceStateVerifying::onDisconnected()
{
    qInfo() << "onDisconnected when Verifying";
    return switchTo<NetDeviceStateInit>();
}

int NetDeviceStateVerifying::onTimerSupply(quint64 now)
{
    if (awaitingPeer_ && now <= enterMs_ + 1000)
        return verifiedIfPeerAccepted();
    return switchAfter<NetDeviceStateVerifyTimeout>(now, enterMs_ + 1000);
}

int NetDeviceStateVerified::onEnter()
{
    lastHeartbeatMs_ = lastAckMs_ = nowMs();
    return 0;
}

int NetDeviceStateVerified::onHeartbeatResp()
{
    lastAckMs_ = nowMs();
    return 0;
}

int NetDeviceStateVerified::disconnectManually()
{
    device_->disconnectTruly();
    return 0;
}

int NetDeviceStateVerified::onDisconnected()
{
    return switchTo<NetDeviceStateInit>();
}

int NetDeviceStateVerified::onTimerSupply(quint64 now)
{
    if (now > lastAckMs_ + 60000) {
        qInfo() << "NetDevice no ack, index:" << device_->index() << "logCnt_ = " << logCnt_;
        lastAckMs_ = now;
        device_->closeConn();
    }
    if (now > lastHeartbeatMs_ + 1000) {
        lastHeartbeatMs_ = now;
        logHearbeat();
        device_->heartbeat();
    }
    return 0;
}

void NetDeviceStateVerified::logHearbeat()
{
    if (++logCnt_ >= 60) {
        qInfo() << "NetDevice heartbeat, index:" << device_->index();
        logCnt_ = 0;
    }
}

int NetDeviceStateVerifyFail::onDisconnected()
{
    return switchTo<NetDeviceStateInit>();
}

int NetDeviceStateVerifyTimeout::onEnter()
{
    device_->closeSocket();
    return 0;
}

int NetDeviceStateVerifyTimeout::onDisconnected()
{
    return switchTo<NetDeviceStateInit>();
}
