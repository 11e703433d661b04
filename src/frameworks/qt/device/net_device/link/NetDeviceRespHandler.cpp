#include "NetDeviceRespHandler.h"

#include "NetDeviceDtoUtils.h"
#include "NetDeviceHelper.h"
#include "NetDeviceManager.h"
#include "NetDeviceRepDispatcher.h"
#include "NetDeviceVntp.h"

#include <QDebug>
#include <QHash>

#include <cstring>

namespace {

using Converted = std::optional<std::pair<NetDeviceResp, QByteArray>>;

template <class T> const T& rec(const void* reply)
{
    return *static_cast<const T*>(reply);
}

int32_t firstInt(const void* reply)
{
    int32_t v;
    std::memcpy(&v, reply, sizeof v);
    return v;
}

int32_t secondInt(const void* reply)
{
    int32_t v;
    std::memcpy(&v, static_cast<const char*>(reply) + sizeof(int32_t), sizeof v);
    return v;
}

// Replies whose Dto is a ResStatusDto of the reply's status.
bool isStatusReply(lib_vlink_cmd_id_e id)
{
    switch (id) {
    case LIB_VLINK_CMD_power_manage_mode_set:
    case LIB_VLINK_CMD_factory_reset_set:
    case LIB_VLINK_CMD_device_alias_set:
    case LIB_VLINK_CMD_device_mode_set:
    case LIB_VLINK_CMD_motor_position_set:
    case LIB_VLINK_CMD_motor_relative_position_set:
    case LIB_VLINK_CMD_move_motor_with_one_key_set:
    case LIB_VLINK_CMD_motor_poweron_default_position_mode_set:
    case LIB_VLINK_CMD_image_all_flip_switch_status_set:
    case LIB_VLINK_CMD_image_exposure_metering_set:
    case LIB_VLINK_CMD_image_hdr_switch_set:
    case LIB_VLINK_CMD_image_restore_default_params_set:
    case LIB_VLINK_CMD_interaction_gesture_recognition_set:
    case LIB_VLINK_CMD_audio_gain_gain_set:
    case LIB_VLINK_CMD_microphone_switch_set:
    case LIB_VLINK_CMD_microphone_pickup_status_set:
    case LIB_VLINK_CMD_microphone_mute_status_set:
    case LIB_VLINK_CMD_audio_effects_audio_mode_set:
    case LIB_VLINK_CMD_audio_effects_agc_enable_status_set:
    case LIB_VLINK_CMD_rtmp_push_stop_set:
    case LIB_VLINK_CMD_rist_push_stop_set:
    case LIB_VLINK_CMD_rist_push_video_bitrate_set:
    case LIB_VLINK_CMD_rtsp_push_stop_set:
    case LIB_VLINK_CMD_rtsp_push_video_bitrate_set:
    case LIB_VLINK_CMD_disconnect_set:
    case LIB_VLINK_CMD_ntp_time_sync_start_set:
    case LIB_VLINK_CMD_sdcard_format_set:
    case LIB_VLINK_CMD_sdcard_record_param_set:
    case LIB_VLINK_CMD_sdcard_record_start_set:
    case LIB_VLINK_CMD_sdcard_record_stop_set:
    case LIB_VLINK_CMD_sdcard_max_record_duration_set: return true;
    default: return false;
    }
}

// Replies whose Dto is a ResCodeDto of the record's first number.
bool isCodeReply(lib_vlink_cmd_id_e id)
{
    switch (id) {
    case LIB_VLINK_CMD_power_manage_mode_get:
    case LIB_VLINK_CMD_usb_insert_status_get:
    case LIB_VLINK_CMD_auto_shutdown_time_set:
    case LIB_VLINK_CMD_usb_auto_power_on_is_enable_set:
    case LIB_VLINK_CMD_usb_auto_power_on_is_enable_get:
    case LIB_VLINK_CMD_device_version_set:
    case LIB_VLINK_CMD_device_mode_get:
    case LIB_VLINK_CMD_interaction_led_light_switch_status_set:
    case LIB_VLINK_CMD_key_action_set:
    case LIB_VLINK_CMD_key_action_get:
    case LIB_VLINK_CMD_system_mode_privacy_trigger_time_set:
    case LIB_VLINK_CMD_system_mode_privacy_trigger_time_get:
    case LIB_VLINK_CMD_image_hdr_switch_get:
    case LIB_VLINK_CMD_microphone_current_in_use_get:
    case LIB_VLINK_CMD_audio_effects_audio_mode_get:
    case LIB_VLINK_CMD_audio_effects_agc_enable_status_get:
    case LIB_VLINK_CMD_rtmp_push_status_get:
    case LIB_VLINK_CMD_rist_push_status_get:
    case LIB_VLINK_CMD_rtsp_push_status_get:
    case LIB_VLINK_CMD_sdcard_record_status_get:
    case LIB_VLINK_CMD_sdcard_error_status_get:
    case LIB_VLINK_CMD_sdcard_record_duration_get:
    case LIB_VLINK_CMD_sdcard_max_record_duration_get: return true;
    default: return false;
    }
}

// Replies whose Dto is a ResCodeWithValDto of the record's first two numbers.
bool isCodeWithValReply(lib_vlink_cmd_id_e id)
{
    switch (id) {
    case LIB_VLINK_CMD_device_battery_level_get:
    case LIB_VLINK_CMD_device_charge_status_get:
    case LIB_VLINK_CMD_auto_shutdown_time_get:
    case LIB_VLINK_CMD_interaction_led_light_switch_status_get:
    case LIB_VLINK_CMD_interaction_led_light_brightness_get:
    case LIB_VLINK_CMD_interaction_gesture_recognition_get:
    case LIB_VLINK_CMD_microphone_pickup_status_get:
    case LIB_VLINK_CMD_microphone_mute_status_get: return true;
    default: return false;
    }
}

QByteArray convertRecord(lib_vlink_cmd_id_e id, const void* r)
{
    using U = NetDeviceDtoUtils;
    switch (id) {
    case LIB_VLINK_CMD_version_info_get: return U::fromVersionInfoResp(rec<lib_vlink_version_info_high_speed_s>(r));
    case LIB_VLINK_CMD_device_function_use_status_get:
        return U::fromFuncStaResp(rec<lib_vlink_device_function_status_s>(r));
    case LIB_VLINK_CMD_device_basic_info_get: return U::fromBasicInfoResp(rec<lib_vlink_device_basic_info_s>(r));
    case LIB_VLINK_CMD_device_alias_get: return U::fromDeviceAliasResp(rec<lib_vlink_device_alias_info_s>(r));
    case LIB_VLINK_CMD_device_version_get: {
        const auto& v = rec<lib_vlink_device_version_info_s>(r);
        return U::fromCodeWithStrResp(v.status_code,
                                      U::fixedText(v.device_version, sizeof v.device_version).toUtf8().constData());
    }
    case LIB_VLINK_CMD_interaction_led_light_brightness_set: {
        const auto& v = rec<lib_vlink_led_light_brightness_set_resp_info_s>(r);
        return U::fromCodeWithValResp(v.status_code, v.led_light_type);
    }
    case LIB_VLINK_CMD_motor_position_get:
        return U::fromMotorPositionResp(rec<lib_vlink_motor_position_resp_info_s>(r));
    case LIB_VLINK_CMD_motor_poweron_default_position_mode_get:
        return U::fromDefaultPosModeResp(rec<lib_vlink_motor_poweron_default_position_resp_info_s>(r));
    case LIB_VLINK_CMD_image_all_flip_switch_status_get:
        return U::fromImageFlipSwitchResp(rec<lib_vlink_image_flip_switch_status_info_s>(r));
    case LIB_VLINK_CMD_image_exposure_metering_get: return U::fromImageMeterModeResp(rec<lib_vlink_metering_info_s>(r));
    case LIB_VLINK_CMD_audio_gain_gain_get: return U::fromAudioGainInfoResp(rec<lib_vlink_audio_gain_info_s>(r));
    case LIB_VLINK_CMD_sta_network_get: return U::fromNetStaInfoResp(rec<lib_vlink_sta_network_info_s>(r));
    case LIB_VLINK_CMD_ap_network_get: return U::fromNetApInfoResp(rec<lib_vlink_ap_network_info_s>(r));
    case LIB_VLINK_CMD_rtmp_push_start_set: {
        const auto& v = rec<lib_vlink_rtmp_push_start_resp_info_s>(r);
        return U::fromStartStreamPushResp(v.status_code, v.rtmp_stream_id, nullptr);
    }
    case LIB_VLINK_CMD_rist_push_start_set: {
        const auto& v = rec<lib_vlink_rist_push_start_resp_info_s>(r);
        return U::fromStartStreamPushResp(v.status_code, v.rist_stream_id, nullptr);
    }
    case LIB_VLINK_CMD_rtsp_push_start_set: {
        const auto& v = rec<lib_vlink_rtsp_push_start_resp_info_s>(r);
        return U::fromStartStreamPushResp(v.status_code, v.rtsp_stream_id,
                                          U::fixedText(v.rtsp_url, sizeof v.rtsp_url).toUtf8().constData());
    }
    case LIB_VLINK_CMD_rtsp_push_url_info_get: {
        const auto& v = rec<lib_vlink_rtsp_push_url_resp_info_s>(r);
        return U::fromCodeWithStrResp(v.status_code, U::fixedText(v.rtsp_url, sizeof v.rtsp_url).toUtf8().constData());
    }
    case LIB_VLINK_CMD_rtmp_push_av_info_get:
        return U::fromRtmpPushAvInfoResp(rec<lib_vlink_rtmp_push_av_resp_info_s>(r));
    case LIB_VLINK_CMD_rist_push_av_info_get:
        return U::fromRistPushAvInfoResp(rec<lib_vlink_rist_push_av_resp_info_s>(r));
    case LIB_VLINK_CMD_rtsp_push_av_info_get:
        return U::fromRtspPushAvInfoResp(rec<lib_vlink_rtsp_push_av_resp_info_s>(r));
    case LIB_VLINK_CMD_rist_push_supported_video_params_get:
        return U::fromRistPushSupportParamResp(rec<lib_vlink_rist_supported_video_params_list_info_s>(r));
    case LIB_VLINK_CMD_sdcard_info_get: return U::fromSdcardInfoResp(rec<lib_vlink_sdcard_info_s>(r));
    case LIB_VLINK_CMD_sdcard_record_param_get:
        return U::fromSdcardRecordParamResp(rec<lib_vlink_sdcard_record_param_info_s>(r));
    case LIB_VLINK_CMD_sdcard_record_supported_video_params_get:
        return U::fromSdcardRecordSupportParamResp(rec<lib_vlink_sdcard_record_supported_params_list_info_s>(r));
    default: return {};
    }
}

}  // namespace

