// Replies of the network cameras: a get reply goes into the registry through the
// device-control updaters, a set reply is logged and answered by the matching get.

#include "DeviceControlManage.h"
#include "NetConfigManage.h"
#include "NetDeviceDto.h"
#include "NetDeviceManager.h"
#include "NetDeviceResp.h"
#include "NetDeviceState.h"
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

// Decides the route of a reply: a code listed here goes to onSetReply, and the rest, unknown codes
// included, go to onGetReply. A new set command has to be added to this list, or its reply ends in
// the "not handled" log line and its read-back query is never sent.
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
    // The raw object is looked at first because the key that is present decides which Dto fits.
    // Text that is not JSON gives an empty object, so it takes the code branch below and ends as
    // nullopt. When both keys are present, "status" wins.
    const QJsonObject obj = QJsonDocument::fromJson(json).object();
    if (obj.contains(QLatin1String("status"))) {
        ResStatusDto d;
        if (jsonByteArrayToObj(json, d) != 0)
            return std::nullopt;
        return d.status_;
    }
    ResCodeDto d;
    // The key check keeps an object with neither "status" nor "code" from being judged by whatever
    // code_ holds before parsing.
    if (jsonByteArrayToObj(json, d) != 0 || !obj.contains(QLatin1String("code")))
        return std::nullopt;
    // In a set reply the code is a library status. Many get replies carry the setting itself in
    // the same field, so this comparison must not be reused for them.
    return d.code_ == LIB_VLINK_STATUS_SUCCESS;
}

// Calls row(at) for each of a reply's first count rows, where at(list) is the row's entry
// of one of its parallel lists as a number (0 past the end of that list).
template <class Row> void forEachRow(int count, const QStringList& firstList, Row&& row)
{
    // The loop trusts neither number alone: a count of 5 with three widths gives 3 rows, and a
    // zero or negative count gives none.
    const qsizetype n = qMin<qsizetype>(count, firstList.size());
    // toUInt also answers 0 for text that is not a number, so a row with a malformed entry is
    // still handed on, with 0 in that place.
    for (qsizetype i = 0; i < n; ++i)
        row([i](const QStringList& l) { return i < l.size() ? l[i].toUInt() : 0u; });
}

// Reads a reply's JSON into a Dto; an unreadable reply is logged and answers false.
struct ReplyReader {
    // The reader borrows the key and the JSON by reference, so it must not outlive the handler
    // call that builds it.
    const QString& key;
    int cmd;
    const QByteArray& json;

    template <class Dto> bool operator()(Dto& dto) const
    {
        if (jsonByteArrayToObj(json, dto) == 0)
            return true;
        qInfo() << "net reply unreadable, deviceKey:" << key << "cmd:" << cmd;
        return false;
    }
};

// Reads a reply into a fresh Dto through `read` and hands it to `use` when it reads.
template <class Dto, class Read, class Use> void readInto(Read& read, Use&& use)
{
    // A new Dto for each reply means no field is carried over from an earlier one. When the read
    // fails, `use` is not called and the registry keeps the value it had. Callers name only the
    // Dto; the two callables are deduced.
    Dto d;
    if (read(d))
        use(d);
}

}  // namespace

// Gate for the replies: the index has to lead to a registry record and to a verified link before
// anything is written. From here on the record's key, not the index, addresses the registry, while
// the device object is passed along so that follow-up queries go to the camera that answered.
void NetConfigManage::onCmdResp(quint32 index, int cmd, const QByteArray& json)
{
    const auto record = registry()->findVideoDeviceByIndex(index);
    if (!record) {
        qInfo() << "net reply dropped, no device of index:" << index << "cmd:" << cmd;
        return;
    }
    const Device device = link()->getNetDevice(index);
    // Only a verified link speaks for the camera of the record.
    if (!device || device->getState() != NetDeviceState::Verified) {
        qInfo() << "net reply dropped, link of index" << index << "not verified, cmd:" << cmd;
        return;
    }
    // What a camera says of who it is reaches the record only from the camera the record
    // is bound to, or one linked from where it was saved.
    const bool identity = cmd == int(R::GetDeviceAlias) || cmd == int(R::GetBasicInfo);
    // Only the alias and the basic info (serial number) are held to this address check. Other
    // replies need just the verified link, so a battery level is still stored for a camera whose
    // serial number is dropped here.
    if (identity && !VideoDeviceManage::netCameraSpeaksFor(*record, device->ipTo())) {
        qInfo() << "net reply not written, camera of index" << index
                << "not bound nor at its saved address, cmd:" << cmd;
        return;
    }
    if (isSetReply(cmd))
        onSetReply(record->deviceKey(), device, cmd, json);
    else
        onGetReply(record->deviceKey(), device, cmd, json);
}

