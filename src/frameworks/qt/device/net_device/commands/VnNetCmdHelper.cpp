/*
 * Turns each camera command into a closure on the camera's queue. The public functions, many of
 * them generated by macros, pick a lib_vlink send function and hand it to queueGet, queueSet,
 * queueRecord or queueFields according to its arguments. These helpers all end in queue(), which
 * keeps the camera alive and looks up its instance when the task runs. Arguments are copied into
 * the closure, since the caller has usually returned before the send takes place. Nothing is kept
 * here between calls.
 */
#include "VnNetCmdHelper.h"

#include "NetDeviceDto.h"
#include "NetDeviceDtoUtils.h"
#include "NetDeviceHelper.h"
#include "NetDeviceState.h"
#include "VnNetDevice.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace {

// Shared by every send below, so changing it changes the data type of all commands at once.
constexpr auto kDataType = LIB_VLINK_DATA_TYPE_ENCRYPT_JSON;

// The queueing rule every command follows; `send` gets the instance and packet info.
template <class F> void queue(std::shared_ptr<VnNetDevice> device, F send)
{
    // A null camera makes the command a silent no-op; nothing is queued.
    if (!device)
        return;
    // The raw pointer is taken first because the capture below moves the shared pointer away and
    // leaves device empty. The closure then owns a reference, so the camera cannot be destroyed
    // while the task is still waiting.
    VnNetDevice* target = device.get();
    target->enqueueVerified([device = std::move(device), send = std::move(send)] {
        // Looked up when the task runs, not when it is queued, so the task uses the instance of
        // that moment; with none, the command is dropped.
        if (lib_vlink_t* inst = device->vlinkInstance())
            send(inst, NetDeviceHelper::createReqPacketInfo());
    });
}

// For send functions that take no argument beyond instance, data type and packet info. That
// includes some setters, such as setResetFactory, not only queries.
template <class Send> void queueGet(std::shared_ptr<VnNetDevice> device, Send fn)
{
    queue(std::move(device),
          [fn](lib_vlink_t* inst, const lib_vlink_packet_info_s* info) { fn(inst, kDataType, info); });
}

template <class Send> void queueSet(std::shared_ptr<VnNetDevice> device, Send fn, int value)
{
    // The value travels in the closure by copy and becomes a 32-bit local just before the send,
    // whose address is passed. For setRistPushStop(device, 7) the send function gets a pointer to
    // an int32_t holding 7, valid only during that call.
    queue(std::move(device), [fn, value](lib_vlink_t* inst, const lib_vlink_packet_info_s* info) {
        const int32_t v = value;
        fn(inst, kDataType, info, &v);
    });
}

template <class Send, class R> void queueRecord(std::shared_ptr<VnNetDevice> device, Send fn, const R& record)
{
    // Captures the whole record by value, so a caller may pass a local or a temporary, as
    // setNtpTimeSyncStart does. The copy is a plain member copy: a record with a pointer member
    // would need its target to outlive the queue.
    queue(std::move(device),
          [fn, record](lib_vlink_t* inst, const lib_vlink_packet_info_s* info) { fn(inst, kDataType, info, &record); });
}

// Queues the command with its record built from `fields`, in member order.
template <class R, class... F>
void queueFields(std::shared_ptr<VnNetDevice> device,
                 int (*send)(lib_vlink_t*, lib_vlink_data_type_e, const lib_vlink_packet_info_s*, const R*),
                 F... fields)
{
    // R is deduced from the send function's signature, so the record type always fits the command.
    // The fields fill it by position: setAudioGain(device, 2, 50) puts 2 in the first member and
    // 50 in the second. Swapping two int arguments would still compile, whereas a narrowing
    // conversion is rejected by the braces.
    queueRecord(std::move(device), send, R{fields...});
}

// Copies text into a fixed field, cut to leave the terminating zero.
template <size_t N> void copyText(char (&field)[N], const QByteArray& text)
{
    // Writes no terminator itself and relies on the caller having zeroed the record. With a
    // 16-byte field, a 20-byte text is cut to 15 bytes and the last byte stays zero; a 4-byte text
    // leaves the other 12 untouched. The limit counts UTF-8 bytes, not characters.
    std::memcpy(field, text.constData(), std::min<size_t>(static_cast<size_t>(text.size()), N - 1));
}

}  // namespace