Converted NetDeviceRespHandler::convert(const lib_vlink_cmd_desc_s* cmd, const void* reply)
{
    if (!cmd || !reply || cmd->resp_code < 0)
        return std::nullopt;
    const auto id = static_cast<lib_vlink_cmd_id_e>(cmd - lib_vlink_cmd_table());
    if (id < 0 || id >= LIB_VLINK_CMD_COUNT)
        return std::nullopt;
    const auto resp = static_cast<NetDeviceResp>(cmd->resp_code);
    using U = NetDeviceDtoUtils;
    if (resp == NetDeviceResp::SetImageParam)
        return std::make_pair(resp, U::fromCodeWithStatusResp(cmd->uvc_kind, firstInt(reply)));
    if (resp == NetDeviceResp::GetImageParam) {
        if (cmd->rep_size == sizeof(lib_vlink_image_param_info_s))
            return std::make_pair(resp, U::fromImageParamResp(cmd->uvc_kind, rec<lib_vlink_image_param_info_s>(reply)));
        // the mode replies carry one number: it is the current value
        lib_vlink_image_param_info_s single{};
        single.current_value = firstInt(reply);
        return std::make_pair(resp, U::fromImageParamResp(cmd->uvc_kind, single));
    }
    if (isStatusReply(id))
        return std::make_pair(resp, U::fromStatusResp(firstInt(reply)));
    if (isCodeReply(id))
        return std::make_pair(resp, U::fromCodeResp(firstInt(reply)));
    if (isCodeWithValReply(id))
        return std::make_pair(resp, U::fromCodeWithValResp(firstInt(reply), secondInt(reply)));
    QByteArray json = convertRecord(id, reply);
    if (json.isEmpty())
        return std::nullopt;
    return std::make_pair(resp, std::move(json));
}

