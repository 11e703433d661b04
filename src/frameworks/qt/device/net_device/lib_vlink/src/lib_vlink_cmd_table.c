/* The command descriptors: keys, record layouts and behaviour of every command. */
#include "lib_vlink_cmd_internal.h"

static const lib_vlink_field_s F_none[] = { END };
LIST(F_status, FV("status_code"))
LIST(F_power_manage_type, FV("power_manage_type"))
LIST(F_battery, FI(lib_vlink_battery_level_info_s, status_code), FI(lib_vlink_battery_level_info_s, battery_level))
LIST(F_charge, FI(lib_vlink_charge_status_info_s, status_code), FI(lib_vlink_charge_status_info_s, charge_status))
LIST(F_usb_insert, FI(lib_vlink_usb_insert_status_s, usb_insert_status))
LIST(F_auto_shutdown, FI(lib_vlink_auto_shutdown_time_info_s, auto_shutdown_time), FI(lib_vlink_auto_shutdown_time_info_s, is_enable))
LIST(F_usb_auto_power_on, FV("usb_auto_power_on_is_enable"))
#define FS_T lib_vlink_device_function_status_s
LIST(F_function_status, FI(FS_T, network_cmd_transfer_is_connected), FI(FS_T, record_is_using),
     FI(FS_T, rist_stream_push_is_using), FI(FS_T, rtmp_stream_push_is_using),
     FI(FS_T, rtsp_stream_push_is_using), FI(FS_T, uvc_is_using))
#define BI_T lib_vlink_device_basic_info_s
LIST(F_basic_info, FS(BI_T, device_name), FS(BI_T, device_alias_name), FS(BI_T, device_model), FS(BI_T, device_id), FS(BI_T, sn))
LIST(F_alias, FS(lib_vlink_device_alias_info_s, device_alias_name))
LIST(F_identity, FS(lib_vlink_identity_verify_info_s, app_version), FS(lib_vlink_identity_verify_info_s, app_operating_system))
LIST(F_device_version_value, FVS("device_version", 9))
LIST(F_device_version, FI(lib_vlink_device_version_info_s, status_code), FS(lib_vlink_device_version_info_s, device_version))
LIST(F_mode_type, FV("mode_type"))
LIST(F_led_switch, FI(lib_vlink_led_light_switch_info_s, led_light_type), FI(lib_vlink_led_light_switch_info_s, is_open))
LIST(F_led_light_type, FV("led_light_type"))
LIST(F_led_brightness_req, FI(lib_vlink_led_light_brightness_info_s, brightness), FI(lib_vlink_led_light_brightness_info_s, led_light_type))
LIST(F_led_brightness_set_resp, FI(lib_vlink_led_light_brightness_set_resp_info_s, status_code), FI(lib_vlink_led_light_brightness_set_resp_info_s, led_light_type))
LIST(F_led_brightness, FI(lib_vlink_led_light_brightness_info_s, led_light_type), FI(lib_vlink_led_light_brightness_info_s, brightness))
LIST(F_is_open, FV("is_open"))
LIST(F_key_action, FI(lib_vlink_key_action_info_s, key_type), FI(lib_vlink_key_action_info_s, action))
LIST(F_key_type, FV("key_type"))
LIST(F_action, FV("action"))
LIST(F_privacy_time, FV("auto_privacy_mode_trigger_time"))
LIST(F_motor_position, FI(lib_vlink_motor_position_info_s, motor_type), FF(lib_vlink_motor_position_info_s, position))
LIST(F_motor_type, FV("motor_type"))
LIST(F_motor_position_resp, FF(lib_vlink_motor_position_resp_info_s, current_position),
     FF(lib_vlink_motor_position_resp_info_s, dst_position), FI(lib_vlink_motor_position_resp_info_s, motor_type))
LIST(F_motor_relative, FI(lib_vlink_motor_relative_position_info_s, motor_type), FF(lib_vlink_motor_relative_position_info_s, relative_position))
LIST(F_one_key, FF(lib_vlink_move_motor_with_one_key_info_s, pitch), FF(lib_vlink_move_motor_with_one_key_info_s, roll),
     FF(lib_vlink_move_motor_with_one_key_info_s, yaw))
