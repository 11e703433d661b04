// Replies of the network cameras: a get reply goes into the registry through the
// device-control updaters, a set reply is logged and answered by the matching get.

#include "DeviceControlManage.h"
#include "NetConfigManage.h"
#include "NetDeviceDto.h"
#include "NetDeviceManager.h"
#include "NetDeviceResp.h"
#include "VideoDeviceManage.h"
#include "VnNetCmdHelper.h"
#include "VnNetDevice.h"
#include "VnNetJson.h"
#include "lib_vlink.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using R = NetDeviceResp;
using Device = std::shared_ptr<VnNetDevice>;

bool isSetReply(int cmd)
{
    switch (static_cast<R>(cmd)) {
    case R::SetReset:
    case R::SetAutoShutdownTime:
    case R::SetUsbAutoPowerOnEnable:
    case R::SetDeviceMode:
    case R::SetLedLightBrightness:
    case R::SetKeyShortFunc:
    case R::SetPrivacyModeTriggerTime:
    case R::SetMotorPosition:
    case R::SetMotorRelativePosition:
    case R::SetMoveMotorWithOneKey:
    case R::SetMotorPoweronDefaultPosMode:
    case R::SetImageFlipSwitch:
    case R::SetImageMeterMode:
    case R::SetImageRestoreDefault:
    case R::SetImageHdrSwitch:
    case R::SetGestureRecognition:
    case R::SetAudioGain:
    case R::SetMicrophoneSwitch:
    case R::SetMicMuteSta:
    case R::SetAudioMode:
    case R::SetAgcEnableSta:
    case R::SetSdcardFormat:
    case R::SetSdcardRecordParam:
    case R::SetSdcardRecordStart:
    case R::SetSdcardRecordStop:
    case R::SetSdcardRecordMaxDuration:
    case R::SetDeviceAlias: return true;
    default: return false;
    }
}

// A set reply is a status ({"status"}) or the camera's status code ({"code"}, or
// {"code", "val"} for the LED).
std::optional<bool> setSucceeded(const QByteArray& json)
{
    const QJsonObject obj = QJsonDocument::fromJson(json).object();
    if (obj.contains(QLatin1String("status"))) {
        ResStatusDto d;
        if (jsonByteArrayToObj(json, d) != 0)
            return std::nullopt;
        return d.status_;
    }
    ResCodeDto d;
    if (jsonByteArrayToObj(json, d) != 0 || !obj.contains(QLatin1String("code")))
        return std::nullopt;
    return d.code_ == LIB_VLINK_STATUS_SUCCESS;
}

}  // namespace

void NetConfigManage::onCmdResp(quint32 index, int cmd, const QByteArray& json)
{
    const auto record = registry()->findVideoDeviceByIndex(index);
    if (!record) {
        qInfo() << "net reply dropped, no device of index:" << index << "cmd:" << cmd;
        return;
    }
    const Device device = link()->getNetDevice(index);
    if (isSetReply(cmd))
        onSetReply(record->deviceKey(), device, cmd, json);
    else
        onGetReply(record->deviceKey(), device, cmd, json);
}

void NetConfigManage::onSetReply(const QString& key, const Device& device, int cmd, const QByteArray& json)
{
    const std::optional<bool> ok = setSucceeded(json);
    qInfo() << "net set reply, deviceKey:" << key << "cmd:" << cmd << "success:" << (ok ? int(*ok) : -1);
    if (static_cast<R>(cmd) == R::SetDeviceAlias)
        emit sigSetDeviceAliasResult(key, ok.value_or(false));
    if (!ok.value_or(false) || !device)
        return;
    using H = VnNetCmdHelper;
    switch (static_cast<R>(cmd)) {
    case R::SetAutoShutdownTime: H::getAutoShutdownTime(device); break;
    case R::SetUsbAutoPowerOnEnable: H::getUsbAutoPowerOn(device); break;
    case R::SetDeviceMode: H::getDeviceMode(device); break;
    case R::SetLedLightBrightness: {
        ResCodeWithValDto d;
        jsonByteArrayToObj(json, d);
        H::getLedLightBrightness(device, d.val_);
        break;
    }
    case R::SetPrivacyModeTriggerTime: H::getPrivacyTriggerTime(device); break;
    case R::SetMotorPoweronDefaultPosMode: H::getMotorPowerOnDefaultPosMode(device); break;
    case R::SetImageFlipSwitch: H::getImageFlipSwitch(device); break;
    case R::SetImageMeterMode: H::getImageMeterMode(device); break;
    case R::SetImageHdrSwitch: H::getImageHdrSwitch(device); break;
    case R::SetGestureRecognition:
        H::getGestureRecogSta(device, int(GestureType::Palm));
        H::getGestureRecogSta(device, int(GestureType::Yes));
        break;
    case R::SetAudioGain: H::getAudioGain(device, 0); break;
    case R::SetMicrophoneSwitch: H::getMicInUse(device); break;
    case R::SetMicMuteSta: H::getMicIsMute(device, 0); break;
    case R::SetAudioMode: H::getAudioMode(device); break;
    case R::SetAgcEnableSta: H::getMicIsAgc(device); break;
    case R::SetDeviceAlias: H::getDeviceAlias(device); break;
    case R::SetSdcardFormat: H::getSdcardInfo(device, 0); break;
    case R::SetSdcardRecordParam: H::getSdcardRecordParam(device); break;
    case R::SetSdcardRecordMaxDuration: H::getSdRecordSegmentDuration(device); break;
    case R::SetImageRestoreDefault:
        reloadImageParams(device);
        emit control()->sigUvcResetted(key);
        break;
    default: break;
    }
}

