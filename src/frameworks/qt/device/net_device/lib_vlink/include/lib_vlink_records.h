/* Request and reply records of the lib_vlink commands. Field names equal the JSON keys. */
#ifndef LIB_VLINK_RECORDS_H
#define LIB_VLINK_RECORDS_H

#include <stdint.h>

/* power, system, interaction, motor */
typedef struct { int32_t status_code, battery_level; } lib_vlink_battery_level_info_s;
typedef struct { int32_t status_code, charge_status; } lib_vlink_charge_status_info_s;
typedef struct { int32_t usb_insert_status; } lib_vlink_usb_insert_status_s;
typedef struct { int32_t is_enable, auto_shutdown_time; } lib_vlink_auto_shutdown_time_info_s;
typedef struct { char chip_name[32]; int32_t chip_version; } lib_vlink_chip_version_s;
typedef struct { int32_t chip_count; lib_vlink_chip_version_s chips[10]; } lib_vlink_version_info_high_speed_s;
typedef struct {
    int32_t uvc_is_using, record_is_using, rtmp_stream_push_is_using, rist_stream_push_is_using,
        rtsp_stream_push_is_using, network_cmd_transfer_is_connected;
} lib_vlink_device_function_status_s;
typedef struct {
    char device_name[128], device_alias_name[128], device_model[32], device_id[64], sn[32];
} lib_vlink_device_basic_info_s;
typedef struct { char device_alias_name[128]; } lib_vlink_device_alias_info_s;
typedef struct { char app_version[64], app_operating_system[16]; } lib_vlink_identity_verify_info_s;
typedef struct { int32_t status_code; char device_version[9]; } lib_vlink_device_version_info_s;
typedef struct { int32_t led_light_type, is_open; } lib_vlink_led_light_switch_info_s;
typedef struct { int32_t led_light_type, brightness; } lib_vlink_led_light_brightness_info_s;
typedef struct { int32_t led_light_type, status_code; } lib_vlink_led_light_brightness_set_resp_info_s;
typedef struct { int32_t key_type, action; } lib_vlink_key_action_info_s;
typedef struct { int32_t motor_type; float position; } lib_vlink_motor_position_info_s;
typedef struct { int32_t motor_type; float relative_position; } lib_vlink_motor_relative_position_info_s;
typedef struct { int32_t motor_type; float current_position, dst_position; } lib_vlink_motor_position_resp_info_s;
typedef struct { float yaw, pitch, roll; } lib_vlink_move_motor_with_one_key_info_s;
typedef struct {
    int32_t default_position_mode;
    float default_yaw_position, default_pitch_position, default_roll_position;
} lib_vlink_motor_poweron_default_position_resp_info_s;

/* image and gestures */
typedef struct { int32_t is_horizontal_flip_open, is_vertical_flip_open, is_auto_flip_open; } lib_vlink_image_flip_switch_status_info_s;
typedef struct { int32_t metering_mode, x, y, width, height; } lib_vlink_metering_info_s;
typedef struct { int32_t current_value, default_value, max_value, min_value; } lib_vlink_image_param_info_s;
typedef struct {
    int32_t brightness, contrast, hue, saturation, sharpness, white_balance_mode, white_balance,
        backlight_compensation, gain, exposure_mode, exposure_time;
} lib_vlink_image_params_info_s;
typedef struct { int32_t gesture_type, is_enable; } lib_vlink_gesture_recognition_info_s;

/* audio, microphone, password, Wi-Fi */
typedef struct { int32_t gain_type, gain_value; } lib_vlink_audio_gain_set_info_s;
typedef struct { int32_t gain_type, gain_default_value, gain_cur_value, gain_max_value, gain_min_value; } lib_vlink_audio_gain_info_s;
typedef struct { int32_t mic_type, is_pickup; } lib_vlink_microphone_pickup_status_info_s;
typedef struct { int32_t mic_type, is_mute; } lib_vlink_microphone_mute_status_info_s;
typedef struct { int32_t is_have_device_password; char device_password[64]; } lib_vlink_device_password_info_s;
typedef struct { char device_password[64]; } lib_vlink_verify_device_password_info_s;
typedef struct {
    char ssid[33]; int32_t connection_status, band, channel;
    char gateway_ipv4[16], local_ipv4[16], local_ipv6[40], subnet_mask[16], dns1[16], dns2[16];
    int32_t rssi; char mac_address[18];
} lib_vlink_sta_network_info_s;
typedef struct {
    char ssid[33]; int32_t band, channel;
    char gateway_ipv4[16], local_ipv4[16], local_ipv6[40], subnet_mask[16], dns1[16], dns2[16];
    char mac_address[18];
} lib_vlink_ap_network_info_s;
typedef struct { char country_code[8]; } lib_vlink_country_code_s;