int NetDeviceRespHandler::onResponse(lib_vlink_t* inst, const lib_vlink_cmd_desc_s* cmd, const lib_vlink_packet_info_s*,
                                     const void* reply)
{
    if (!inst || !cmd)
        return -1;
    const auto id = static_cast<lib_vlink_cmd_id_e>(cmd - lib_vlink_cmd_table());
    if (id == LIB_VLINK_CMD_vntp_push_start || id == LIB_VLINK_CMD_vntp_push_stop)
        return vnParseVntpResponse(inst, static_cast<const lib_vlink_high_speed_complete_ctrl_packet_s*>(reply));
    const quint32 userId = lib_vlink_get_init_info(inst)->user_id;
    switch (cmd->resp_code) {
    case LIB_VLINK_RESP_VERIFY:
        NetDeviceRepDispatcher::onVerifyResp(userId, reply && firstInt(reply) == LIB_VLINK_STATUS_SUCCESS);
        return 0;
    case LIB_VLINK_RESP_HEARTBEAT: {
        // GUI thread only, like every lib_vlink callback here.
        static QHash<quint32, int> counts;
        int& count = counts[userId];
        if (count >= 5) {
            qInfo() << "index = " << userId;
            count = 0;
        }
        ++count;
        NetDeviceRepDispatcher::onHeartbeatResp(userId);
        return 0;
    }
    case LIB_VLINK_RESP_DISCOVERY: {
        if (!reply)
            return -1;
        auto device = NetDeviceHelper::getNetDeviceFromResInfo(
            static_cast<const lib_vlink_device_discovery_probe_resp_info_s*>(reply));
        NetDeviceManager::instance()->onNetDeviceArrived(static_cast<int>(userId), device);
        return 0;
    }
    default: break;
    }
    if (auto converted = convert(cmd, reply)) {
        NetDeviceRepDispatcher::onCmdResp(userId, converted->first, converted->second);
        return 0;
    }
    return 0;
}
