#include "NetDeviceDtoUtils.h"

#include <QJsonDocument>

#include <algorithm>
#include <cstring>

namespace {

template <size_t N> QString text(const char (&field)[N])
{
    return NetDeviceDtoUtils::fixedText(field, N);
}

// Copies UTF-8 bytes into a zero-terminated field, cut at the field's last byte.
template <size_t N> void putText(char (&field)[N], const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    const size_t n = std::min(static_cast<size_t>(utf8.size()), N - 1);
    std::memcpy(field, utf8.constData(), n);
    field[n] = '\0';
}

// The copies of a field pair, record to Dto and back.
constexpr auto toDto = [](const int32_t& from, int& to) { to = from; };
constexpr auto toRecord = [](int32_t& to, const int& from) { to = from; };

// The encoder fields, the same in every record that has them, paired with the Dto's.
template <class R, class D, class F> void eachAvField(R& rec, D& dto, F&& f)
{
    f(rec.video_format, dto.videoFormat_);
    f(rec.video_bitrate, dto.videoBitrate_);
    f(rec.video_width, dto.videoWidth_);
    f(rec.video_height, dto.videoHeight_);
    f(rec.video_fps, dto.videoFps_);
    f(rec.audio_format, dto.audioFormat_);
    f(rec.audio_bitrate, dto.audioBitrate_);
    f(rec.audio_channel, dto.audioChannel_);
}

// The flip switches of the record paired with the Dto's, for both directions.
template <class R, class D, class F> void eachFlipField(R& rec, D& dto, F&& f)
{
    f(rec.is_horizontal_flip_open, dto.isHorizontalFlipOpen_);
    f(rec.is_vertical_flip_open, dto.isVerticalFlipOpen_);
    f(rec.is_auto_flip_open, dto.isAutoFlipOpen_);
}

template <class R> void readAv(NetAvParamsDto& dto, const R& rec)
{
    eachAvField(rec, dto, toDto);
}

ResStreamPushAvInfoDto avInfo(const lib_vlink_push_av_resp_info_s& r)
{
    ResStreamPushAvInfoDto d;
    d.statusCode_ = r.status_code;
    d.lensId_ = r.lens_id;
    readAv(d, r);
    d.audioSampleRate_ = r.audio_sample_rate;
    return d;
}

template <class R> void fillStart(R& rec, const ReqStartStreamPushDto& dto)
{
    rec.lens_id = dto.lensId_;
    eachAvField(rec, dto, toRecord);
    rec.audio_sample_rate = dto.audioSampleRate_;
}

// The addressing fields the station and access point records share.
template <class R> void readNetwork(NetNetworkInfoDto& d, const R& r)
{
    d.ssid_ = text(r.ssid);
    d.band__ = r.band;
    d.channel_ = r.channel;
    d.gatewayIpv4_ = text(r.gateway_ipv4);
    d.localIpv4_ = text(r.local_ipv4);
    d.localIpv6_ = text(r.local_ipv6);
    d.subnetMask_ = text(r.subnet_mask);
    d.dns1_ = text(r.dns1);
    d.dns2_ = text(r.dns2);
    d.macAddress_ = text(r.mac_address);
}

// The width, height, fps and default bitrate of one supported mode, as list entries.
template <class E> void appendMode(NetSupportParamDto& d, const E& e)
{
    d.widthList_ << QString::number(e.width);
    d.heightList_ << QString::number(e.height);
    d.fpsList_ << QString::number(e.fps);
    d.defaultBitrateList_ << QString::number(e.default_bitrate);
}

int clampCount(int32_t n, int max)
{
    return std::clamp<int32_t>(n, 0, max);
}

}  // namespace

QString NetDeviceDtoUtils::fixedText(const char* field, size_t width)
{
    if (!field)
        return {};
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, width)));
}

QByteArray NetDeviceDtoUtils::toText(const QJsonObject& obj)
{
    return QJsonDocument(obj).toJson(QJsonDocument::Indented);
}