LIST(F_default_position_mode, FV("default_position_mode"))
#define DP_T lib_vlink_motor_poweron_default_position_resp_info_s
LIST(F_default_position, FI(DP_T, default_position_mode), FF(DP_T, default_yaw_position), FF(DP_T, default_pitch_position),
     FF(DP_T, default_roll_position))
#define FL_T lib_vlink_image_flip_switch_status_info_s
LIST(F_flip, FI(FL_T, is_auto_flip_open), FI(FL_T, is_horizontal_flip_open), FI(FL_T, is_vertical_flip_open))
LIST(F_power_line, FV("default_power_line"))
#define ME_T lib_vlink_metering_info_s
LIST(F_metering, FI(ME_T, metering_mode), FI(ME_T, x), FI(ME_T, y), FI(ME_T, width), FI(ME_T, height))
LIST(F_brightness, FV("brightness"))
LIST(F_contrast, FV("contrast"))
LIST(F_hue, FV("hue"))
LIST(F_saturation, FV("saturation"))
LIST(F_sharpness, FV("sharpness"))
LIST(F_white_balance_mode, FV("white_balance_mode"))
LIST(F_white_balance, FV("white_balance"))
LIST(F_backlight, FV("backlight_compensation"))
LIST(F_gain, FV("gain"))
LIST(F_exposure_mode, FV("exposure_mode"))
LIST(F_hdr, FV("hdr_is_open"))
LIST(F_exposure_time, FV("exposure_time"))
#define IP_T lib_vlink_image_param_info_s
LIST(F_image_param, FI(IP_T, current_value), FI(IP_T, default_value), FI(IP_T, max_value), FI(IP_T, min_value))
#define IPS_T lib_vlink_image_params_info_s
LIST(F_image_params, FI(IPS_T, brightness), FI(IPS_T, contrast), FI(IPS_T, hue), FI(IPS_T, saturation), FI(IPS_T, sharpness),
     FI(IPS_T, white_balance_mode), FI(IPS_T, white_balance), FI(IPS_T, backlight_compensation), FI(IPS_T, gain),
     FI(IPS_T, exposure_mode), FI(IPS_T, exposure_time))
LIST(F_gesture, FI(lib_vlink_gesture_recognition_info_s, gesture_type), FI(lib_vlink_gesture_recognition_info_s, is_enable))
LIST(F_gesture_type, FV("gesture_type"))
LIST(F_audio_gain_set, FI(lib_vlink_audio_gain_set_info_s, gain_type), FI(lib_vlink_audio_gain_set_info_s, gain_value))
LIST(F_gain_type, FV("gain_type"))
#define AG_T lib_vlink_audio_gain_info_s
LIST(F_audio_gain, FI(AG_T, gain_type), FI(AG_T, gain_default_value), FI(AG_T, gain_cur_value), FI(AG_T, gain_max_value),
     FI(AG_T, gain_min_value))
LIST(F_mic_type, FV("mic_type"))
LIST(F_pickup, FI(lib_vlink_microphone_pickup_status_info_s, mic_type), FI(lib_vlink_microphone_pickup_status_info_s, is_pickup))
LIST(F_pickup_resp, FI(lib_vlink_microphone_pickup_status_info_s, is_pickup), FI(lib_vlink_microphone_pickup_status_info_s, mic_type))
LIST(F_mute, FI(lib_vlink_microphone_mute_status_info_s, mic_type), FI(lib_vlink_microphone_mute_status_info_s, is_mute))
LIST(F_mute_resp, FI(lib_vlink_microphone_mute_status_info_s, is_mute), FI(lib_vlink_microphone_mute_status_info_s, mic_type))
LIST(F_audio_mode, FV("audio_mode"))
LIST(F_is_enable, FV("is_enable"))
LIST(F_password, FI(lib_vlink_device_password_info_s, is_have_device_password), FSECRET(lib_vlink_device_password_info_s, device_password))
LIST(F_verify_password, FSECRET(lib_vlink_verify_device_password_info_s, device_password))
#define STA_T lib_vlink_sta_network_info_s
LIST(F_sta_network, FS(STA_T, ssid), FI(STA_T, connection_status), FI(STA_T, band), FI(STA_T, channel), FS(STA_T, gateway_ipv4),
     FS(STA_T, local_ipv4), FS(STA_T, local_ipv6), FS(STA_T, subnet_mask), FS(STA_T, dns1), FS(STA_T, dns2), FI(STA_T, rssi),
     FS(STA_T, mac_address))
