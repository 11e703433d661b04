// Audio: pickup mode, microphone in use, automatic gain, input gain, mute and denoise.

#include "HidConfigAudio.h"

#include "DeviceControlManage.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"

#include <QDebug>

using namespace hidconfig;
using H = VnHidCmdHelper;

// Reads and changes a camera's audio settings over its HID channel and keeps the stored
// configuration in step with what the camera reports. The set commands store nothing themselves:
// dispatchReply answers a parsed set reply with the matching get command, and the get reply is
// what writes the configuration. A value the camera refuses or alters therefore shows up as the
// camera's own state. Microphone types pass through a pair of converters, because the HID index
// and the registry's enum are numbered separately.
DeviceMicType HidConfigAudio::toDeviceMicType(quint8 hidMicType)
{
    switch (hidMicType) {
    case 0: return DeviceMicType::BuiltIn;
    case 2: return DeviceMicType::External;
    default: return DeviceMicType(3);
    }
}

// Reverses toDeviceMicType for the two known types and sends 3 for anything else. Unknown indexes
// do not survive a round trip: 1 is read as DeviceMicType(3) and would go back as 3.
quint8 HidConfigAudio::toHidDeviceMicType(const DeviceMicType& type)
{
    switch (type) {
    case DeviceMicType::BuiltIn: return 0;
    case DeviceMicType::External: return 2;
    default: return 3;
    }
}