// Works in two passes over the code. The first reports outcomes that someone waits for, good or
// bad; the second runs only after a confirmed success and sends the query for the new value. That
// query's answer comes back through onCmdResp and onGetReply, which is where the registry is
// updated.
void NetConfigManage::onSetReply(const QString& key, const Device& device, int cmd, const QByteArray& json)
{
    // Three outcomes are kept apart for the log only: 1 confirmed, 0 refused, -1 unreadable.
    // Everywhere below, unreadable counts as a failure.
    const std::optional<bool> ok = setSucceeded(json);
    qInfo() << "net set reply, deviceKey:" << key << "cmd:" << cmd << "success:" << (ok ? int(*ok) : -1);
    // This switch must stay ahead of the success check, or a failed alias change or card format
    // would never be signalled.
    switch (static_cast<R>(cmd)) {
    case R::SetDeviceAlias: emit sigSetDeviceAliasResult(key, ok.value_or(false)); break;
    // A network camera stays up through a reset: its configuration is read again.
    case R::SetReset: control()->setResetFactoryResult(key, ok.value_or(false), false); return;
    case R::SetSdcardFormat:
        emit control()->sigSdFormatted(key, ok.value_or(false) ? RequestSta::Succeeded : RequestSta::Failed);
        break;
    default: break;
    }
    // After a refusal nothing is sent or written, so the registry still shows the last value the
    // camera reported.
    if (!ok.value_or(false) || !device)
        return;
    using H = VnNetCmdHelper;
    // The motor move commands have no case here: their success is logged above and no position
    // query follows from this place.
    switch (static_cast<R>(cmd)) {
    case R::SetAutoShutdownTime: H::getAutoShutdownTime(device); break;
    case R::SetUsbAutoPowerOnEnable: H::getUsbAutoPowerOn(device); break;
    case R::SetDeviceMode: H::getDeviceMode(device); break;
    // This query needs an argument, which comes from the "val" of the confirmation. setSucceeded
    // hands back only the outcome, so the JSON is parsed a second time.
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
    // The confirmation is not examined for which gesture it concerns, so both are queried. Each
    // answer names its gesture in code_ and updates that one alone.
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
    // The camera has no recording-state query: its confirmation is the state.
    case R::SetSdcardRecordStart: control()->setSdRecordStaConfig(key, RecordSta::Recording); break;
    case R::SetSdcardRecordStop: control()->setSdRecordStaConfig(key, RecordSta::NotRecording); break;
    // A restore touches several image settings at once, hence the group reload in place of a
    // single query. The signal rests on the camera's confirmation and does not check that the
    // reloaded values have arrived.
    case R::SetImageRestoreDefault:
        reloadImageParams(device);
        emit control()->sigUvcResetted(key);
        break;
    default: break;
    }
}