#define AP_T lib_vlink_ap_network_info_s
LIST(F_ap_network, FS(AP_T, ssid), FI(AP_T, band), FI(AP_T, channel), FS(AP_T, gateway_ipv4), FS(AP_T, local_ipv4),
     FS(AP_T, local_ipv6), FS(AP_T, subnet_mask), FS(AP_T, dns1), FS(AP_T, dns2), FS(AP_T, mac_address))
LIST(F_wifi_mode, FV("wifi_operating_mode"))
LIST(F_country_code, FVS("country_code", 8))
#define RS_T lib_vlink_rtmp_push_start_info_s
LIST(F_rtmp_start, FI(RS_T, audio_bitrate), FI(RS_T, audio_channel), FI(RS_T, audio_format), FI(RS_T, audio_sample_rate),
     FI(RS_T, lens_id), FS(RS_T, rtmp_url), FI(RS_T, video_bitrate), FI(RS_T, video_format), FI(RS_T, video_fps),
     FI(RS_T, video_height), FI(RS_T, video_width))
LIST(F_rtmp_start_resp, FI(lib_vlink_rtmp_push_start_resp_info_s, status_code), FI(lib_vlink_rtmp_push_start_resp_info_s, rtmp_stream_id))
LIST(F_rtmp_stream_id, FV("rtmp_stream_id"))
#define AV_T lib_vlink_push_av_resp_info_s
LIST(F_rtmp_av, FI(AV_T, status_code), FI(AV_T, lens_id), FI(AV_T, audio_bitrate), FI(AV_T, audio_channel), FI(AV_T, audio_format),
     FI(AV_T, audio_sample_rate), FI(AV_T, video_bitrate), FI(AV_T, video_format), FI(AV_T, video_fps), FI(AV_T, video_height),
     FI(AV_T, video_width))
LIST(F_rist_av, FI(AV_T, lens_id), FI(AV_T, audio_bitrate), FI(AV_T, audio_channel), FI(AV_T, audio_format),
     FI(AV_T, audio_sample_rate), FI(AV_T, status_code), FI(AV_T, video_bitrate), FI(AV_T, video_format), FI(AV_T, video_fps),
     FI(AV_T, video_height), FI(AV_T, video_width))
#define RI_T lib_vlink_rist_push_start_info_s
LIST(F_rist_start, FI(RI_T, audio_bitrate), FI(RI_T, audio_channel), FI(RI_T, audio_format), FI(RI_T, audio_sample_rate),
     FI(RI_T, lens_id), FS(RI_T, rist_url), FI(RI_T, video_bitrate), FI(RI_T, video_format), FI(RI_T, video_fps),
     FI(RI_T, video_height), FI(RI_T, video_width))
LIST(F_rist_start_resp, FI(lib_vlink_rist_push_start_resp_info_s, status_code), FI(lib_vlink_rist_push_start_resp_info_s, rist_stream_id),
     FS(lib_vlink_rist_push_start_resp_info_s, rist_url))
LIST(F_rist_stream_id, FV("rist_stream_id"))
LIST(F_rist_bitrate, FK("rist_stream_id", lib_vlink_push_video_bitrate_info_s, stream_id), FI(lib_vlink_push_video_bitrate_info_s, bitrate))
#define RT_T lib_vlink_rtsp_push_start_info_s
LIST(F_rtsp_start, FI(RT_T, audio_bitrate), FI(RT_T, audio_channel), FI(RT_T, audio_format), FI(RT_T, audio_sample_rate),
     FI(RT_T, lens_id), FI(RT_T, video_bitrate), FI(RT_T, video_format), FI(RT_T, video_fps), FI(RT_T, video_height),
     FI(RT_T, video_width))