void HidConfigAudio::sendGetMusicMode(const QString& deviceKey)
{
    qInfo().noquote() << "[HID][Send] GET_MUSIC_MODE deviceKey=" << deviceKey;
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl) {
        qWarning().noquote() << "[HID][Send] GET_MUSIC_MODE skipped: controller not found deviceKey=" << deviceKey;
        return;
    }
    H::hidCmdSendGetMusicMode(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigAudio::sendSetMusicMode(const QString& deviceKey, const MusicMode& mode)
{
    // Mode 0 is dropped before the channel lookup, so it is never sent and the caller gets no
    // notice.
    if (quint8(mode) == 0)
        return;
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetMusicMode,mode:" << int(mode);
    H::hidCmdSendSetMusicMode(ctrl.get(), mode, false, context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigAudio::sendSetMicSwitch(const QString& deviceKey, const DeviceMicType& type)
{
    // The HID index is sent, not the numeric value of the registry's enum.
    sendOn(context_.hid(), deviceKey, nullptr, noLine, &H::hidCmdSendSetMicSwitch, toHidDeviceMicType(type));
}

void HidConfigAudio::setDenoiseStaConfig(const QString& deviceKey, const DenoiseMode& mode)
{
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!device)
        return;
    // The whole control configuration is copied, changed in one field and written back, so the
    // other settings survive. A device with none yet starts from a default one.
    DeviceCtrlConfig config = device->deviceCtrlConfig().value_or(DeviceCtrlConfig());
    // The optional is tested before it is dereferenced; an empty one counts as different.
    if (!config.denoiseMode || *config.denoiseMode != mode)
        config.denoiseMode = mode;
    context_.registry()->updateDeviceCtrlConfig(deviceKey, config);
}

// The result tells whether the head was recognised, not whether the reply could be parsed: a known
// head with a failed parse still returns true and changes nothing.
bool HidConfigAudio::dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length,
                                   const std::shared_ptr<UsbHidCtrl>& ctrl)
{
    const quint8* b = dataOf(bytes);
    // Shared by the replies that carry one byte. The parser runs as an argument of got, so v is
    // already filled when got reads it by reference for the log.
    quint8 v = 0;
    auto line = [&](const char* text, int shown, int ret) {
        qInfo().noquote() << text << shown << "| ret:" << ret;
        return ret != -1;
    };
    // The line of a reply parsed into v.
    auto got = [&](const char* text, int ret) { return line(text, v, ret); };
    switch (value) {
    case dispatchValue(H::CMD_SET_DENOISE_STA):
        if (got("VnHidCmdHelper::CMD_SET_DENOISE_STA_VAL isSucced.code:", H::hidCmdParseSetDenoiseSta(b, length, v)))
            context_.hid().sendGetDenoiseSta(deviceKey);
        return true;
    case dispatchValue(H::CMD_GET_DENOISE_STA):
        if (got("VnHidCmdHelper::CMD_GET_DENOISE_STA_VAL isSucced.sta:", H::hidCmdParseGetDenoiseSta(b, length, v)))
            setDenoiseStaConfig(deviceKey, DenoiseMode(v));
        return true;
    case dispatchValue(H::CMD_SET_MIC_SWITCH):
        if (got("VnHidCmdHelper::CMD_SET_MIC_SWITCH_VAL success.code:", H::hidCmdParseSetMicSwitch(b, length, v)))
            context_.hid().sendGetMicrophoneInUse(deviceKey, ctrl);
        return true;
    case dispatchValue(H::CMD_SET_MUSIC_MODE):
        if (got("VnHidCmdHelper::CMD_SET_MUSIC_MODE_VAL isSucced.code:", H::hidCmdParseSetMusicMode(b, length, v)))
            sendGetMusicMode(deviceKey);
        return true;
    case dispatchValue(H::CMD_GET_MUSIC_MODE): {
        // Value-initialised so that the log has a defined mode to print if the parser leaves it
        // untouched.
        MusicMode mode{};
        const int ret = H::hidCmdParseGetMusicMode(b, length, mode);
        if (line("VnHidCmdHelper::CMD_GET_MUSIC_MODE_VAL isSucced.mode:", int(mode), ret))
            context_.control()->setAudioModeConfig(deviceKey, mode);
        return true;
    }
    case dispatchValue(H::CMD_GET_MIC_CUR):
        if (got("VnHidCmdHelper::CMD_GET_MIC_CUR_VAL success.index:", H::hidCmdParseGetMicCur(b, length, v)))
            context_.control()->setDeviceMicTypeConfig(deviceKey, toDeviceMicType(v));
        return true;
    case dispatchValue(H::CMD_SET_MIC_MUTE_STA):
        if (got("VnHidCmdHelper::CMD_SET_MIC_MUTE_STA_VAL success.code:", H::hidCmdParseSetMicMuteSta(b, length, v)))
            context_.hid().sendGetMicIsMute(deviceKey, ctrl);
        return true;
    case dispatchValue(H::CMD_GET_MIC_MUTE_STA):
        // Any non-zero state counts as muted.
        if (got("VnHidCmdHelper::CMD_GET_MIC_MUTE_STA_VAL success.sta:", H::hidCmdParseGetMicMuteSta(b, length, v)))
            context_.control()->setDeviceMicIsMuteConfig(deviceKey, v != 0);
        return true;
    case dispatchValue(H::CMD_SET_AUDIO_AGC_STA):
        if (got("VnHidCmdHelper::CMD_SET_AUDIO_AGC_STA_VAL success.code:", H::hidCmdParseSetAudioAgcSta(b, length, v)))
            context_.hid().sendGetMicIsAgc(deviceKey, ctrl);
        return true;
    case dispatchValue(H::CMD_GET_AUDIO_AGC_STA):
        if (got("VnHidCmdHelper::CMD_GET_AUDIO_AGC_STA_VAL success.sta:", H::hidCmdParseGetAudioAgcSta(b, length, v)))
            context_.control()->setDeviceMicIsAutoGainConfig(deviceKey, v != 0);
        return true;
    case dispatchValue(H::CMD_SET_AUDIO_INPUT_GAIN):
        if (got("VnHidCmdHelper::CMD_SET_AUDIO_INPUT_GAIN_VAL success.code:",
                H::hidCmdParseSetAudioInputGain(b, length, v)))
            context_.hid().sendGetMicDecibelsLevel(deviceKey, ctrl);
        return true;
    case dispatchValue(H::CMD_GET_AUDIO_INPUT_GAIN): {
        // The gain is signed and needs its own variable: a reading of -10 kept in the unsigned v
        // would become 246.
        qint8 gain = 0;
        const int ret = H::hidCmdParseGetAudioInputGain(b, length, gain);
        if (line("VnHidCmdHelper::CMD_GET_AUDIO_INPUT_GAIN_VAL success.gain:", gain, ret))
            context_.control()->setDeviceMicGainConfig(deviceKey, float(gain), 0.0f);
        return true;
    }
    default: return false;
    }
}
