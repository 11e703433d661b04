#include "HIDOldCmdHelper.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdV1Helper.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

namespace {

struct V2Row {
    const char* name;
    VnHidCmdV2Head head;
    std::array<quint8, 4> bytes;
};

// Wire bytes of every V2 head, one row per constant.
const V2Row kV2[] = {
    {"CMD_SET_REBOOT", VnHidCmdHelper::CMD_SET_REBOOT, {0x09, 0x00, 0x00, 0x00}},
    {"CMD_GET_BATTERY_LEVEL", VnHidCmdHelper::CMD_GET_BATTERY_LEVEL, {0x09, 0x00, 0x00, 0x01}},
    {"CMD_SET_AUTO_SHUTDOWN_TIME", VnHidCmdHelper::CMD_SET_AUTO_SHUTDOWN_TIME, {0x09, 0x00, 0x00, 0x02}},
    {"CMD_GET_AUTO_SHUTDOWN_TIME", VnHidCmdHelper::CMD_GET_AUTO_SHUTDOWN_TIME, {0x09, 0x00, 0x00, 0x03}},
    {"CMD_GET_CHARGE_STA", VnHidCmdHelper::CMD_GET_CHARGE_STA, {0x09, 0x00, 0x00, 0x05}},
    {"CMD_SET_AUTO_POWER_ON", VnHidCmdHelper::CMD_SET_AUTO_POWER_ON, {0x09, 0x00, 0x00, 0x06}},
    {"CMD_GET_AUTO_POWER_ON", VnHidCmdHelper::CMD_GET_AUTO_POWER_ON, {0x09, 0x00, 0x00, 0x07}},
    {"CMD_SET_POWER_MANAGE_MODE", VnHidCmdHelper::CMD_SET_POWER_MANAGE_MODE, {0x09, 0x00, 0x00, 0x08}},
    {"CMD_GET_POWER_MANAGE_MODE", VnHidCmdHelper::CMD_GET_POWER_MANAGE_MODE, {0x09, 0x00, 0x00, 0x09}},
    {"CMD_GET_SN", VnHidCmdHelper::CMD_GET_SN, {0x09, 0x01, 0x00, 0x03}},
    {"CMD_GET_VER", VnHidCmdHelper::CMD_GET_VER, {0x09, 0x01, 0x00, 0x04}},
    {"CMD_SET_FACTORY_RESET", VnHidCmdHelper::CMD_SET_FACTORY_RESET, {0x09, 0x01, 0x00, 0x05}},
    {"CMD_GET_FUNC_STA", VnHidCmdHelper::CMD_GET_FUNC_STA, {0x09, 0x01, 0x00, 0x08}},
    {"CMD_SET_DEVICE_VER", VnHidCmdHelper::CMD_SET_DEVICE_VER, {0x09, 0x01, 0x00, 0x0D}},
    {"CMD_GET_DEVICE_VER", VnHidCmdHelper::CMD_GET_DEVICE_VER, {0x09, 0x01, 0x00, 0x0E}},
    {"CMD_SET_DEVICE_ALIAS", VnHidCmdHelper::CMD_SET_DEVICE_ALIAS, {0x09, 0x01, 0x00, 0x0F}},
    {"CMD_GET_DEVICE_ALIAS", VnHidCmdHelper::CMD_GET_DEVICE_ALIAS, {0x09, 0x01, 0x00, 0x10}},
    {"CMD_GET_HID_STATUS", VnHidCmdHelper::CMD_GET_HID_STATUS, {0x09, 0x01, 0x00, 0x11}},
    {"CMD_SET_DEVICE_MODE", VnHidCmdHelper::CMD_SET_DEVICE_MODE, {0x09, 0x01, 0x01, 0x00}},
    {"CMD_GET_DEVICE_MODE", VnHidCmdHelper::CMD_GET_DEVICE_MODE, {0x09, 0x01, 0x01, 0x01}},
    {"CMD_GET_DEVICE_POSTURE_MODE", VnHidCmdHelper::CMD_GET_DEVICE_POSTURE_MODE, {0x09, 0x02, 0x00, 0x00}},
    {"CMD_SYNC_DEVICE_POSTURE_MODE", VnHidCmdHelper::CMD_SYNC_DEVICE_POSTURE_MODE, {0x09, 0x02, 0x00, 0x02}},
    {"CMD_SET_PRIVACY_TRIGGER_TIME", VnHidCmdHelper::CMD_SET_PRIVACY_TRIGGER_TIME, {0x09, 0x02, 0x01, 0x00}},
    {"CMD_GET_PRIVACY_TRIGGER_TIME", VnHidCmdHelper::CMD_GET_PRIVACY_TRIGGER_TIME, {0x09, 0x02, 0x01, 0x01}},
    {"CMD_SET_LIGHT_RGB_SWITCH", VnHidCmdHelper::CMD_SET_LIGHT_RGB_SWITCH, {0x09, 0x02, 0x02, 0x00}},
    {"CMD_GET_LIGHT_RGB_SWITCH", VnHidCmdHelper::CMD_GET_LIGHT_RGB_SWITCH, {0x09, 0x02, 0x02, 0x01}},
    {"CMD_SET_LIGHT_RGB_COLOR", VnHidCmdHelper::CMD_SET_LIGHT_RGB_COLOR, {0x09, 0x02, 0x02, 0x02}},
    {"CMD_GET_LIGHT_RGB_COLOR", VnHidCmdHelper::CMD_GET_LIGHT_RGB_COLOR, {0x09, 0x02, 0x02, 0x03}},
    {"CMD_SET_LIGHT_RGB_BRIGHTNESS", VnHidCmdHelper::CMD_SET_LIGHT_RGB_BRIGHTNESS, {0x09, 0x02, 0x02, 0x04}},
    {"CMD_GET_LIGHT_RGB_BRIGHTNESS", VnHidCmdHelper::CMD_GET_LIGHT_RGB_BRIGHTNESS, {0x09, 0x02, 0x02, 0x05}},
    {"CMD_SET_LIGHT_MODE", VnHidCmdHelper::CMD_SET_LIGHT_MODE, {0x09, 0x02, 0x02, 0x06}},
    {"CMD_GET_LIGHT_MODE", VnHidCmdHelper::CMD_GET_LIGHT_MODE, {0x09, 0x02, 0x02, 0x07}},
    {"CMD_GET_LIGHT_ADJUST_ALLOW_STA", VnHidCmdHelper::CMD_GET_LIGHT_ADJUST_ALLOW_STA, {0x09, 0x02, 0x02, 0x08}},
    {"CMD_SET_LIGHT_LIMIT_BRIGHTNESS", VnHidCmdHelper::CMD_SET_LIGHT_LIMIT_BRIGHTNESS, {0x09, 0x02, 0x02, 0x0B}},
    {"CMD_GET_LIGHT_LIMIT_BRIGHTNESS", VnHidCmdHelper::CMD_GET_LIGHT_LIMIT_BRIGHTNESS, {0x09, 0x02, 0x02, 0x0C}},
    {"CMD_SET_LIGHT_PALETTE_COLOR", VnHidCmdHelper::CMD_SET_LIGHT_PALETTE_COLOR, {0x09, 0x02, 0x02, 0x0D}},
    {"CMD_GET_LIGHT_PALETTE_COLOR", VnHidCmdHelper::CMD_GET_LIGHT_PALETTE_COLOR, {0x09, 0x02, 0x02, 0x0E}},
    {"CMD_SET_LIGHT_COLOR_TYPE", VnHidCmdHelper::CMD_SET_LIGHT_COLOR_TYPE, {0x09, 0x02, 0x02, 0x0F}},
    {"CMD_GET_LIGHT_COLOR_TYPE", VnHidCmdHelper::CMD_GET_LIGHT_COLOR_TYPE, {0x09, 0x02, 0x02, 0x10}},
    {"CMD_GET_LIGHT_FAVORITE_COLOR", VnHidCmdHelper::CMD_GET_LIGHT_FAVORITE_COLOR, {0x09, 0x02, 0x02, 0x11}},
    {"CMD_SET_LIGHT_FAVORITE_COLOR_SAVE", VnHidCmdHelper::CMD_SET_LIGHT_FAVORITE_COLOR_SAVE, {0x09, 0x02, 0x02, 0x12}},
    {"CMD_SET_LIGHT_FAVORITE_COLOR_DEL", VnHidCmdHelper::CMD_SET_LIGHT_FAVORITE_COLOR_DEL, {0x09, 0x02, 0x02, 0x13}},
    {"CMD_SET_KEY_SHORT_FUNC", VnHidCmdHelper::CMD_SET_KEY_SHORT_FUNC, {0x09, 0x02, 0x04, 0x00}},
    {"CMD_GET_KEY_SHORT_FUNC", VnHidCmdHelper::CMD_GET_KEY_SHORT_FUNC, {0x09, 0x02, 0x04, 0x01}},
    {"CMD_SET_MOTOR_POS", VnHidCmdHelper::CMD_SET_MOTOR_POS, {0x09, 0x03, 0x01, 0x00}},
    {"CMD_GET_MOTOR_POS", VnHidCmdHelper::CMD_GET_MOTOR_POS, {0x09, 0x03, 0x01, 0x01}},
    {"CMD_SET_MOTOR_SPEED", VnHidCmdHelper::CMD_SET_MOTOR_SPEED, {0x09, 0x03, 0x01, 0x02}},
    {"CMD_GET_MOTOR_SPEED", VnHidCmdHelper::CMD_GET_MOTOR_SPEED, {0x09, 0x03, 0x01, 0x03}},
    {"CMD_SET_MOTOR_ENABLE", VnHidCmdHelper::CMD_SET_MOTOR_ENABLE, {0x09, 0x03, 0x01, 0x11}},
    {"CMD_GET_MOTOR_ENABLE", VnHidCmdHelper::CMD_GET_MOTOR_ENABLE, {0x09, 0x03, 0x01, 0x12}},
    {"CMD_SET_MOTOR_POWER_ON_DEFAULT_POS_MODE", VnHidCmdHelper::CMD_SET_MOTOR_POWER_ON_DEFAULT_POS_MODE, {0x09, 0x03, 0x01, 0x13}},
    {"CMD_GET_MOTOR_POWER_ON_DEFAULT_POS_MODE", VnHidCmdHelper::CMD_GET_MOTOR_POWER_ON_DEFAULT_POS_MODE, {0x09, 0x03, 0x01, 0x14}},
    {"CMD_SET_MOTOR_PRESET_POS_MODE", VnHidCmdHelper::CMD_SET_MOTOR_PRESET_POS_MODE, {0x09, 0x03, 0x01, 0x15}},
    {"CMD_GET_MOTOR_PRESET_POS_MODE", VnHidCmdHelper::CMD_GET_MOTOR_PRESET_POS_MODE, {0x09, 0x03, 0x01, 0x16}},
    {"CMD_SET_MOTOR_DEFAULT_POS", VnHidCmdHelper::CMD_SET_MOTOR_DEFAULT_POS, {0x09, 0x03, 0x01, 0x17}},
    {"CMD_SET_MOTOR_PRESET_POS", VnHidCmdHelper::CMD_SET_MOTOR_PRESET_POS, {0x09, 0x03, 0x01, 0x18}},
    {"CMD_SET_MOTOR_RELATIVE_POS", VnHidCmdHelper::CMD_SET_MOTOR_RELATIVE_POS, {0x09, 0x03, 0x01, 0x19}},
    {"CMD_SET_MOTOR_RUNNING", VnHidCmdHelper::CMD_SET_MOTOR_RUNNING, {0x09, 0x03, 0x01, 0x20}},
    {"CMD_SET_GIMBAL_MODE", VnHidCmdHelper::CMD_SET_GIMBAL_MODE, {0x09, 0x03, 0x01, 0x25}},
    {"CMD_GET_GIMBAL_MODE", VnHidCmdHelper::CMD_GET_GIMBAL_MODE, {0x09, 0x03, 0x01, 0x26}},
    {"CMD_SET_GIMBAL_FOLLOW_SPEED", VnHidCmdHelper::CMD_SET_GIMBAL_FOLLOW_SPEED, {0x09, 0x03, 0x01, 0x27}},
    {"CMD_GET_GIMBAL_FOLLOW_SPEED", VnHidCmdHelper::CMD_GET_GIMBAL_FOLLOW_SPEED, {0x09, 0x03, 0x01, 0x28}},
    {"CMD_GET_MOTOR_SOFT_LIMIT", VnHidCmdHelper::CMD_GET_MOTOR_SOFT_LIMIT, {0x09, 0x03, 0x01, 0x29}},
    {"CMD_RESET_GIMBAL", VnHidCmdHelper::CMD_RESET_GIMBAL, {0x09, 0x03, 0x01, 0x30}},
    {"CMD_SET_REMOTE_PAIRING_STA", VnHidCmdHelper::CMD_SET_REMOTE_PAIRING_STA, {0x09, 0x03, 0x04, 0x03}},
    {"CMD_GET_REMOTE_PAIRING_STA", VnHidCmdHelper::CMD_GET_REMOTE_PAIRING_STA, {0x09, 0x03, 0x04, 0x04}},
    {"CMD_SET_FOCUS_MODE", VnHidCmdHelper::CMD_SET_FOCUS_MODE, {0x09, 0x04, 0x00, 0x01}},
    {"CMD_GET_FOCUS_MODE", VnHidCmdHelper::CMD_GET_FOCUS_MODE, {0x09, 0x04, 0x00, 0x02}},
    {"CMD_SET_METER_MODE", VnHidCmdHelper::CMD_SET_METER_MODE, {0x09, 0x04, 0x00, 0x03}},
    {"CMD_GET_METER_MODE", VnHidCmdHelper::CMD_GET_METER_MODE, {0x09, 0x04, 0x00, 0x04}},
    {"CMD_SET_OSD_STA", VnHidCmdHelper::CMD_SET_OSD_STA, {0x09, 0x04, 0x00, 0x05}},
    {"CMD_GET_OSD_STA", VnHidCmdHelper::CMD_GET_OSD_STA, {0x09, 0x04, 0x00, 0x06}},
    {"CMD_GET_REVERSE_STA", VnHidCmdHelper::CMD_GET_REVERSE_STA, {0x09, 0x04, 0x00, 0x07}},
    {"CMD_SET_REVERSE_STA", VnHidCmdHelper::CMD_SET_REVERSE_STA, {0x09, 0x04, 0x00, 0x08}},
    {"CMD_SET_WB_LOCK_STA", VnHidCmdHelper::CMD_SET_WB_LOCK_STA, {0x09, 0x04, 0x00, 0x09}},
    {"CMD_GET_WB_LOCK_STA", VnHidCmdHelper::CMD_GET_WB_LOCK_STA, {0x09, 0x04, 0x00, 0x0A}},
    {"CMD_SET_EV_LOCK_STA", VnHidCmdHelper::CMD_SET_EV_LOCK_STA, {0x09, 0x04, 0x00, 0x0B}},
    {"CMD_GET_EV_LOCK_STA", VnHidCmdHelper::CMD_GET_EV_LOCK_STA, {0x09, 0x04, 0x00, 0x0C}},
    {"CMD_SET_FOCUS_LOCK_STA", VnHidCmdHelper::CMD_SET_FOCUS_LOCK_STA, {0x09, 0x04, 0x00, 0x0D}},
    {"CMD_GET_FOCUS_LOCK_STA", VnHidCmdHelper::CMD_GET_FOCUS_LOCK_STA, {0x09, 0x04, 0x00, 0x0E}},
    {"CMD_GET_RIO_INFO", VnHidCmdHelper::CMD_GET_RIO_INFO, {0x09, 0x04, 0x00, 0x0F}},
    {"CMD_GET_IMAGE_SCOPE", VnHidCmdHelper::CMD_GET_IMAGE_SCOPE, {0x09, 0x04, 0x00, 0x10}},
    {"CMD_GET_UVCARGS_STATUS", VnHidCmdHelper::CMD_GET_UVCARGS_STATUS, {0x09, 0x04, 0x00, 0x11}},
    {"CMD_SET_HDR_STA", VnHidCmdHelper::CMD_SET_HDR_STA, {0x09, 0x04, 0x00, 0x12}},
    {"CMD_GET_HDR_STA", VnHidCmdHelper::CMD_GET_HDR_STA, {0x09, 0x04, 0x00, 0x13}},
    {"CMD_SET_MANNUAL_EV_TIME", VnHidCmdHelper::CMD_SET_MANNUAL_EV_TIME, {0x09, 0x04, 0x00, 0x14}},
    {"CMD_GET_MANNUAL_EV_TIME", VnHidCmdHelper::CMD_GET_MANNUAL_EV_TIME, {0x09, 0x04, 0x00, 0x15}},
    {"CMD_SET_MANNUAL_WB_INFO", VnHidCmdHelper::CMD_SET_MANNUAL_WB_INFO, {0x09, 0x04, 0x00, 0x16}},
    {"CMD_GET_MANNUAL_WB_INFO", VnHidCmdHelper::CMD_GET_MANNUAL_WB_INFO, {0x09, 0x04, 0x00, 0x17}},
    {"CMD_GET_UVC_SUPPORT_VIDEO_PARAM", VnHidCmdHelper::CMD_GET_UVC_SUPPORT_VIDEO_PARAM, {0x09, 0x04, 0x00, 0x18}},
    {"CMD_SET_MULTI_SPECTRAL", VnHidCmdHelper::CMD_SET_MULTI_SPECTRAL, {0x09, 0x04, 0x00, 0x19}},
    {"CMD_GET_MULTI_SPECTRAL", VnHidCmdHelper::CMD_GET_MULTI_SPECTRAL, {0x09, 0x04, 0x00, 0x1A}},
    {"CMD_SET_MULTI_SPECTRAL_FUNC", VnHidCmdHelper::CMD_SET_MULTI_SPECTRAL_FUNC, {0x09, 0x04, 0x00, 0x1B}},
    {"CMD_GET_MULTI_SPECTRAL_FUNC", VnHidCmdHelper::CMD_GET_MULTI_SPECTRAL_FUNC, {0x09, 0x04, 0x00, 0x1C}},
    {"CMD_SET_UVC_VIDEO_DIR", VnHidCmdHelper::CMD_SET_UVC_VIDEO_DIR, {0x09, 0x04, 0x00, 0x1D}},
    {"CMD_GET_UVC_VIDEO_DIR", VnHidCmdHelper::CMD_GET_UVC_VIDEO_DIR, {0x09, 0x04, 0x00, 0x1E}},
    {"CMD_SET_POWER_LINE_MODE", VnHidCmdHelper::CMD_SET_POWER_LINE_MODE, {0x09, 0x04, 0x00, 0x21}},
    {"CMD_GET_POWER_LINE_MODE", VnHidCmdHelper::CMD_GET_POWER_LINE_MODE, {0x09, 0x04, 0x00, 0x22}},
    {"CMD_SET_LUT3D_MODE", VnHidCmdHelper::CMD_SET_LUT3D_MODE, {0x09, 0x04, 0x00, 0x27}},
    {"CMD_GET_LUT3D_MODE", VnHidCmdHelper::CMD_GET_LUT3D_MODE, {0x09, 0x04, 0x00, 0x28}},
    {"CMD_GET_UVC_SUPPORT_ZOOM_PARAM", VnHidCmdHelper::CMD_GET_UVC_SUPPORT_ZOOM_PARAM, {0x09, 0x04, 0x00, 0x29}},
    {"CMD_SET_HDMI_VIDEO_DIR", VnHidCmdHelper::CMD_SET_HDMI_VIDEO_DIR, {0x09, 0x04, 0x00, 0x2A}},
    {"CMD_GET_HDMI_VIDEO_DIR", VnHidCmdHelper::CMD_GET_HDMI_VIDEO_DIR, {0x09, 0x04, 0x00, 0x2B}},
    {"CMD_GET_HDMI_CONNECT_STATUS", VnHidCmdHelper::CMD_GET_HDMI_CONNECT_STATUS, {0x09, 0x04, 0x00, 0x2C}},
    {"CMD_SET_WB_FINE_TUNE", VnHidCmdHelper::CMD_SET_WB_FINE_TUNE, {0x09, 0x04, 0x00, 0x31}},
    {"CMD_GET_WB_FINE_TUNE", VnHidCmdHelper::CMD_GET_WB_FINE_TUNE, {0x09, 0x04, 0x00, 0x32}},
    {"CMD_SET_VIDEO_FILTER_INTENSITY", VnHidCmdHelper::CMD_SET_VIDEO_FILTER_INTENSITY, {0x09, 0x04, 0x00, 0x33}},
    {"CMD_GET_VIDEO_FILTER_INTENSITY", VnHidCmdHelper::CMD_GET_VIDEO_FILTER_INTENSITY, {0x09, 0x04, 0x00, 0x34}},
    {"CMD_SET_LOW_LIGHT_STA", VnHidCmdHelper::CMD_SET_LOW_LIGHT_STA, {0x09, 0x04, 0x00, 0x35}},
    {"CMD_GET_LOW_LIGHT_STA", VnHidCmdHelper::CMD_GET_LOW_LIGHT_STA, {0x09, 0x04, 0x00, 0x36}},
    {"CMD_SET_TARGET_TRACK", VnHidCmdHelper::CMD_SET_TARGET_TRACK, {0x09, 0x04, 0x01, 0x00}},
    {"CMD_GET_TARGET_TRACK", VnHidCmdHelper::CMD_GET_TARGET_TRACK, {0x09, 0x04, 0x01, 0x01}},
    {"CMD_SET_OBJECT_TRACK", VnHidCmdHelper::CMD_SET_OBJECT_TRACK, {0x09, 0x04, 0x01, 0x02}},
    {"CMD_GET_OBJECT_TRACK", VnHidCmdHelper::CMD_GET_OBJECT_TRACK, {0x09, 0x04, 0x01, 0x03}},
    {"CMD_SET_OBJECT_TRACK_REPORT", VnHidCmdHelper::CMD_SET_OBJECT_TRACK_REPORT, {0x09, 0x04, 0x01, 0x04}},
    {"CMD_GET_OBJECT_TRACK_REPORT", VnHidCmdHelper::CMD_GET_OBJECT_TRACK_REPORT, {0x09, 0x04, 0x01, 0x05}},
    {"CMD_SET_GESTURE_RECOG_STA", VnHidCmdHelper::CMD_SET_GESTURE_RECOG_STA, {0x09, 0x04, 0x02, 0x00}},
    {"CMD_GET_GESTURE_RECOG_STA", VnHidCmdHelper::CMD_GET_GESTURE_RECOG_STA, {0x09, 0x04, 0x02, 0x01}},
    {"CMD_REPORT_ZOOM_STATE", VnHidCmdHelper::CMD_REPORT_ZOOM_STATE, {0x09, 0x04, 0x03, 0x12}},
    {"CMD_SET_DENOISE_STA", VnHidCmdHelper::CMD_SET_DENOISE_STA, {0x09, 0x05, 0x00, 0x00}},
    {"CMD_GET_DENOISE_STA", VnHidCmdHelper::CMD_GET_DENOISE_STA, {0x09, 0x05, 0x00, 0x01}},
    {"CMD_SET_MIC_SWITCH", VnHidCmdHelper::CMD_SET_MIC_SWITCH, {0x09, 0x05, 0x00, 0x02}},
    {"CMD_SET_MUSIC_MODE", VnHidCmdHelper::CMD_SET_MUSIC_MODE, {0x09, 0x05, 0x00, 0x03}},
    {"CMD_GET_MUSIC_MODE", VnHidCmdHelper::CMD_GET_MUSIC_MODE, {0x09, 0x05, 0x00, 0x04}},
    {"CMD_GET_MIC_CUR", VnHidCmdHelper::CMD_GET_MIC_CUR, {0x09, 0x05, 0x00, 0x05}},
    {"CMD_SET_MIC_MUTE_STA", VnHidCmdHelper::CMD_SET_MIC_MUTE_STA, {0x09, 0x05, 0x00, 0x06}},
    {"CMD_GET_MIC_MUTE_STA", VnHidCmdHelper::CMD_GET_MIC_MUTE_STA, {0x09, 0x05, 0x00, 0x07}},
    {"CMD_SET_AUDIO_AGC_STA", VnHidCmdHelper::CMD_SET_AUDIO_AGC_STA, {0x09, 0x05, 0x00, 0x08}},
    {"CMD_GET_AUDIO_AGC_STA", VnHidCmdHelper::CMD_GET_AUDIO_AGC_STA, {0x09, 0x05, 0x00, 0x09}},
    {"CMD_SET_AUDIO_INPUT_GAIN", VnHidCmdHelper::CMD_SET_AUDIO_INPUT_GAIN, {0x09, 0x05, 0x00, 0x0A}},
    {"CMD_GET_AUDIO_INPUT_GAIN", VnHidCmdHelper::CMD_GET_AUDIO_INPUT_GAIN, {0x09, 0x05, 0x00, 0x0B}},
    {"CMD_SET_AUDIO_OUTPUT_VOLUME", VnHidCmdHelper::CMD_SET_AUDIO_OUTPUT_VOLUME, {0x09, 0x05, 0x01, 0x00}},
    {"CMD_GET_HAS_PASSWD", VnHidCmdHelper::CMD_GET_HAS_PASSWD, {0x09, 0x06, 0x00, 0x00}},
    {"CMD_SET_CONFIG_PASSWD", VnHidCmdHelper::CMD_SET_CONFIG_PASSWD, {0x09, 0x06, 0x00, 0x01}},
    {"CMD_SET_VERIFY_PASSWD", VnHidCmdHelper::CMD_SET_VERIFY_PASSWD, {0x09, 0x06, 0x00, 0x02}},
    {"CMD_GET_WIFI_LIST", VnHidCmdHelper::CMD_GET_WIFI_LIST, {0x09, 0x06, 0x01, 0x00}},
    {"CMD_SET_CONN_WIFI", VnHidCmdHelper::CMD_SET_CONN_WIFI, {0x09, 0x06, 0x01, 0x01}},
    {"CMD_GET_CUR_WIFI_DBM", VnHidCmdHelper::CMD_GET_CUR_WIFI_DBM, {0x09, 0x06, 0x01, 0x02}},
    {"CMD_SET_DEL_CUR_WIFI", VnHidCmdHelper::CMD_SET_DEL_CUR_WIFI, {0x09, 0x06, 0x01, 0x03}},
    {"CMD_SET_DISCONN_CUR_WIFI", VnHidCmdHelper::CMD_SET_DISCONN_CUR_WIFI, {0x09, 0x06, 0x01, 0x04}},
    {"CMD_GET_AP_PARAM", VnHidCmdHelper::CMD_GET_AP_PARAM, {0x09, 0x06, 0x01, 0x05}},
    {"CMD_SET_AP_PARAM", VnHidCmdHelper::CMD_SET_AP_PARAM, {0x09, 0x06, 0x01, 0x06}},
    {"CMD_GET_AP_STA", VnHidCmdHelper::CMD_GET_AP_STA, {0x09, 0x06, 0x01, 0x07}},
    {"CMD_SET_AP_STA", VnHidCmdHelper::CMD_SET_AP_STA, {0x09, 0x06, 0x01, 0x08}},
    {"CMD_GET_SSID_HISTORY", VnHidCmdHelper::CMD_GET_SSID_HISTORY, {0x09, 0x06, 0x01, 0x09}},
    {"CMD_GET_STA_INFO", VnHidCmdHelper::CMD_GET_STA_INFO, {0x09, 0x06, 0x01, 0x0A}},
    {"CMD_GET_AP_INFO", VnHidCmdHelper::CMD_GET_AP_INFO, {0x09, 0x06, 0x01, 0x0B}},
    {"CMD_SET_COUNTRY_CODE", VnHidCmdHelper::CMD_SET_COUNTRY_CODE, {0x09, 0x06, 0x01, 0x0C}},
    {"CMD_GET_COUNTRY_CODE", VnHidCmdHelper::CMD_GET_COUNTRY_CODE, {0x09, 0x06, 0x01, 0x0D}},
    {"CMD_SET_START_RTMP_PUSH", VnHidCmdHelper::CMD_SET_START_RTMP_PUSH, {0x09, 0x06, 0x02, 0x00}},
    {"CMD_SET_START_RTSP_PUSH", VnHidCmdHelper::CMD_SET_START_RTSP_PUSH, {0x09, 0x06, 0x02, 0x01}},
    {"CMD_SET_STREAM_PUSH_OFF", VnHidCmdHelper::CMD_SET_STREAM_PUSH_OFF, {0x09, 0x06, 0x02, 0x02}},
    {"CMD_GET_STREAM_PUSH_STA", VnHidCmdHelper::CMD_GET_STREAM_PUSH_STA, {0x09, 0x06, 0x02, 0x03}},
    {"CMD_GET_STREAM_PUSH_URL", VnHidCmdHelper::CMD_GET_STREAM_PUSH_URL, {0x09, 0x06, 0x02, 0x04}},
    {"CMD_GET_STREAM_PUSH_INFO", VnHidCmdHelper::CMD_GET_STREAM_PUSH_INFO, {0x09, 0x06, 0x02, 0x05}},
    {"CMD_SET_RTC_TIME", VnHidCmdHelper::CMD_SET_RTC_TIME, {0x09, 0x08, 0x01, 0x06}},
    {"CMD_GET_RTC_TIME", VnHidCmdHelper::CMD_GET_RTC_TIME, {0x09, 0x08, 0x01, 0x07}},
    {"CMD_SET_START_UPG_DEVICE", VnHidCmdHelper::CMD_SET_START_UPG_DEVICE, {0x09, 0x09, 0x00, 0x00}},
    {"CMD_SET_START_UPG_MASTER", VnHidCmdHelper::CMD_SET_START_UPG_MASTER, {0x09, 0x09, 0x00, 0x01}},
    {"CMD_SET_END_UPG_MASTER", VnHidCmdHelper::CMD_SET_END_UPG_MASTER, {0x09, 0x09, 0x00, 0x04}},
    {"CMD_SET_END_UPG_DEVICE", VnHidCmdHelper::CMD_SET_END_UPG_DEVICE, {0x09, 0x09, 0x00, 0x05}},
    {"CMD_GET_DEVICE_UPG_STA", VnHidCmdHelper::CMD_GET_DEVICE_UPG_STA, {0x09, 0x09, 0x00, 0x06}},
    {"CMD_GET_SD_INFO", VnHidCmdHelper::CMD_GET_SD_INFO, {0x09, 0x0A, 0x00, 0x00}},
    {"CMD_SET_SD_FORMAT", VnHidCmdHelper::CMD_SET_SD_FORMAT, {0x09, 0x0A, 0x00, 0x01}},
    {"CMD_SET_SD_RECORD_INFO", VnHidCmdHelper::CMD_SET_SD_RECORD_INFO, {0x09, 0x0A, 0x00, 0x02}},
    {"CMD_GET_SD_RECORD_INFO", VnHidCmdHelper::CMD_GET_SD_RECORD_INFO, {0x09, 0x0A, 0x00, 0x03}},
    {"CMD_SET_SD_RECORD_STA", VnHidCmdHelper::CMD_SET_SD_RECORD_STA, {0x09, 0x0A, 0x00, 0x04}},
    {"CMD_GET_SD_RECORD_STA", VnHidCmdHelper::CMD_GET_SD_RECORD_STA, {0x09, 0x0A, 0x00, 0x05}},
    {"CMD_GET_SD_RECORD_ERR_INFO", VnHidCmdHelper::CMD_GET_SD_RECORD_ERR_INFO, {0x09, 0x0A, 0x00, 0x06}},
    {"CMD_GET_SD_RECORD_RUN_DURATION", VnHidCmdHelper::CMD_GET_SD_RECORD_RUN_DURATION, {0x09, 0x0A, 0x00, 0x07}},
    {"CMD_SET_SD_RECORD_MAX_DURATION", VnHidCmdHelper::CMD_SET_SD_RECORD_MAX_DURATION, {0x09, 0x0A, 0x00, 0x08}},
    {"CMD_GET_SD_RECORD_MAX_DURATION", VnHidCmdHelper::CMD_GET_SD_RECORD_MAX_DURATION, {0x09, 0x0A, 0x00, 0x09}},
    {"CMD_GET_SD_RECORD_SUPPORT_VIDEO_PARAM", VnHidCmdHelper::CMD_GET_SD_RECORD_SUPPORT_VIDEO_PARAM, {0x09, 0x0A, 0x00, 0x0A}}
};

std::array<quint8, 4> bytesOf(const VnHidCmdV2Head& h)
{
    return {h.protocolId, h.type, h.group, h.cmd};
}

}  // namespace