QByteArray NetDeviceDtoUtils::fromStatusResp(int32_t status)
{
    ResStatusDto d;
    d.status_ = status == LIB_VLINK_STATUS_SUCCESS;
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromCodeResp(int code)
{
    ResCodeDto d;
    d.code_ = code;
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromCodeWithStatusResp(int code, int32_t status)
{
    ResCodeWithStatusDto d;
    d.code_ = code;
    d.status_ = status == LIB_VLINK_STATUS_SUCCESS;
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromCodeWithValResp(int code, int val)
{
    ResCodeWithValDto d;
    d.code_ = code;
    d.val_ = val;
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromCodeWithStrResp(int code, const char* str)
{
    ResCodeWithStrDto d;
    d.code_ = code;
    d.val_ = str ? QString::fromUtf8(str) : QString();
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromVersionInfoResp(const lib_vlink_version_info_high_speed_s& r)
{
    ResVersionInfoDto d;
    d.icCount_ = r.chip_count;
    const int n = clampCount(r.chip_count, 10);
    for (int i = 0; i < n; ++i) {
        d.icNameList_ << text(r.chips[i].chip_name);
        d.versionList_ << QString::number(r.chips[i].chip_version);
    }
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromFuncStaResp(const lib_vlink_device_function_status_s& r)
{
    ResFuncStaDto d;
    d.uvc_ = r.uvc_is_using;
    d.record_ = r.record_is_using;
    d.rtmpStreamPush_ = r.rtmp_stream_push_is_using;
    d.ristStreamPush_ = r.rist_stream_push_is_using;
    d.rtspStreamPush_ = r.rtsp_stream_push_is_using;
    d.networkCmdTransfer_ = r.network_cmd_transfer_is_connected;
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromBasicInfoResp(const lib_vlink_device_basic_info_s& r)
{
    ResBasicInfoDto d;
    d.deviceName_ = text(r.device_name);
    d.deviceAliasName_ = text(r.device_alias_name);
    d.deviceModel_ = text(r.device_model);
    d.deviceId_ = text(r.device_id);
    d.sn_ = text(r.sn);
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromDeviceAliasResp(const lib_vlink_device_alias_info_s& r)
{
    ResCodeWithStrDto d;
    d.code_ = 0;
    d.val_ = text(r.device_alias_name);
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromMotorPositionResp(const lib_vlink_motor_position_resp_info_s& r)
{
    ResMotorPositionDto d;
    d.motorType_ = r.motor_type;
    d.currentPosition_ = r.current_position;
    d.dstPosition_ = r.dst_position;
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromDefaultPosModeResp(const lib_vlink_motor_poweron_default_position_resp_info_s& r)
{
    ResDefaultPosModeDto d;
    d.mode_ = r.default_position_mode;
    d.yawPos_ = r.default_yaw_position;
    d.pitchPos_ = r.default_pitch_position;
    d.rollPos_ = r.default_roll_position;
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromImageFlipSwitchResp(const lib_vlink_image_flip_switch_status_info_s& r)
{
    ResImageFlipSwitchDto d;
    eachFlipField(r, d, toDto);
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromImageParamResp(int kind, const lib_vlink_image_param_info_s& r)
{
    ResImageParamDto d;
    d.kind_ = kind;
    d.curVal_ = r.current_value;
    d.defVal_ = r.default_value;
    d.maxVal_ = r.max_value;
    d.minVal_ = r.min_value;
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromImageMeterModeResp(const lib_vlink_metering_info_s& r)
{
    ResImageMeterModeDto d;
    d.mode_ = r.metering_mode;
    d.x_ = r.x;
    d.y_ = r.y;
    d.w_ = r.width;
    d.h_ = r.height;
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromAudioGainInfoResp(const lib_vlink_audio_gain_info_s& r)
{
    ResAudioGainInfoDto d;
    d.type_ = r.gain_type;
    d.defaultValue_ = r.gain_default_value;
    d.curValue_ = r.gain_cur_value;
    d.maxValue_ = r.gain_max_value;
    d.minValue_ = r.gain_min_value;
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromNetStaInfoResp(const lib_vlink_sta_network_info_s& r)
{
    ResNetStaInfoDto d;
    readNetwork(d, r);
    d.connectionStatus_ = r.connection_status;
    d.rssi_ = r.rssi;
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromNetApInfoResp(const lib_vlink_ap_network_info_s& r)
{
    ResNetApInfoDto d;
    readNetwork(d, r);
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromSdcardInfoResp(const lib_vlink_sdcard_info_s& r)
{
    ResSdcardInfoDto d;
    d.isMount_ = r.sdcard_is_mount;
    d.fileSystem_ = r.sdcard_file_system;
    d.totalSpace_ = static_cast<qlonglong>(r.sdcard_total_space);
    d.usedSpace_ = static_cast<qlonglong>(r.sdcard_used_space);
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromSdcardRecordParamResp(const lib_vlink_sdcard_record_param_info_s& r)
{
    ResSdcardRecordParamDto d;
    readAv(d, r);
    return dtoToJson(d);
}

QByteArray
NetDeviceDtoUtils::fromSdcardRecordSupportParamResp(const lib_vlink_sdcard_record_supported_params_list_info_s& r)
{
    ResSdcardRecordSupportParamDto d;
    const int n = clampCount(r.count, 30);
    for (int i = 0; i < n; ++i) {
        const auto& e = r.list[i];
        if (!e.is_supported)
            continue;
        appendMode(d, e);
        ++d.count_;
    }
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromRistPushSupportParamResp(const lib_vlink_rist_supported_video_params_list_info_s& r)
{
    ResStreamPushSupportParamDto d;
    d.count_ = clampCount(r.count, 30);
    for (int i = 0; i < d.count_; ++i) {
        const auto& e = r.list[i];
        appendMode(d, e);
        d.maxBitrateList_ << QString::number(e.max_bitrate);
        d.minBitrateList_ << QString::number(e.min_bitrate);
    }
    return dtoToJson(d);
}

QByteArray NetDeviceDtoUtils::fromRtmpPushAvInfoResp(const lib_vlink_rtmp_push_av_resp_info_s& r)
{
    return dtoToJson(avInfo(r));
}

QByteArray NetDeviceDtoUtils::fromRistPushAvInfoResp(const lib_vlink_rist_push_av_resp_info_s& r)
{
    return dtoToJson(avInfo(r));
}

QByteArray NetDeviceDtoUtils::fromRtspPushAvInfoResp(const lib_vlink_rtsp_push_av_resp_info_s& r)
{
    return dtoToJson(avInfo(r));
}

QByteArray NetDeviceDtoUtils::fromStartStreamPushResp(int code, int streamId, const char* url)
{
    ResStartStreamPushDto d;
    d.code_ = code;
    d.streamId_ = streamId;
    d.pushUrl_ = url ? QString::fromUtf8(url) : QString();
    return dtoToJson(d);
}

lib_vlink_image_flip_switch_status_info_s NetDeviceDtoUtils::toImageFlipSwitchReq(const ReqImageFlipSwitchDto& dto)
{
    lib_vlink_image_flip_switch_status_info_s r{};
    eachFlipField(r, dto, toRecord);
    return r;
}

lib_vlink_rist_push_start_info_s NetDeviceDtoUtils::toStartRistPushReq(const ReqStartStreamPushDto& dto)
{
    lib_vlink_rist_push_start_info_s r{};
    fillStart(r, dto);
    putText(r.rist_url, dto.ristUrl_);
    return r;
}

lib_vlink_rtmp_push_start_info_s NetDeviceDtoUtils::toStartRtmpPushReq(const ReqStartStreamPushDto& dto)
{
    lib_vlink_rtmp_push_start_info_s r{};
    fillStart(r, dto);
    putText(r.rtmp_url, dto.ristUrl_);
    return r;
}

lib_vlink_rtsp_push_start_info_s NetDeviceDtoUtils::toStartRtspPushReq(const ReqStartStreamPushDto& dto)
{
    lib_vlink_rtsp_push_start_info_s r{};
    fillStart(r, dto);
    return r;
}
