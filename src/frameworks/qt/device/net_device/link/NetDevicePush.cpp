// RIST push, re-verification and time sync of one registered camera.

#include "NetDeviceDto.h"
#include "NetDeviceManager.h"
#include "NetDeviceState.h"
#include "VnNetCmdHelper.h"
#include "VnNetDevice.h"
#include "VnNetJson.h"

#include <QDateTime>
#include <QDebug>

namespace {

constexpr int kRistAttempts = 2;

}  // namespace

int NetDeviceManager::startRistPush(quint32 index, quint32 fps, quint32 width, quint32 height, quint32 videoBitrate,
                                    quint32 timeoutMs)
{
    std::shared_ptr<VnNetDevice> device;
    {
        vn::LockGuard<vn::RecursiveMutex> lock(devicesMutex_);
        device = getNetDevice(index);
        if (!device) {
            qCritical() << "NetDevice is null.";
            return -1;
        }
        if (device->getState() != NetDeviceState::Verified) {
            qCritical() << "NetDevice not verified.";
            return -2;
        }
        if (!device->isNtpSynced()) {
            qCritical() << "NetDevice ntp not synced.";
            return -6;
        }
    }
    qInfo() << "startRistPush fps=" << fps << ", width=" << width << ", height=" << height
            << ", videoBitrate=" << videoBitrate;
    qInfo() << "startRistPush begin";

    ReqStartStreamPushDto request;
    request.lensId_ = 0;
    request.ristUrl_ = device->getRistPushUrl();
    request.videoFormat_ = 0;
    request.videoBitrate_ = static_cast<int>(videoBitrate);
    request.videoWidth_ = static_cast<int>(width);
    request.videoHeight_ = static_cast<int>(height);
    request.videoFps_ = static_cast<int>(fps);
    request.audioFormat_ = 0;
    request.audioBitrate_ = 128;
    request.audioChannel_ = 2;
    request.audioSampleRate_ = 48000;
    qDebug() << "startRistPush ristUrl_:" << request.ristUrl_;

    vn::LockGuard<vn::Mutex> serial(device->pushCallMutex());
    // The waiter is in place before the first request leaves and stays through both
    // attempts, so neither a fast nor a late first acknowledgement is missed.
    device->armAck(NetDeviceResp::SetRistPushStart);
    QByteArray reply;
    for (int attempt = 1; attempt <= kRistAttempts; ++attempt) {
        VnNetCmdHelper::setRistPushStart(device, request);
        device->setRistPushStartMs(QDateTime::currentMSecsSinceEpoch());
        reply = device->awaitAck(NetDeviceResp::SetRistPushStart, timeoutMs, false);
        if (!reply.isNull()) {
            if (attempt == kRistAttempts)
                qInfo() << "startRistPush acked on attempt" << attempt;
            break;
        }
        qWarning() << "startRistPush NetDevice not ack, attempt" << attempt << "of" << kRistAttempts
                   << ", timeout(ms):" << timeoutMs;
    }
    const QByteArray late = device->awaitAck(NetDeviceResp::SetRistPushStart, 0, true);
    if (reply.isNull())
        reply = late;
    if (reply.isNull()) {
        qCritical() << "startRistPush NetDevice not ack.";
        return -3;
    }
    ResStartStreamPushDto dto;
    if (jsonByteArrayToObj(reply, dto) != 0) {
        qCritical() << "startRistPush parse err";
        return -4;
    }
    if (dto.code_ != LIB_VLINK_STATUS_SUCCESS) {
        qCritical() << "startRistPush NetDevice ack err";
        return -5;
    }
    qInfo() << "startRistPush ok";
    return 0;
}

int NetDeviceManager::stopRistPush(quint32 index)
{
    std::shared_ptr<VnNetDevice> device;
    {
        vn::LockGuard<vn::RecursiveMutex> lock(devicesMutex_);
        device = getNetDevice(index);
        if (!device)
            return -1;
        if (device->getState() != NetDeviceState::Verified) {
            qCritical() << "NetDevice not verified.";
            return -2;
        }
    }
    qInfo() << "stop rist push" << index;
    VnNetCmdHelper::setRistPushStop(device, device->ristStreamId());
    return 0;
}

int NetDeviceManager::retryVerify(quint32 index)
{
    vn::LockGuard<vn::RecursiveMutex> lock(devicesMutex_);
    std::shared_ptr<VnNetDevice> device = getNetDevice(index);
    if (!device) {
        qCritical() << "retryVerify: device not found, index:" << index;
        return -1;
    }
    const int state = device->getState();
    if (state == NetDeviceState::Verified) {
        qInfo() << "retryVerify: already verified, index:" << index;
        return 0;
    }
    qInfo() << "retryVerify: state=" << state << ", index:" << index << ", triggering re-verify";
    // The state changes on the camera's own thread, where its states run. A camera whose
    // control connection was dropped verifies again over a new one.
    VnNetDevice* target = device.get();
    target->enqueueTask([device] {
        if (device->getState() == NetDeviceState::Verified)
            return;
        if (device->isTcpConnected()) {
            device->verify();
            device->switchState(std::make_shared<NetDeviceStateVerifying>(device.get()));
        } else {
            device->switchState(std::make_shared<NetDeviceStateConnecting>(device.get()));
        }
    });
    return 0;
}

void NetDeviceManager::setNtpInfo(quint32 index)
{
    std::shared_ptr<VnNetDevice> device = getNetDevice(index);
    if (!device)
        return;
    qInfo() << "setNtpTimeSyncStart";
    VnNetCmdHelper::setNtpTimeSyncStart(device, device->ipFrom(), ntpPort_);
}