void NetConfigManage::onGetReply(const QString& key, const Device& device, int cmd, const QByteArray& json)
{
    // Both helpers answer true for each code they own, even when the reply was unreadable or
    // dropped. False therefore means only "not my code", and the switch below sees just the
    // remaining ones.
    if (onSdCardReply(key, cmd, json) || onVersionReply(key, cmd, json))
        return;
    DeviceControlManage* c = control();
    VideoDeviceManage* reg = registry();
    const ReplyReader read{key, cmd, json};
    switch (static_cast<R>(cmd)) {
    // The clamp comes before the cast because a negative number would wrap: -1 is stored as 0, not
    // as 4294967295.
    case R::GetBatteryLevel:
        return readInto<ResCodeWithValDto>(
            read, [&](const auto& d) { c->setBatteryLevelConfig(key, uint(qMax(0, d.val_))); });
    case R::GetChargeStatus:
        return readInto<ResCodeWithValDto>(read, [&](const auto& d) { c->setChargeStatusConfig(key, d.val_ != 0); });
    case R::GetUsbInsertStatus:
        return readInto<ResCodeDto>(read, [&](const auto& d) { c->setUsbInsertStatusConfig(key, d.code_ != 0); });
    // Both fields carry data here: val_ is the time and code_ the flag passed beside it. A code_
    // of 0 is stored as false; it is not read as a status.
    case R::GetAutoShutdownTime:
        return readInto<ResCodeWithValDto>(
            read, [&](const auto& d) { c->setAutoShutdownTimeConfig(key, d.val_, d.code_ != 0); });
    case R::GetUsbAutoPowerOnEnable:
        return readInto<ResCodeDto>(read, [&](const auto& d) { c->setIsUsbAutoPowerOnConfig(key, d.code_ != 0); });
    case R::GetFuncSta:
        return readInto<ResFuncStaDto>(read, [&](const auto& d) {
            reg->updateDeviceIsUvcUsed(key, d.uvc_ != 0);
            reg->updateDeviceIsRistUsed(key, d.ristStreamPush_ != 0);
        });
    case R::GetBasicInfo:
        return readInto<ResBasicInfoDto>(read, [&](const auto& d) {
            // A blank serial number is skipped so that it cannot overwrite one already stored.
            if (!d.sn_.isEmpty())
                c->setSnConfig(key, d.sn_, SnType::Device);
        });
    case R::GetDeviceAlias:
        return readInto<ResCodeWithStrDto>(read, [&](const auto& d) { c->setCustomDeviceNameConfig(key, d.val_); });
    // In this reply, as in several below, code_ is the setting's value and not a success status.
    case R::GetDeviceMode:
        return readInto<ResCodeDto>(read, [&](const auto& d) { c->setDeviceModeConfig(key, DeviceMode(d.code_)); });
    case R::GetImageHdrSwitch: return readInto<ResCodeDto>(read, [&](const auto& d) { c->setHdrConfig(key, d.code_); });
    case R::GetPrivacyModeTriggerTime:
        return readInto<ResCodeDto>(read, [&](const auto& d) { c->setPrivacyTimeConfig(key, d.code_); });
    case R::GetImageFlipSwitch:
        return readInto<ResImageFlipSwitchDto>(read, [&](const auto& d) {
            // The auto flag is kept only in this map; the registry receives just the horizontal
            // and vertical states. For a reply of 1, 0, 1 the map holds {1, 0, 1}, and the
            // registry gets horizontal 1 and vertical 0.
            flipStates_.insert(key, {d.isHorizontalFlipOpen_, d.isVerticalFlipOpen_, d.isAutoFlipOpen_});
            c->setReverseStaConfig(key, ReverseType::Horizontal, d.isHorizontalFlipOpen_ ? 1 : 0);
            c->setReverseStaConfig(key, ReverseType::Vertical, d.isVerticalFlipOpen_ ? 1 : 0);
        });
    case R::GetImageMeterMode:
        return readInto<ResImageMeterModeDto>(read, [&](const auto& d) {
            SquareInfo area{quint8(d.x_), quint8(d.y_), quint8(d.w_), quint8(d.h_)};
            c->setMeterModeConfig(key, FocusMode(d.mode_), area);
        });
    case R::GetGestureRecognition:
        // code_ says which gesture is meant and val_ whether it is on, so one reply changes one
        // gesture only.
        return readInto<ResCodeWithValDto>(read, [&](const auto& d) {
            c->setGestureCtrlConfig(key, GestureType(d.code_), quint8(d.val_ != 0), std::nullopt);
        });
    case R::GetAudioMode:
        return readInto<ResCodeDto>(read, [&](const auto& d) { c->setAudioModeConfig(key, MusicMode(d.code_)); });
    case R::GetMicrophoneInUse:
        return readInto<ResCodeDto>(read,
                                    [&](const auto& d) { c->setDeviceMicTypeConfig(key, DeviceMicType(d.code_)); });
    case R::GetAgcEnableSta:
        return readInto<ResCodeDto>(read, [&](const auto& d) { c->setDeviceMicIsAutoGainConfig(key, d.code_ != 0); });
    // The flag is in val_ here, unlike the AGC reply above, which has it in code_. Swapping the
    // Dto or the field would store the wrong number without any error.
    case R::GetMicMuteSta:
        return readInto<ResCodeWithValDto>(read, [&](const auto& d) { c->setDeviceMicIsMuteConfig(key, d.val_ != 0); });
    case R::GetAudioGain:
        // One reply holds both the limits and the current gain. The range goes in first, so the
        // gain is stored when the limits it belongs to are already there.
        return readInto<ResAudioGainInfoDto>(read, [&](const auto& d) {
            c->setDeviceMicGainRangeConfig(key, float(d.minValue_), float(d.maxValue_));
            c->setDeviceMicGainConfig(key, float(d.curValue_), 0.f);
        });
    case R::GetLedLightBrightness:
        return readInto<ResCodeWithValDto>(read, [&](const auto& d) {
            // Bounding before the narrowing cast keeps out-of-range values at the nearer end: 300
            // becomes 255 instead of wrapping to 44, and -5 becomes 0.
            c->setLedLightConfig(key, LedIndicatorType(d.code_), quint8(qBound(0, d.val_, 255)));
        });
    case R::GetMotorPoweronDefaultPosMode:
        return readInto<ResDefaultPosModeDto>(
            read, [&](const auto& d) { c->setPowerOnDefaultPosModeConfig(key, DefaultPosMode(d.mode_)); });
    case R::GetStaNetInfo:
        return readInto<ResNetStaInfoDto>(read, [&](const auto& d) {
            WirelessNetworkInfo info;
            info.setSsid(d.ssid_);
            info.setMacAddress(d.macAddress_);
            reg->updateDeviceConnWifiInfo(key, info);
            // The network information above is written even with a blank address, but the device's
            // own MAC address is replaced only by a real one.
            if (!d.macAddress_.isEmpty())
                reg->updateDeviceMacAddress(key, d.macAddress_);
        });
    // The width list sets the number of rows, and a shorter parallel list fills its missing
    // entries with 0. A readable reply without rows still passes an empty list to the registry.
    case R::GetRistPushSupportParam: {
        ResStreamPushSupportParamDto d;
        if (!read(d))
            return;
        QList<PushPullParam> list;
        forEachRow(d.count_, d.widthList_, [&](const auto& at) {
            list << PushPullParam(at(d.widthList_), at(d.heightList_), at(d.fpsList_), at(d.maxBitrateList_),
                                  at(d.defaultBitrateList_), at(d.minBitrateList_));
        });
        reg->updateDevicePullParam(key, list);
        return;
    }
    // The list is not written to the registry here; it leaves through the signal only, so a
    // receiver has to be connected when the reply arrives. Of the bitrates, the default one is
    // taken.
    case R::GetSdcardRecordSupportParam: {
        ResSdcardRecordSupportParamDto d;
        if (!read(d))
            return;
        QList<SupportVideoParam> list;
        forEachRow(d.count_, d.widthList_, [&](const auto& at) {
            SupportVideoParam p;
            p.width = quint16(at(d.widthList_));
            p.height = quint16(at(d.heightList_));
            p.fps = quint8(at(d.fpsList_));
            p.bitrate = at(d.defaultBitrateList_);
            list << p;
        });
        emit sigSdRecordSupportVideoParamChanged(key, list);
        return;
    }
    case R::GetMotorPosition: {
        ResMotorPositionDto d;
        if (!read(d))
            return;
        qInfo() << "NetDeviceResp::GetMotorPosition success";
        // Calling an empty std::function throws std::bad_function_call, so the updater is tested
        // first.
        if (motorPosUpdater_)
            motorPosUpdater_(key, QString(), MotorType(d.motorType_), d.currentPosition_);
        else
            qDebug() << "preset positions not installed, motor position not stored, deviceKey:" << key;
        return;
    }
    default: qInfo() << "net reply not handled, deviceKey:" << key << "cmd:" << cmd; return;
    }
    Q_UNUSED(device);
}

