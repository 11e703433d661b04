// SD card: capacity, format, recording parameters, start and stop, state, running time,
// segment duration, supported formats and recording errors.

#include "HidConfigSdCard.h"

#include "DeviceControlManage.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"

#include <QDebug>

using namespace hidconfig;
using H = VnHidCmdHelper;

namespace {
constexpr quint8 kSdCard = 0;
}

#define VN_SD_READ(Member, sender)                                                                             \
    void HidConfigSdCard::Member(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl)                   \
    {                                                                                                          \
        if (!ctrl)                                                                                             \
            ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);                                               \
        H::sender(ctrl.get(), kSdCard, false, context_.hid().getCallback(deviceKey, QString()), kSendTimeout); \
    }

VN_SD_READ(sendGetSdcardInfo, hidCmdSendGetSdInfo)
VN_SD_READ(sendGetSdcardRecordParam, hidCmdSendGetSdRecordInfo)
VN_SD_READ(sendGetSdcardRecordStatus, hidCmdSendGetSdRecordSta)
VN_SD_READ(sendGetSdcardRecordTime, hidCmdSendGetSdRecordRunDuration)
VN_SD_READ(sendGetSdRecordSegmentDuration, hidCmdSendGetSdRecordMaxDuration)
VN_SD_READ(sendGetSdcardRecordSupportVideoParam, hidCmdSendGetSdRecordSupportVideoParam)
#undef VN_SD_READ

void HidConfigSdCard::sendSetSdcardFormat(const QString& deviceKey)
{
    sendOn(context_.hid(), deviceKey, nullptr,
           logLine("to VnHidCmdHelper::hidCmdSendSetSdFormat,deviceKey:", deviceKey), &H::hidCmdSendSetSdFormat,
           kSdCard);
}

void HidConfigSdCard::sendSetSdcardRecordParam(const QString& deviceKey, int videoFormat, int videoBitrate,
                                               int videoWidth, int videoHeight, int fps, int audioFormat,
                                               int audioBitrate, int audioChannels)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    SdRecordInfo info;
    info.audioFormat = quint8(audioFormat);
    info.audioChannels = quint8(audioChannels);
    info.audioBitrate = quint32(audioBitrate);
    info.width = quint16(videoWidth);
    info.height = quint16(videoHeight);
    info.videoBitrate = quint32(videoBitrate);
    info.fps = quint8(fps);
    info.videoFormat = quint8(videoFormat);
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetSdRecordInfo,videoFps:" << fps
                      << "| videoWidth:" << videoWidth << "| videoHeight:" << videoHeight;
    H::hidCmdSendSetSdRecordInfo(ctrl.get(), kSdCard, info, false, context_.hid().getCallback(deviceKey, QString()),
                                 kSendTimeout);
}

void HidConfigSdCard::sendSetSdcardRecordStatus(const QString& deviceKey, const RecordSta& sta)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    const bool start = quint8(sta) != 0;
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetSdRecordSta,sta:" << boolText(start);
    H::hidCmdSendSetSdRecordSta(ctrl.get(), kSdCard, start, false, context_.hid().getCallback(deviceKey, QString()),
                                kSendTimeout);
}