TEST(HidHeads, EveryV2HeadIsByteExact)
{
    std::map<int, int> perFunction;
    std::set<std::array<quint8, 4>> distinct;
    for (const auto& row : kV2) {
        EXPECT_EQ(bytesOf(row.head), row.bytes) << row.name;
        ++perFunction[row.bytes[1]];
        distinct.insert(row.bytes);
    }
    EXPECT_EQ(std::size(kV2), 173u);
    EXPECT_EQ(distinct.size(), 173u);
    const std::map<int, int> expected{{0, 9}, {1, 11}, {2, 24}, {3, 22}, {4, 53},
                                      {5, 13}, {6, 23}, {8, 2}, {9, 5}, {10, 11}};
    EXPECT_EQ(perFunction, expected);
}

TEST(HidHeads, V1AndLegacyHeads)
{
    struct Row {
        VnHidCmdV1Head head;
        std::array<quint8, 3> bytes;
    };
    const Row v1[] = {
        {VnHidCmdV1Helper::CMD_GET_VER, {7, 2, 9}}, {VnHidCmdV1Helper::CMD_GET_SN, {7, 2, 18}},
        {VnHidCmdV1Helper::CMD_SET_FACTORY_RESET, {7, 2, 20}}, {VnHidCmdV1Helper::CMD_GET_WB_LOCK_STA, {7, 6, 110}},
        {VnHidCmdV1Helper::CMD_SET_WB_LOCK_STA, {7, 6, 111}}, {VnHidCmdV1Helper::CMD_GET_EV_LOCK_STA, {7, 6, 112}},
        {VnHidCmdV1Helper::CMD_SET_EV_LOCK_STA, {7, 6, 113}}, {VnHidCmdV1Helper::CMD_GET_FOCUS_LOCK_STA, {7, 6, 114}},
        {VnHidCmdV1Helper::CMD_SET_FOCUS_LOCK_STA, {7, 6, 115}},
    };
    for (const auto& r : v1)
        EXPECT_EQ((std::array<quint8, 3>{r.head.protocolId, r.head.group, r.head.cmd}), r.bytes);
    const std::pair<VnHidCmdV2Head, std::array<quint8, 4>> old[] = {
        {HIDOldCmdHelper::CMD_GET_VER_OLD, {7, 2, 9, 0}}, {HIDOldCmdHelper::CMD_GET_HORIZONTAL_STA_OLD, {7, 6, 51, 0}},
        {HIDOldCmdHelper::CMD_SET_HORIZONTAL_STA_OLD, {7, 6, 52, 0}}, {HIDOldCmdHelper::CMD_GET_VERTICAL_STA_OLD, {7, 6, 53, 0}},
        {HIDOldCmdHelper::CMD_SET_VERTICAL_STA_OLD, {7, 6, 54, 0}}, {HIDOldCmdHelper::CMD_GET_WB_LOCK_STA_OLD, {7, 6, 110, 0}},
        {HIDOldCmdHelper::CMD_SET_WB_LOCK_STA_OLD, {7, 6, 111, 0}}, {HIDOldCmdHelper::CMD_GET_EV_LOCK_STA_OLD, {7, 6, 112, 0}},
        {HIDOldCmdHelper::CMD_SET_EV_LOCK_STA_OLD, {7, 6, 113, 0}}, {HIDOldCmdHelper::CMD_GET_FOCUS_LOCK_STA_OLD, {7, 6, 114, 0}},
        {HIDOldCmdHelper::CMD_SET_FOCUS_LOCK_STA_OLD, {7, 6, 115, 0}}, {HIDOldCmdHelper::CMD_SET_WBADJUST_STA_OLD, {7, 6, 116, 0}},
    };
    for (const auto& [h, b] : old)
        EXPECT_EQ(bytesOf(h), b);
}

TEST(HidHeads, TypeByteHelpers)
{
    EXPECT_EQ(VnHidCmdHelper::mergeType(LibDeviceType_e(3), LibFunctionType_e(3)), 0x63);
    LibDeviceType_e d{};
    LibFunctionType_e f{};
    VnHidCmdHelper::splitType(0x63, d, f);
    EXPECT_EQ(int(d), 3);
    EXPECT_EQ(int(f), 3);
    EXPECT_EQ(int(VnHidCmdHelper::getDeviceType(0xE9)), 7);
    EXPECT_EQ(int(VnHidCmdHelper::getFuncType(0xE9)), 9);
    // A start-master head for device type 2 carries 0x49; the constant stays 0x09.
    EXPECT_EQ(VnHidCmdHelper::mergeType(LibDeviceType_e(2), LibFunctionType_e(VnHidCmdHelper::CMD_SET_START_UPG_MASTER.type)), 0x49);
    EXPECT_EQ(VnHidCmdHelper::CMD_SET_START_UPG_MASTER.type, 0x09);
    EXPECT_EQ(VnHidCmdHelper::CMD_GET_HID_STATUS.value(), 0x09010011u);
}