LIST(F_rtsp_start_resp, FI(lib_vlink_rtsp_push_start_resp_info_s, status_code), FI(lib_vlink_rtsp_push_start_resp_info_s, rtsp_stream_id),
     FS(lib_vlink_rtsp_push_start_resp_info_s, rtsp_url))
LIST(F_rtsp_stream_id, FV("rtsp_stream_id"))
LIST(F_rtsp_url_resp, FI(lib_vlink_rtsp_push_url_resp_info_s, status_code), FS(lib_vlink_rtsp_push_url_resp_info_s, rtsp_url))
LIST(F_rtsp_bitrate, FK("rtsp_stream_id", lib_vlink_push_video_bitrate_info_s, stream_id), FI(lib_vlink_push_video_bitrate_info_s, bitrate))
#define DI_T lib_vlink_device_discovery_probe_resp_info_s
LIST(F_discovery, FS(DI_T, src_ip), FS(DI_T, device_name), FS(DI_T, device_model), FS(DI_T, device_id), FI(DI_T, battery_level),
     FI(DI_T, charge_status), FI(DI_T, uvc_is_using), FI(DI_T, record_is_using), FI(DI_T, rtmp_stream_push_is_using),
     FI(DI_T, rist_stream_push_is_using), FI(DI_T, rtsp_stream_push_is_using), FI(DI_T, network_cmd_transfer_is_connected),
     FS(DI_T, wifi_ssid), FI(DI_T, wifi_rssi), FI(DI_T, is_ap_mode_open))
LIST(F_ntp, FS(lib_vlink_ntp_time_sync_info_s, ntp_server_ip), FI(lib_vlink_ntp_time_sync_info_s, ntp_server_port))
LIST(F_sdcard_id, FV("sdcard_id"))
#define SI_T lib_vlink_sdcard_info_s
LIST(F_sdcard_info, FI(SI_T, sdcard_is_mount), FI(SI_T, sdcard_file_system), FU64(SI_T, sdcard_total_space), FU64(SI_T, sdcard_used_space))
#define SP_T lib_vlink_sdcard_record_param_info_s
LIST(F_sdcard_record_param, FI(SP_T, video_format), FI(SP_T, video_bitrate), FI(SP_T, video_width), FI(SP_T, video_height),
     FI(SP_T, video_fps), FI(SP_T, audio_format), FI(SP_T, audio_bitrate), FI(SP_T, audio_channel))
LIST(F_error_code, FV("error_code"))
LIST(F_record_duration, FV("record_duration"))
LIST(F_max_record_duration, FV("max_record_duration"))
LIST(F_video_total, FI(lib_vlink_sdcard_record_video_total_count_info_s, sdcard_id),
     FI(lib_vlink_sdcard_record_video_total_count_info_s, video_total_count))
LIST(F_video_list_req, FI(lib_vlink_sdcard_record_video_list_req_info_s, sdcard_id),
     FI(lib_vlink_sdcard_record_video_list_req_info_s, start_index), FI(lib_vlink_sdcard_record_video_list_req_info_s, end_index))
LIST(F_video_delete_resp, FI(lib_vlink_sdcard_record_video_delete_resp_info_s, sdcard_id),
     FI(lib_vlink_sdcard_record_video_delete_resp_info_s, delete_video_count),
     FI(lib_vlink_sdcard_record_video_delete_resp_info_s, status_code))
LIST(F_ic_num, FV("ic_num"))
LIST(F_partition_start, FI(lib_vlink_update_partition_start_info_s, file_size), FI(lib_vlink_update_partition_start_info_s, part_num),
     FS(lib_vlink_update_partition_start_info_s, file_name))