// Returns true as soon as the code belongs to the SD card, whatever becomes of the content.
// Returning false after a failed read would send the reply on to the general switch, which would
// log it again as not handled.
bool NetConfigManage::onSdCardReply(const QString& key, int cmd, const QByteArray& json)
{
    DeviceControlManage* c = control();
    const ReplyReader read{key, cmd, json};
    switch (static_cast<R>(cmd)) {
    case R::GetSdcardInfo: {
        ResSdcardInfoDto d;
        if (!read(d))
            return true;
        // A fresh record: every capacity reply also clears the slow-card flag.
        SDCardInfo card;
        card.isMounted = d.isMount_ != 0;
        card.totalSpace = d.totalSpace_;
        card.usedSpace = d.usedSpace_;
        c->setSdCardInfoConfig(key, card);
        qInfo().noquote() << "[NetConfigManage] sd card in record, deviceKey:" << key << "| total:" << card.totalSpace;
        return true;
    }
    case R::GetSdcardRecordParam: {
        ResSdcardRecordParamDto d;
        if (!read(d))
            return true;
        const auto device = registry()->findVideoDeviceByKey(key);
        if (!device)
            return true;
        // The registry must know the size as one of its resolutions. If it does not, the whole
        // reply is dropped, so a stored old size is never combined with the new frame rate and
        // formats.
        const auto resolution = registry()->findResolutionBySize(d.videoWidth_, d.videoHeight_);
        if (!resolution) {
            qWarning().noquote() << "[NetConfigManage] sd record size not supported, deviceKey:" << key
                                 << "| width:" << d.videoWidth_ << "| height:" << d.videoHeight_;
            return true;
        }
        // Starts from the stored information so that what this reply does not carry, such as the
        // recording state, survives the update. The first reply for a camera starts from a default
        // object.
        SDCardRecordInfo record = device->sdCardRecordInfo().value_or(SDCardRecordInfo());
        record.setSdRecordResolution(VideoResolution(*resolution));
        record.setSdRecordFps(VideoFps(d.videoFps_));
        record.setSdRecordVideoFormat(VideoFormat(d.videoFormat_));
        record.setSdRecordVideoBitrate(d.videoBitrate_);
        record.setSdRecordAudioFormat(AudioFormat(d.audioFormat_));
        record.setSdRecordAudioBitrate(d.audioBitrate_);
        c->setSdCardRecordInfoConfig(key, record);
        return true;
    }
    case R::GetSdcardRecordStatus:
        readInto<ResCodeDto>(read, [&](const auto& d) {
            c->setSdRecordStaConfig(key, d.code_ != 0 ? RecordSta::Recording : RecordSta::NotRecording);
        });
        return true;
    case R::GetSdcardErrorStatus: {
        ResCodeDto d;
        // Code 0 means no error and changes nothing: it does not clear a slow-card flag set
        // earlier.
        if (!read(d) || d.code_ == 0)
            return true;
        const auto error = SdRecordErrType(quint8(d.code_));
        // A slow card is flagged each time, but the user-facing signal goes out only while the
        // registry says recording is on; a missing device or record counts as not recording. Other
        // errors are signalled regardless of the recording state.
        if (error == SdRecordErrType::LowSpeed) {
            const auto device = registry()->findVideoDeviceByKey(key);
            c->updateSdCardIsLowSpeed(key, true);
            const auto record = device ? device->sdCardRecordInfo() : std::nullopt;
            if (record && record->sdRecordSta() == RecordSta::Recording)
                emit c->sigShowSdCardRecordAbnormalInfo(key, error);
        } else {
            emit c->sigShowSdCardRecordAbnormalInfo(key, error);
        }
        return true;
    }
    // Negative durations become 0 before the unsigned cast, which would otherwise turn -1 into a
    // huge time.
    case R::GetSdcardRecordDuration:
        readInto<ResCodeDto>(read, [&](const auto& d) { c->setSdRecordTimeConfig(key, quint32(qMax(0, d.code_))); });
        return true;
    case R::GetSdcardRecordMaxDuration:
        readInto<ResCodeDto>(read,
                             [&](const auto& d) { c->setSdRecordSegDurationConfig(key, TimeType(qMax(0, d.code_))); });
        return true;
    default: return false;
    }
}