void HidConfigSdCard::sendSetSdRecordSegmentDuration(const QString& deviceKey, const TimeType& duration)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    const quint16 seconds = quint16(quint32(duration) & 0xFFFF);
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetSdRecordMaxDuration,duration:" << seconds;
    H::hidCmdSendSetSdRecordMaxDuration(ctrl.get(), kSdCard, seconds, false,
                                        context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigSdCard::setSdCardInfoConfig(const QString& deviceKey, const SdInfo& info)
{
    // A fresh record: every capacity reply also clears the slow-card flag.
    SDCardInfo card;
    card.isMounted = info.mounted != 0;
    card.totalSpace = qint64(info.total);
    card.usedSpace = qint64(info.used);
    context_.control()->setSdCardInfoConfig(deviceKey, card);
}

void HidConfigSdCard::setSdCardRecordInfoConfig(const QString& deviceKey, const SdRecordInfo& info)
{
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!device)
        return;
    const auto resolution = context_.registry()->findResolutionBySize(info.width, info.height);
    if (!resolution) {
        qWarning().noquote() << "[HidConfigManage] setSdCardRecordInfoConfig: Invalid resolution for SD recording."
                             << "videoWidth:" << info.width << ", videoHeight:" << info.height
                             << "- This resolution is not supported for SD card recording with current preview "
                                "settings."
                             << "Ignoring CMD_GET_SD_RECORD_INFO_VAL response.";
        return;
    }
    SDCardRecordInfo record = device->sdCardRecordInfo().value_or(SDCardRecordInfo());
    record.setSdRecordResolution(VideoResolution(*resolution));
    record.setSdRecordFps(VideoFps(info.fps));
    record.setSdRecordVideoFormat(VideoFormat(info.videoFormat));
    record.setSdRecordVideoBitrate(int(info.videoBitrate));
    record.setSdRecordAudioFormat(AudioFormat(info.audioFormat));
    record.setSdRecordAudioBitrate(int(info.audioBitrate));
    context_.control()->setSdCardRecordInfoConfig(deviceKey, record);
}