LIST(F_partition_finish, FI(lib_vlink_update_partition_finish_info_s, ic_num), FS(lib_vlink_update_partition_finish_info_s, md5),
     FI(lib_vlink_update_partition_finish_info_s, part_num))
LIST(F_ic_result, FI(lib_vlink_update_target_ic_result_info_s, ic_num), FI(lib_vlink_update_target_ic_result_info_s, update_result))
LIST(F_update_status, FV("update_status"))

#define RD LIB_VLINK_R_BAD_DROP
#define R64 LIB_VLINK_R_STATUS64
#define RN LIB_VLINK_R_NEED_FIRST
#define RCI LIB_VLINK_R_CI
#define RANY LIB_VLINK_R_ANYTYPE
#define RALL LIB_VLINK_R_ALL_OR_64
#define RLOG LIB_VLINK_R_LOG_MISSING
#define QD LIB_VLINK_Q_BAD_DROP
#define QNR LIB_VLINK_Q_NO_REPLY
#define Q3 LIB_VLINK_Q_LOG3
#define QS LIB_VLINK_Q_STRICT
#define QSL LIB_VLINK_Q_STRICT_LOG
#define QN LIB_VLINK_Q_NEED_FIRST
#define Q7 LIB_VLINK_Q_LOG7_PLAIN
#define QE LIB_VLINK_Q_ECHO
#define SOUT LIB_VLINK_S_STDOUT
#define QREC LIB_VLINK_Q_RECORD_STATUS
#define SP_NONE LIB_VLINK_SP_NONE
#define SP_VERSION_INFO LIB_VLINK_SP_VERSION_INFO
#define SP_IDENTITY LIB_VLINK_SP_IDENTITY
#define SP_HEARTBEAT LIB_VLINK_SP_HEARTBEAT
#define SP_RIST_PARAMS LIB_VLINK_SP_RIST_PARAMS
#define SP_SD_PARAMS LIB_VLINK_SP_SD_PARAMS
#define SP_VIDEO_LIST LIB_VLINK_SP_VIDEO_LIST
#define SP_VIDEO_DELETE LIB_VLINK_SP_VIDEO_DELETE
#define SP_DATA_STREAM LIB_VLINK_SP_DATA_STREAM
#define SP_RAW LIB_VLINK_SP_RAW

static const lib_vlink_cmd_desc_s kTable[LIB_VLINK_CMD_COUNT] = {
#define VLINK_CMD_R(id, parse, ft, c, s, REQ_T, REP_T, get, reqf, repf, rr, code, kind, fl, sp) \
    { #id, #parse, ft, c, s, get, rr, code, kind, sp, fl, reqf, repf, sizeof(REQ_T), sizeof(REP_T) },
#define VLINK_ROW_X VLINK_CMD_R
#define VLINK_CMD_N(id, parse, ft, c, s, REP_T, get, repf, rr, code, kind, fl, sp) \
    { #id, #parse, ft, c, s, get, rr, code, kind, sp, fl, F_none, repf, 0, sizeof(REP_T) },
#include "lib_vlink_commands.def"
#undef VLINK_CMD_R
#undef VLINK_CMD_N
#undef VLINK_ROW_X
};

const lib_vlink_cmd_desc_s *lib_vlink_cmd_table(void)
{
    return kTable;
}

const lib_vlink_cmd_desc_s *lib_vlink_cmd_get(lib_vlink_cmd_id_e id)
{
    if ((int)id < 0 || id >= LIB_VLINK_CMD_COUNT)
        return NULL;
    return &kTable[id];
}

const lib_vlink_cmd_desc_s *lib_vlink_cmd_find(uint8_t device_type, uint8_t function_type, uint8_t cmd,
                                               uint8_t subcmd)
{
    if (device_type != 0)
        return NULL;
    for (int i = 0; i < LIB_VLINK_CMD_COUNT; ++i) {
        const lib_vlink_cmd_desc_s *d = &kTable[i];
        if (d->function_type == function_type && d->cmd == cmd && d->subcmd == subcmd)
            return d;
    }
    return NULL;
}