void NetConfigManage::onGetReply(const QString& key, const Device& device, int cmd, const QByteArray& json)
{
    DeviceControlManage* c = control();
    VideoDeviceManage* reg = registry();
    auto read = [&](auto& dto) {
        if (jsonByteArrayToObj(json, dto) == 0)
            return true;
        qInfo() << "net reply unreadable, deviceKey:" << key << "cmd:" << cmd;
        return false;
    };
    switch (static_cast<R>(cmd)) {
    case R::GetBatteryLevel: {
        ResCodeWithValDto d;
        if (read(d))
            c->setBatteryLevelConfig(key, uint(qMax(0, d.val_)));
        return;
    }
    case R::GetChargeStatus: {
        ResCodeWithValDto d;
        if (read(d))
            c->setChargeStatusConfig(key, d.val_ != 0);
        return;
    }
    case R::GetUsbInsertStatus: {
        ResCodeDto d;
        if (read(d))
            c->setUsbInsertStatusConfig(key, d.code_ != 0);
        return;
    }
    case R::GetAutoShutdownTime: {
        ResCodeWithValDto d;
        if (read(d))
            c->setAutoShutdownTimeConfig(key, d.val_, d.code_ != 0);
        return;
    }
    case R::GetUsbAutoPowerOnEnable: {
        ResCodeDto d;
        if (read(d))
            c->setIsUsbAutoPowerOnConfig(key, d.code_ != 0);
        return;
    }
    case R::GetFuncSta: {
        ResFuncStaDto d;
        if (read(d)) {
            reg->updateDeviceIsUvcUsed(key, d.uvc_ != 0);
            reg->updateDeviceIsRistUsed(key, d.ristStreamPush_ != 0);
        }
        return;
    }
    case R::GetBasicInfo: {
        ResBasicInfoDto d;
        if (read(d) && !d.sn_.isEmpty())
            c->setSnConfig(key, d.sn_, SnType::Device);
        return;
    }
    case R::GetDeviceAlias: {
        ResCodeWithStrDto d;
        if (read(d))
            c->setCustomDeviceNameConfig(key, d.val_);
        return;
    }
    case R::GetDeviceMode: {
        ResCodeDto d;
        if (read(d))
            c->setDeviceModeConfig(key, DeviceMode(d.code_));
        return;
    }
    case R::GetImageHdrSwitch: {
        ResCodeDto d;
        if (read(d))
            c->setHdrConfig(key, d.code_);
        return;
    }
    case R::GetPrivacyModeTriggerTime: {
        ResCodeDto d;
        if (read(d))
            c->setPrivacyTimeConfig(key, d.code_);
        return;
    }
    case R::GetImageFlipSwitch: {
        ResImageFlipSwitchDto d;
        if (read(d)) {
            flipStates_.insert(key, {d.isHorizontalFlipOpen_, d.isVerticalFlipOpen_, d.isAutoFlipOpen_});
            c->setReverseStaConfig(key, ReverseType::Horizontal, d.isHorizontalFlipOpen_ ? 1 : 0);
            c->setReverseStaConfig(key, ReverseType::Vertical, d.isVerticalFlipOpen_ ? 1 : 0);
        }
        return;
    }
    case R::GetImageMeterMode: {
        ResImageMeterModeDto d;
        if (read(d)) {
            SquareInfo area{quint8(d.x_), quint8(d.y_), quint8(d.w_), quint8(d.h_)};
            c->setMeterModeConfig(key, FocusMode(d.mode_), area);
        }
        return;
    }
    case R::GetGestureRecognition: {
        ResCodeWithValDto d;
        if (read(d))
            c->setGestureCtrlConfig(key, GestureType(d.code_), quint8(d.val_ != 0), std::nullopt);
        return;
    }
    case R::GetAudioMode: {
        ResCodeDto d;
        if (read(d))
            c->setAudioModeConfig(key, MusicMode(d.code_));
        return;
    }
    case R::GetMicrophoneInUse: {
        ResCodeDto d;
        if (read(d))
            c->setDeviceMicTypeConfig(key, DeviceMicType(d.code_));
        return;
    }
    case R::GetAgcEnableSta: {
        ResCodeDto d;
        if (read(d))
            c->setDeviceMicIsAutoGainConfig(key, d.code_ != 0);
        return;
    }
    case R::GetMicMuteSta: {
        ResCodeWithValDto d;
        if (read(d))
            c->setDeviceMicIsMuteConfig(key, d.val_ != 0);
        return;
    }
    case R::GetAudioGain: {
        ResAudioGainInfoDto d;
        if (read(d)) {
            c->setDeviceMicGainRangeConfig(key, float(d.minValue_), float(d.maxValue_));
            c->setDeviceMicGainConfig(key, float(d.curValue_), 0.f);
        }
        return;
    }
    case R::GetLedLightBrightness: {
        ResCodeWithValDto d;
        if (read(d))
            c->setLedLightConfig(key, LedIndicatorType(d.code_), quint8(qBound(0, d.val_, 255)));
        return;
    }
    case R::GetMotorPoweronDefaultPosMode: {
        ResDefaultPosModeDto d;
        if (read(d))
            c->setPowerOnDefaultPosModeConfig(key, DefaultPosMode(d.mode_));
        return;
    }
    case R::GetStaNetInfo: {
        ResNetStaInfoDto d;
        if (read(d)) {
            WirelessNetworkInfo info;
            info.setSsid(d.ssid_);
            info.setMacAddress(d.macAddress_);
            reg->updateDeviceConnWifiInfo(key, info);
            if (!d.macAddress_.isEmpty())
                reg->updateDeviceMacAddress(key, d.macAddress_);
        }
        return;
    }
    case R::GetRistPushSupportParam: {
        ResStreamPushSupportParamDto d;
        if (!read(d))
            return;
        QList<PushPullParam> list;
        const qsizetype n = qMin<qsizetype>(d.count_, d.widthList_.size());
        for (qsizetype i = 0; i < n; ++i) {
            auto at = [i](const QStringList& l) { return i < l.size() ? l[i].toUInt() : 0u; };
            list << PushPullParam(at(d.widthList_), at(d.heightList_), at(d.fpsList_), at(d.maxBitrateList_),
                                  at(d.defaultBitrateList_), at(d.minBitrateList_));
        }
        reg->updateDevicePullParam(key, list);
        return;
    }
    case R::GetSdcardRecordSupportParam: {
        ResSdcardRecordSupportParamDto d;
        if (!read(d))
            return;
        QList<SupportVideoParam> list;
        const qsizetype n = qMin<qsizetype>(d.count_, d.widthList_.size());
        for (qsizetype i = 0; i < n; ++i) {
            auto at = [i](const QStringList& l) { return i < l.size() ? l[i].toUInt() : 0u; };
            SupportVideoParam p;
            p.width = quint16(at(d.widthList_));
            p.height = quint16(at(d.heightList_));
            p.fps = quint8(at(d.fpsList_));
            p.bitrate = at(d.defaultBitrateList_);
            list << p;
        }
        emit sigSdRecordSupportVideoParamChanged(key, list);
        return;
    }
    case R::GetMotorPosition: {
        ResMotorPositionDto d;
        if (read(d))
            qInfo() << "NetDeviceResp::GetMotorPosition success";
        return;
    }
    default: qInfo() << "net reply not handled, deviceKey:" << key << "cmd:" << cmd; return;
    }
    Q_UNUSED(device);
}