bool HidConfigSdCard::dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length,
                                    const std::shared_ptr<UsbHidCtrl>& ctrl, const VideoDeviceInfo& device)
{
    const quint8* b = dataOf(bytes);
    quint8 card = 0, code = 0;
    // The line of a reply: `value`, which the parse (giving `ret`) filled in; true unless it failed.
    auto valueLine = [&](const char* text, const auto& value, int ret) {
        qInfo().noquote() << text << value << "| ret:" << ret;
        return ret != -1;
    };
    switch (value) {
    case dispatchValue(H::CMD_GET_SD_INFO): {
        SdInfo info;
        const int ret = H::hidCmdParseGetSdInfo(b, length, card, info);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_SD_INFO_VAL success.all:" << info.total << "| used:" << info.used
                          << "| isMounted:" << info.mounted << "| ret:" << ret;
        if (ret != -1) {
            setSdCardInfoConfig(deviceKey, info);
            if (const auto stored = context_.registry()->findVideoDeviceByKey(deviceKey);
                stored && stored->sdCardInfo())
                qInfo().noquote() << "[HidConfigManage] sd card in record, deviceKey:" << deviceKey
                                  << "| total:" << stored->sdCardInfo()->totalSpace;
        }
        return true;
    }
    case dispatchValue(H::CMD_SET_SD_FORMAT):
        if (valueLine("VnHidCmdHelper::CMD_SET_SD_FORMAT_VAL isSucced.code:", code,
                      H::hidCmdParseSetSdFormat(b, length, card, code)) &&
            code == kCodeOk) {
            emit context_.control()->sigSdFormatted(deviceKey, RequestSta::Succeeded);
            sendGetSdcardInfo(deviceKey, ctrl);
        } else {
            emit context_.control()->sigSdFormatted(deviceKey, RequestSta::Failed);
        }
        return true;
    case dispatchValue(H::CMD_SET_SD_RECORD_INFO):
        if (valueLine("VnHidCmdHelper::CMD_SET_SD_RECORD_INFO_VAL isSucced.code:", code,
                      H::hidCmdParseSetSdRecordInfo(b, length, card, code)))
            sendGetSdcardRecordParam(deviceKey, ctrl);
        return true;
    case dispatchValue(H::CMD_GET_SD_RECORD_INFO): {
        SdRecordInfo info;
        const int ret = H::hidCmdParseGetSdRecordInfo(b, length, card, info);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_SD_RECORD_INFO_VAL success.videoWidth:" << info.width
                          << "| videoHeight:" << info.height << "| videoFps:" << info.fps << "| ret:" << ret;
        if (ret != -1)
            setSdCardRecordInfoConfig(deviceKey, info);
        return true;
    }
    case dispatchValue(H::CMD_SET_SD_RECORD_STA):
        if (valueLine("VnHidCmdHelper::CMD_SET_SD_RECORD_STA_VAL success.code:", code,
                      H::hidCmdParseSetSdRecordSta(b, length, card, code)))
            sendGetSdcardRecordStatus(deviceKey, ctrl);
        return true;
    case dispatchValue(H::CMD_GET_SD_RECORD_STA): {
        bool recording = false;
        const int ret = H::hidCmdParseGetSdRecordSta(b, length, card, recording);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_SD_RECORD_STA_VAL success.sta:" << boolText(recording)
                          << "| ret:" << ret;
        if (ret == -1)
            return true;
        if (recording)
            sendGetSdcardRecordTime(deviceKey, ctrl);
        context_.control()->setSdRecordStaConfig(deviceKey, recording ? RecordSta::Recording : RecordSta::NotRecording);
        return true;
    }
    case dispatchValue(H::CMD_GET_SD_RECORD_ERR_INFO): {
        SdRecordErrType error{};
        const int ret = H::hidCmdParseGetSdRecordErr(b, length, card, error);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_SD_RECORD_ERR_INFO_VAL success.errType:" << int(error)
                          << "| ret:" << ret;
        if (ret == -1)
            return true;
        if (error == SdRecordErrType::LowSpeed) {
            context_.control()->updateSdCardIsLowSpeed(deviceKey, true);
            const auto record = device.sdCardRecordInfo();
            if (record && record->sdRecordSta() == RecordSta::Recording)
                emit context_.control()->sigShowSdCardRecordAbnormalInfo(deviceKey, error);
        } else {
            emit context_.control()->sigShowSdCardRecordAbnormalInfo(deviceKey, error);
        }
        return true;
    }
    case dispatchValue(H::CMD_GET_SD_RECORD_RUN_DURATION): {
        quint32 seconds = 0;
        if (valueLine("VnHidCmdHelper::CMD_GET_SD_RECORD_RUN_DURATION_VAL success.duration:", seconds,
                      H::hidCmdParseGetSdRecordRunDuration(b, length, card, seconds)))
            context_.control()->setSdRecordTimeConfig(deviceKey, seconds);
        return true;
    }
    case dispatchValue(H::CMD_SET_SD_RECORD_MAX_DURATION): {
        const int ret = H::hidCmdParseSetSdRecordMaxDuration(b, length, card, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_SD_RECORD_SEGMENT_DURATION_VAL success.sdcardId:" << card
                          << "| code:" << code << "| ret:" << ret;
        if (ret != -1)
            sendGetSdRecordSegmentDuration(deviceKey, ctrl);
        return true;
    }
    case dispatchValue(H::CMD_GET_SD_RECORD_MAX_DURATION): {
        quint16 seconds = 0;
        if (valueLine("VnHidCmdHelper::CMD_GET_SD_RECORD_SEGMENT_DURATION_VAL isSucced.duration:", seconds,
                      H::hidCmdParseGetSdRecordMaxDuration(b, length, card, seconds)))
            context_.control()->setSdRecordSegDurationConfig(deviceKey, TimeType(seconds));
        return true;
    }
    case dispatchValue(H::CMD_GET_SD_RECORD_SUPPORT_VIDEO_PARAM): {
        quint8 count = 0;
        QList<SupportVideoParam> list;
        if (valueLine("VnHidCmdHelper::CMD_GET_SD_RECORD_SUPPORT_VIDEO_PARAM_VAL isize:", count,
                      H::hidCmdParseGetSdRecordSupportVideoParam(b, length, card, count, list)))
            context_.tell(&HidConfigManage::sigSdRecordSupportVideoParamChanged, deviceKey, list);
        return true;
    }
    default: return false;
    }
}
