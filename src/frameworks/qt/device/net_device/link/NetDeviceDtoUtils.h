#pragma once

#include "NetDeviceDto.h"
#include "lib_vlink.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMetaProperty>
#include <QVariant>

// Conversions between the lib_vlink reply/request records and the network Dtos. Every
// from-function returns the indented JSON text of one Dto. Pure functions.
class NetDeviceDtoUtils {
public:
    static QByteArray fromStatusResp(int32_t status);
    static QByteArray fromCodeResp(int code);
    static QByteArray fromCodeWithStatusResp(int code, int32_t status);
    static QByteArray fromCodeWithValResp(int code, int val);
    static QByteArray fromCodeWithStrResp(int code, const char* text);
    static QByteArray fromVersionInfoResp(const lib_vlink_version_info_high_speed_s& r);
    static QByteArray fromFuncStaResp(const lib_vlink_device_function_status_s& r);
    static QByteArray fromBasicInfoResp(const lib_vlink_device_basic_info_s& r);
    static QByteArray fromDeviceAliasResp(const lib_vlink_device_alias_info_s& r);
    static QByteArray fromMotorPositionResp(const lib_vlink_motor_position_resp_info_s& r);
    static QByteArray fromDefaultPosModeResp(const lib_vlink_motor_poweron_default_position_resp_info_s& r);
    static QByteArray fromImageFlipSwitchResp(const lib_vlink_image_flip_switch_status_info_s& r);
    static QByteArray fromImageParamResp(int kind, const lib_vlink_image_param_info_s& r);
    static QByteArray fromImageMeterModeResp(const lib_vlink_metering_info_s& r);
    static QByteArray fromAudioGainInfoResp(const lib_vlink_audio_gain_info_s& r);
    static QByteArray fromNetStaInfoResp(const lib_vlink_sta_network_info_s& r);
    static QByteArray fromNetApInfoResp(const lib_vlink_ap_network_info_s& r);
    static QByteArray fromSdcardInfoResp(const lib_vlink_sdcard_info_s& r);
    static QByteArray fromSdcardRecordParamResp(const lib_vlink_sdcard_record_param_info_s& r);
    static QByteArray fromSdcardRecordSupportParamResp(const lib_vlink_sdcard_record_supported_params_list_info_s& r);
    static QByteArray fromRistPushSupportParamResp(const lib_vlink_rist_supported_video_params_list_info_s& r);
    static QByteArray fromRtmpPushAvInfoResp(const lib_vlink_rtmp_push_av_resp_info_s& r);
    static QByteArray fromRistPushAvInfoResp(const lib_vlink_rist_push_av_resp_info_s& r);
    static QByteArray fromRtspPushAvInfoResp(const lib_vlink_rtsp_push_av_resp_info_s& r);
    static QByteArray fromStartStreamPushResp(int code, int streamId, const char* url);

    static lib_vlink_image_flip_switch_status_info_s toImageFlipSwitchReq(const ReqImageFlipSwitchDto& dto);
    static lib_vlink_rist_push_start_info_s toStartRistPushReq(const ReqStartStreamPushDto& dto);
    static lib_vlink_rtmp_push_start_info_s toStartRtmpPushReq(const ReqStartStreamPushDto& dto);
    static lib_vlink_rtsp_push_start_info_s toStartRtspPushReq(const ReqStartStreamPushDto& dto);

    // Text of a fixed-width record field: up to its first zero byte, or all `width`
    // bytes when it has none, as UTF-8.
    static QString fixedText(const char* field, size_t width);

    // Every property of the Dto (bases included, "objectName" skipped) under its name.
    template <class T> static QJsonObject dtoToJsonObj(const T& dto)
    {
        QJsonObject obj;
        const QMetaObject& meta = T::staticMetaObject;
        for (int i = 0; i < meta.propertyCount(); ++i) {
            const QMetaProperty prop = meta.property(i);
            if (qstrcmp(prop.name(), "objectName") == 0)
                continue;
            obj.insert(QString::fromLatin1(prop.name()), QJsonValue::fromVariant(prop.readOnGadget(&dto)));
        }
        return obj;
    }
    template <class T> static QByteArray dtoToJson(const T& dto) { return toText(dtoToJsonObj(dto)); }

private:
    static QByteArray toText(const QJsonObject& obj);
};