// Handles two separate versions: the device version becomes the major version, and the list of
// chip versions becomes the firmware version. As with the SD-card replies, true means the code was
// handled here, even if nothing was stored.
bool NetConfigManage::onVersionReply(const QString& key, int cmd, const QByteArray& json)
{
    switch (static_cast<R>(cmd)) {
    case R::GetDeviceVersion: {
        ResCodeWithStrDto d;
        // Unlike in many get replies, code_ is a status here. The text must be readable, reported
        // as a success and not empty, otherwise the stored version stays as it is.
        if (jsonByteArrayToObj(json, d) != 0 || d.code_ != LIB_VLINK_STATUS_SUCCESS || d.val_.isEmpty()) {
            qInfo() << "net device version not stored, deviceKey:" << key << "code:" << d.code_;
            return true;
        }
        qInfo().noquote() << "[NetConfigManage] device version, deviceKey:" << key << "| version:" << d.val_;
        control()->setDeviceMajorVerConfig(key, d.val_);
        return true;
    }
    case R::GetVersionInfo: {
        ResVersionInfoDto d;
        if (jsonByteArrayToObj(json, d) != 0 || d.versionList_.isEmpty()) {
            qInfo() << "net chip versions not stored, deviceKey:" << key;
            return true;
        }
        const auto device = registry()->findVideoDeviceByKey(key);
        if (!device)
            return true;
        // The chips' versions in the camera's order, as the firmware version.
        const QString versions = d.versionList_.join(QLatin1Char('/'));
        // Versions 1.2 and 3.4 are stored as "1.2/3.4". The chip names go to the log only, so the
        // order is all that ties a stored number to its chip.
        qInfo().noquote() << "[NetConfigManage] chip versions, deviceKey:" << key
                          << "| chips:" << d.icNameList_.join(QLatin1Char(',')) << "| versions:" << versions;
        // The stored configuration is taken as the base and one field is replaced, so its other
        // fields are kept.
        FirmwareConfig config = device->firmwareConfig().value_or(FirmwareConfig());
        config.setFirmwareVersion(versions);
        registry()->updateDeviceFirewareConfig(key, config);
        return true;
    }
    default: return false;
    }
}