/* connection and stream push */
typedef struct {
    char src_ip[16], device_name[128], device_model[32], device_id[64];
    int32_t battery_level, charge_status, uvc_is_using, record_is_using, rtmp_stream_push_is_using,
        rist_stream_push_is_using, rtsp_stream_push_is_using, network_cmd_transfer_is_connected;
    char wifi_ssid[64];
    int32_t wifi_rssi, is_ap_mode_open;
} lib_vlink_device_discovery_probe_resp_info_s;
typedef struct { char ntp_server_ip[16]; int32_t ntp_server_port; } lib_vlink_ntp_time_sync_info_s;
typedef struct {
    int32_t lens_id; char rtmp_url[512];
    int32_t video_format, video_bitrate, video_width, video_height, video_fps, audio_format,
        audio_bitrate, audio_channel, audio_sample_rate;
} lib_vlink_rtmp_push_start_info_s;
typedef struct {
    int32_t lens_id; char rist_url[128];
    int32_t video_format, video_bitrate, video_width, video_height, video_fps, audio_format,
        audio_bitrate, audio_channel, audio_sample_rate;
} lib_vlink_rist_push_start_info_s;
typedef struct {
    int32_t lens_id, video_format, video_bitrate, video_width, video_height, video_fps, audio_format,
        audio_bitrate, audio_channel, audio_sample_rate;
} lib_vlink_rtsp_push_start_info_s;
typedef struct { int32_t status_code, rtmp_stream_id; } lib_vlink_rtmp_push_start_resp_info_s;
typedef struct { int32_t status_code, rist_stream_id; char rist_url[128]; } lib_vlink_rist_push_start_resp_info_s;
typedef struct { int32_t status_code; char rtsp_url[128]; int32_t rtsp_stream_id; } lib_vlink_rtsp_push_start_resp_info_s;
typedef struct { int32_t status_code; char rtsp_url[128]; } lib_vlink_rtsp_push_url_resp_info_s;
typedef struct {
    int32_t status_code, lens_id, video_format, video_bitrate, video_width, video_height, video_fps,
        audio_format, audio_bitrate, audio_channel, audio_sample_rate;
} lib_vlink_push_av_resp_info_s;
typedef lib_vlink_push_av_resp_info_s lib_vlink_rtmp_push_av_resp_info_s;
typedef lib_vlink_push_av_resp_info_s lib_vlink_rist_push_av_resp_info_s;
typedef lib_vlink_push_av_resp_info_s lib_vlink_rtsp_push_av_resp_info_s;
typedef struct { int32_t stream_id, bitrate; } lib_vlink_push_video_bitrate_info_s;
typedef struct {
    int32_t width, height, fps, max_bitrate, default_bitrate, min_bitrate, is_supported;
} lib_vlink_rist_supported_video_param_s;
typedef struct { int32_t count; lib_vlink_rist_supported_video_param_s list[30]; } lib_vlink_rist_supported_video_params_list_info_s;

/* SD card and device update */
typedef struct {
    int32_t sdcard_is_mount, sdcard_file_system;
    uint64_t sdcard_total_space, sdcard_used_space;
} lib_vlink_sdcard_info_s;
typedef struct {
    int32_t video_format, video_bitrate, video_width, video_height, video_fps, audio_format,
        audio_bitrate, audio_channel;
} lib_vlink_sdcard_record_param_info_s;
typedef struct { int32_t width, height, fps, default_bitrate, is_supported; } lib_vlink_sdcard_record_supported_param_s;
typedef struct { int32_t count; lib_vlink_sdcard_record_supported_param_s list[30]; } lib_vlink_sdcard_record_supported_params_list_info_s;
typedef struct { int32_t sdcard_id, video_total_count; } lib_vlink_sdcard_record_video_total_count_info_s;
typedef struct { int32_t sdcard_id, start_index, end_index; } lib_vlink_sdcard_record_video_list_req_info_s;
typedef struct {
    char video_name[64], video_url[64], jpg_url[128], create_time[32];
    uint64_t size; uint32_t duration; uint16_t width, height, fps, bitrate;
} lib_vlink_sdcard_record_video_info_s;
typedef struct {
    int32_t sdcard_id, video_count, start_index, end_index;
    lib_vlink_sdcard_record_video_info_s list[128];
} lib_vlink_sdcard_record_video_list_info_s;
typedef struct { int32_t sdcard_id, delete_video_count; char video_names[256][64]; } lib_vlink_sdcard_record_video_delete_info_s;
typedef struct { int32_t sdcard_id, delete_video_count, status_code; } lib_vlink_sdcard_record_video_delete_resp_info_s;
typedef struct { int32_t part_num, file_size; char file_name[256]; } lib_vlink_update_partition_start_info_s;
typedef struct { int32_t ic_num, part_num; char md5[33]; } lib_vlink_update_partition_finish_info_s;
typedef struct { int32_t ic_num, update_result; } lib_vlink_update_target_ic_result_info_s;

#endif