// Defines a getter and a setter for one image parameter. Name completes the method names, and cmd
// completes the two send functions, with _get_cmd and _set_cmd added here.
#define VN_IMAGE_PAIR(Name, cmd)                                                   \
    void VnNetCmdHelper::getImage##Name(Device device)                             \
    {                                                                              \
        queueGet(std::move(device), &lib_vlink_send_image_##cmd##_get_cmd);        \
    }                                                                              \
    void VnNetCmdHelper::setImage##Name(Device device, int value)                  \
    {                                                                              \
        queueSet(std::move(device), &lib_vlink_send_image_##cmd##_set_cmd, value); \
    }

// Expands to getImageBrightness, which queues lib_vlink_send_image_brightness_get_cmd, and
// setImageBrightness, which queues the matching _set_cmd. Both methods must be declared in the
// class, or the expansion does not compile.
VN_IMAGE_PAIR(Brightness, brightness)
VN_IMAGE_PAIR(Contrast, contrast)
VN_IMAGE_PAIR(Hue, hue)
VN_IMAGE_PAIR(Saturation, saturation)
VN_IMAGE_PAIR(Sharpness, sharpness)
VN_IMAGE_PAIR(WhiteBalanceMode, white_balance_mode)
VN_IMAGE_PAIR(WhiteBalance, white_balance)
VN_IMAGE_PAIR(BacklightCompensation, backlight_compensation)
VN_IMAGE_PAIR(Gain, gain)
VN_IMAGE_PAIR(DefaultPowerLine, default_power_line)
VN_IMAGE_PAIR(ExposureMode, exposure_mode)
VN_IMAGE_PAIR(ExposureTime, exposure_time)

#undef VN_IMAGE_PAIR

void VnNetCmdHelper::setRistPushStart(Device device, const ReqStartStreamPushDto& request)
{
    // The request is converted right here on the caller's thread; only the resulting record waits
    // in the queue, so later changes to the request have no effect.
    queueRecord(std::move(device), &lib_vlink_send_rist_push_start_set_cmd,
                NetDeviceDtoUtils::toStartRistPushReq(request));
}

void VnNetCmdHelper::setRistPushStop(Device device, int streamId)
{
    queueSet(std::move(device), &lib_vlink_send_rist_push_stop_set_cmd, streamId);
}

void VnNetCmdHelper::setNtpTimeSyncStart(Device device, const QString& ntpServerIp, int ntpServerPort)
{
    // The empty braces zero every member. copyText needs that for its terminator, and members not
    // set below go out as zero.
    lib_vlink_ntp_time_sync_info_s req{};
    copyText(req.ntp_server_ip, ntpServerIp.toUtf8());
    req.ntp_server_port = ntpServerPort;
    queueRecord(std::move(device), &lib_vlink_send_ntp_time_sync_start_set_cmd, req);
}

// Unlike VN_IMAGE_PAIR, cmd here already carries its _get or _set ending, because each line
// defines a single method.
#define VN_CMD_NONE(Fn, cmd)                                      \
    void VnNetCmdHelper::Fn(Device device)                        \
    {                                                             \
        queueGet(std::move(device), &lib_vlink_send_##cmd##_cmd); \
    }
// The one int is either the item a query asks about, as in getAudioGain, or the value to set, as
// in setDeviceMode; both are sent the same way.
#define VN_CMD_INT(Fn, cmd)                                              \
    void VnNetCmdHelper::Fn(Device device, int value)                    \
    {                                                                    \
        queueSet(std::move(device), &lib_vlink_send_##cmd##_cmd, value); \
    }

// A command's place in these lists depends on its argument count, not on whether it reads or
// writes. To add one, declare it in the class and pick the macro with the same parameters as its
// send function.
VN_CMD_NONE(getDeviceBasicInfo, device_basic_info_get)
VN_CMD_NONE(getDeviceAlias, device_alias_get)
VN_CMD_NONE(getDeviceFuncUsageSta, device_function_use_status_get)
VN_CMD_NONE(getStaNetInfo, sta_network_get)
VN_CMD_NONE(getVersionInfo, version_info_get)
VN_CMD_NONE(getDeviceVersion, device_version_get)
VN_CMD_NONE(getDeviceMode, device_mode_get)
VN_CMD_NONE(getImageHdrSwitch, image_hdr_switch_get)
VN_CMD_NONE(getPrivacyTriggerTime, system_mode_privacy_trigger_time_get)
VN_CMD_NONE(getAutoShutdownTime, auto_shutdown_time_get)
VN_CMD_NONE(getImageFlipSwitch, image_all_flip_switch_status_get)
VN_CMD_NONE(getAudioMode, audio_effects_audio_mode_get)
VN_CMD_NONE(getMicInUse, microphone_current_in_use_get)
VN_CMD_NONE(getMicIsAgc, audio_effects_agc_enable_status_get)
VN_CMD_NONE(getUsbAutoPowerOn, usb_auto_power_on_is_enable_get)
VN_CMD_NONE(getMotorPowerOnDefaultPosMode, motor_poweron_default_position_mode_get)
VN_CMD_NONE(getImageMeterMode, image_exposure_metering_get)
VN_CMD_NONE(getSdcardRecordSupportVideoParam, sdcard_record_supported_video_params_get)
VN_CMD_NONE(getRistPushSupportVideoParam, rist_push_supported_video_params_get)
VN_CMD_NONE(getSdcardRecordParam, sdcard_record_param_get)
VN_CMD_NONE(getSdRecordSegmentDuration, sdcard_max_record_duration_get)
VN_CMD_NONE(setImageRestoreDefault, image_restore_default_params_set)
VN_CMD_NONE(setResetFactory, factory_reset_set)
VN_CMD_NONE(setSdcardRecordStart, sdcard_record_start_set)
VN_CMD_NONE(setSdcardRecordStop, sdcard_record_stop_set)

VN_CMD_INT(getGestureRecogSta, interaction_gesture_recognition_get)
VN_CMD_INT(getAudioGain, audio_gain_gain_get)
VN_CMD_INT(getMicIsMute, microphone_mute_status_get)
VN_CMD_INT(getLedLightBrightness, interaction_led_light_brightness_get)
VN_CMD_INT(getSingleClickOfKey, key_action_get)
VN_CMD_INT(getMotorPosition, motor_position_get)
VN_CMD_INT(getSdcardInfo, sdcard_info_get)
VN_CMD_INT(setDeviceMode, device_mode_set)
VN_CMD_INT(setImageHdrSwitch, image_hdr_switch_set)
VN_CMD_INT(setPrivacyTriggerTime, system_mode_privacy_trigger_time_set)
VN_CMD_INT(setAudioMode, audio_effects_audio_mode_set)
VN_CMD_INT(setMicSwitch, microphone_switch_set)
VN_CMD_INT(setMicIsAgc, audio_effects_agc_enable_status_set)
VN_CMD_INT(setUsbAutoPowerOn, usb_auto_power_on_is_enable_set)
VN_CMD_INT(setMotorPowerOnDefaultPosMode, motor_poweron_default_position_mode_set)
VN_CMD_INT(setSdcardFormat, sdcard_format_set)
VN_CMD_INT(setSdRecordSegmentDuration, sdcard_max_record_duration_set)

#undef VN_CMD_NONE
#undef VN_CMD_INT

// A setter whose arguments are the members of its command's record, in order.
#define VN_PARAMS(...) __VA_ARGS__
#define VN_CMD_RECORD(Fn, cmd, Params, ...)                                       \
    void VnNetCmdHelper::Fn(Device device, VN_PARAMS Params)                      \
    {                                                                             \
        queueFields(std::move(device), &lib_vlink_send_##cmd##_cmd, __VA_ARGS__); \
    }

VN_CMD_RECORD(setAutoShutdownTime, auto_shutdown_time_set, (int enabled, int seconds), enabled, seconds)
VN_CMD_RECORD(setGestureRecogSta, interaction_gesture_recognition_set, (int gestureType, int enabled), gestureType,
              enabled)
VN_CMD_RECORD(setImageFlipSwitch, image_all_flip_switch_status_set, (int horizontal, int vertical, int autoFlip),
              horizontal, vertical, autoFlip)
VN_CMD_RECORD(setAudioGain, audio_gain_gain_set, (int gainType, int value), gainType, value)
VN_CMD_RECORD(setMicIsMute, microphone_mute_status_set, (int micType, int mute), micType, mute)
VN_CMD_RECORD(setLedLightBrightness, interaction_led_light_brightness_set, (int ledType, int brightness), ledType,
              brightness)
VN_CMD_RECORD(setSingleClickOfKey, key_action_set, (int keyType, int action), keyType, action)
VN_CMD_RECORD(setMoveMotorWithOneKey, move_motor_with_one_key_set, (float yaw, float pitch, float roll), yaw, pitch,
              roll)
VN_CMD_RECORD(setMotorRelativePosition, motor_relative_position_set, (int motorType, float delta), motorType, delta)
VN_CMD_RECORD(setMotorPosition, motor_position_set, (int motorType, float position), motorType, position)
VN_CMD_RECORD(setImageMeterMode, image_exposure_metering_set, (int mode, int x, int y, int width, int height), mode, x,
              y, width, height)

#undef VN_CMD_RECORD
#undef VN_PARAMS

void VnNetCmdHelper::setDeviceAlias(Device device, const QString& alias)
{
    // Zeroed first so that a shorter alias is terminated and the rest of the field holds no
    // leftover bytes.
    lib_vlink_device_alias_info_s req{};
    copyText(req.device_alias_name, alias.toUtf8());
    queueRecord(std::move(device), &lib_vlink_send_device_alias_set_cmd, req);
}

void VnNetCmdHelper::setSdcardRecordParam(Device device, const lib_vlink_sdcard_record_param_info_s& param)
{
    // The caller's record is sent as it stands, with no member checked or filled in, so it must be
    // complete before the call.
    queueRecord(std::move(device), &lib_vlink_send_sdcard_record_param_set_cmd, param);
}
