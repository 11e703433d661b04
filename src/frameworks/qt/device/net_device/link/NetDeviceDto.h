#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// The records that travel as JSON text with a NetDeviceResp code (replies) or that the
// network configuration fills for a request. Each property is one JSON key of the same
// name; the members carry the property name plus "_".

struct ResStatusDto {
    Q_GADGET
    Q_PROPERTY(bool status MEMBER status_)
public:
    bool status_ = false;
};

struct ResCodeDto {
    Q_GADGET
    Q_PROPERTY(int code MEMBER code_)
public:
    int code_ = 0;
};

// The coded replies that carry one more field.
struct ResCodeWithStatusDto : public ResCodeDto {
    Q_GADGET
    Q_PROPERTY(bool status MEMBER status_)
public:
    bool status_ = false;
};

struct ResCodeWithValDto : public ResCodeDto {
    Q_GADGET
    Q_PROPERTY(int val MEMBER val_)
public:
    int val_ = 0;
};

struct ResCodeWithStrDto : public ResCodeDto {
    Q_GADGET
    Q_PROPERTY(QString val MEMBER val_)
public:
    QString val_;
};

struct ResFuncStaDto {
    Q_GADGET
    Q_PROPERTY(int uvc MEMBER uvc_)
    Q_PROPERTY(int record MEMBER record_)
    Q_PROPERTY(int rtmpStreamPush MEMBER rtmpStreamPush_)
    Q_PROPERTY(int ristStreamPush MEMBER ristStreamPush_)
    Q_PROPERTY(int rtspStreamPush MEMBER rtspStreamPush_)
    Q_PROPERTY(int networkCmdTransfer MEMBER networkCmdTransfer_)
public:
    int uvc_ = 0;
    int record_ = 0;
    int rtmpStreamPush_ = 0;
    int ristStreamPush_ = 0;
    int rtspStreamPush_ = 0;
    int networkCmdTransfer_ = 0;
};

struct ResBasicInfoDto {
    Q_GADGET
    Q_PROPERTY(QString deviceName MEMBER deviceName_)
    Q_PROPERTY(QString deviceAliasName MEMBER deviceAliasName_)
    Q_PROPERTY(QString deviceModel MEMBER deviceModel_)
    Q_PROPERTY(QString deviceId MEMBER deviceId_)
    Q_PROPERTY(QString sn MEMBER sn_)
public:
    QString deviceName_;
    QString deviceAliasName_;
    QString deviceModel_;
    QString deviceId_;
    QString sn_;
};

struct ResVersionInfoDto {
    Q_GADGET
    Q_PROPERTY(int icCount MEMBER icCount_)
    Q_PROPERTY(QStringList icNameList MEMBER icNameList_)
    Q_PROPERTY(QStringList versionList MEMBER versionList_)
public:
    int icCount_ = 0;
    QStringList icNameList_;
    QStringList versionList_;
};

// The addressing both the station and the access point replies carry.
struct NetNetworkInfoDto {
    Q_GADGET
    Q_PROPERTY(QString ssid MEMBER ssid_)
    Q_PROPERTY(int band_ MEMBER band__)
    Q_PROPERTY(int channel MEMBER channel_)
    Q_PROPERTY(QString gatewayIpv4 MEMBER gatewayIpv4_)
    Q_PROPERTY(QString localIpv4 MEMBER localIpv4_)
    Q_PROPERTY(QString localIpv6 MEMBER localIpv6_)
    Q_PROPERTY(QString subnetMask MEMBER subnetMask_)
    Q_PROPERTY(QString dns1 MEMBER dns1_)
    Q_PROPERTY(QString dns2 MEMBER dns2_)
    Q_PROPERTY(QString macAddress MEMBER macAddress_)
public:
    QString ssid_;
    int band__ = 0;
    int channel_ = 0;
    QString gatewayIpv4_;
    QString localIpv4_;
    QString localIpv6_;
    QString subnetMask_;
    QString dns1_;
    QString dns2_;
    QString macAddress_;
};

struct ResNetStaInfoDto : public NetNetworkInfoDto {
    Q_GADGET
    Q_PROPERTY(int connectionStatus MEMBER connectionStatus_)
    Q_PROPERTY(int rssi MEMBER rssi_)
public:
    int connectionStatus_ = 0;
    int rssi_ = 0;
};

struct ResNetApInfoDto : public NetNetworkInfoDto {
    Q_GADGET
};

struct ResImageParamDto {
    Q_GADGET
    Q_PROPERTY(int kind MEMBER kind_)
    Q_PROPERTY(int curVal MEMBER curVal_)
    Q_PROPERTY(int defVal MEMBER defVal_)
    Q_PROPERTY(int maxVal MEMBER maxVal_)
    Q_PROPERTY(int minVal MEMBER minVal_)
public:
    int kind_ = 0;
    int curVal_ = 0;
    int defVal_ = 0;
    int maxVal_ = 0;
    int minVal_ = 0;
};

// The three flip switches, as the device reports them and as a request sets them.
struct NetImageFlipSwitchDto {
    Q_GADGET
    Q_PROPERTY(int isHorizontalFlipOpen MEMBER isHorizontalFlipOpen_)
    Q_PROPERTY(int isVerticalFlipOpen MEMBER isVerticalFlipOpen_)
    Q_PROPERTY(int isAutoFlipOpen MEMBER isAutoFlipOpen_)
public:
    int isHorizontalFlipOpen_ = 0;
    int isVerticalFlipOpen_ = 0;
    int isAutoFlipOpen_ = 0;
};

struct ResImageFlipSwitchDto : public NetImageFlipSwitchDto {
    Q_GADGET
};

struct ResImageMeterModeDto {
    Q_GADGET
    Q_PROPERTY(int mode MEMBER mode_)
    Q_PROPERTY(int x MEMBER x_)
    Q_PROPERTY(int y MEMBER y_)
    Q_PROPERTY(int w MEMBER w_)
    Q_PROPERTY(int h MEMBER h_)
public:
    int mode_ = 0;
    int x_ = 0;
    int y_ = 0;
    int w_ = 0;
    int h_ = 0;
};

struct ResMotorPositionDto {
    Q_GADGET
    Q_PROPERTY(int motorType MEMBER motorType_)
    Q_PROPERTY(float currentPosition MEMBER currentPosition_)
    Q_PROPERTY(float dstPosition MEMBER dstPosition_)
public:
    int motorType_ = 0;
    float currentPosition_ = 0.0f;
    float dstPosition_ = 0.0f;
};

struct ResDefaultPosModeDto {
    Q_GADGET
    Q_PROPERTY(int mode MEMBER mode_)
    Q_PROPERTY(float yawPos MEMBER yawPos_)
    Q_PROPERTY(float pitchPos MEMBER pitchPos_)
    Q_PROPERTY(float rollPos MEMBER rollPos_)
public:
    int mode_ = 0;
    float yawPos_ = 0.0f;
    float pitchPos_ = 0.0f;
    float rollPos_ = 0.0f;
};

struct ResAudioGainInfoDto {
    Q_GADGET
    Q_PROPERTY(int type MEMBER type_)
    Q_PROPERTY(int defaultValue MEMBER defaultValue_)
    Q_PROPERTY(int curValue MEMBER curValue_)
    Q_PROPERTY(int maxValue MEMBER maxValue_)
    Q_PROPERTY(int minValue MEMBER minValue_)
public:
    int type_ = 0;
    int defaultValue_ = 0;
    int curValue_ = 0;
    int maxValue_ = 0;
    int minValue_ = 0;
};

struct ResSdcardInfoDto {
    Q_GADGET
    Q_PROPERTY(int isMount MEMBER isMount_)
    Q_PROPERTY(int fileSystem MEMBER fileSystem_)
    Q_PROPERTY(qlonglong totalSpace MEMBER totalSpace_)
    Q_PROPERTY(qlonglong usedSpace MEMBER usedSpace_)
public:
    int isMount_ = 0;
    int fileSystem_ = 0;
    qlonglong totalSpace_ = 0;
    qlonglong usedSpace_ = 0;
};

// The encoder settings a recording and a stream push share.
struct NetAvParamsDto {
    Q_GADGET
    Q_PROPERTY(int videoFormat MEMBER videoFormat_)
    Q_PROPERTY(int videoBitrate MEMBER videoBitrate_)
    Q_PROPERTY(int videoWidth MEMBER videoWidth_)
    Q_PROPERTY(int videoHeight MEMBER videoHeight_)
    Q_PROPERTY(int videoFps MEMBER videoFps_)
    Q_PROPERTY(int audioFormat MEMBER audioFormat_)
    Q_PROPERTY(int audioBitrate MEMBER audioBitrate_)
    Q_PROPERTY(int audioChannel MEMBER audioChannel_)
public:
    int videoFormat_ = 0;
    int videoBitrate_ = 0;
    int videoWidth_ = 0;
    int videoHeight_ = 0;
    int videoFps_ = 0;
    int audioFormat_ = 0;
    int audioBitrate_ = 0;
    int audioChannel_ = 0;
};

struct ResSdcardRecordParamDto : public NetAvParamsDto {
    Q_GADGET
};

// A list of supported video modes, one entry per list index.
struct NetSupportParamDto {
    Q_GADGET
    Q_PROPERTY(int count MEMBER count_)
    Q_PROPERTY(QStringList widthList MEMBER widthList_)
    Q_PROPERTY(QStringList heightList MEMBER heightList_)
    Q_PROPERTY(QStringList fpsList MEMBER fpsList_)
    Q_PROPERTY(QStringList defaultBitrateList MEMBER defaultBitrateList_)
public:
    int count_ = 0;
    QStringList widthList_;
    QStringList heightList_;
    QStringList fpsList_;
    QStringList defaultBitrateList_;
};

struct ResSdcardRecordSupportParamDto : public NetSupportParamDto {
    Q_GADGET
};

struct ResStreamPushSupportParamDto : public NetSupportParamDto {
    Q_GADGET
    Q_PROPERTY(QStringList maxBitrateList MEMBER maxBitrateList_)
    Q_PROPERTY(QStringList minBitrateList MEMBER minBitrateList_)
public:
    QStringList maxBitrateList_;
    QStringList minBitrateList_;
};

struct ResStreamPushAvInfoDto : public NetAvParamsDto {
    Q_GADGET
    Q_PROPERTY(int statusCode MEMBER statusCode_)
    Q_PROPERTY(int lensId MEMBER lensId_)
    Q_PROPERTY(int audioSampleRate MEMBER audioSampleRate_)
public:
    int statusCode_ = 0;
    int lensId_ = 0;
    int audioSampleRate_ = 0;
};

struct ResStartStreamPushDto : public ResCodeDto {
    Q_GADGET
    Q_PROPERTY(int streamId MEMBER streamId_)
    Q_PROPERTY(QString pushUrl MEMBER pushUrl_)
public:
    int streamId_ = 0;
    QString pushUrl_;
};

struct ReqImageFlipSwitchDto : public NetImageFlipSwitchDto {
    Q_GADGET
};

struct ReqStartStreamPushDto : public NetAvParamsDto {
    Q_GADGET
    Q_PROPERTY(int lensId MEMBER lensId_)
    Q_PROPERTY(QString ristUrl MEMBER ristUrl_)
    Q_PROPERTY(int audioSampleRate MEMBER audioSampleRate_)
public:
    int lensId_ = 0;
    QString ristUrl_;
    int audioSampleRate_ = 0;
};

Q_DECLARE_METATYPE(ResStatusDto)
Q_DECLARE_METATYPE(ResCodeDto)
Q_DECLARE_METATYPE(ResCodeWithStatusDto)
Q_DECLARE_METATYPE(ResCodeWithValDto)
Q_DECLARE_METATYPE(ResCodeWithStrDto)
Q_DECLARE_METATYPE(ResFuncStaDto)
Q_DECLARE_METATYPE(ResBasicInfoDto)
Q_DECLARE_METATYPE(ResVersionInfoDto)
Q_DECLARE_METATYPE(ResNetStaInfoDto)
Q_DECLARE_METATYPE(ResNetApInfoDto)
Q_DECLARE_METATYPE(ResImageParamDto)
Q_DECLARE_METATYPE(ResImageFlipSwitchDto)
Q_DECLARE_METATYPE(ResImageMeterModeDto)
Q_DECLARE_METATYPE(ResMotorPositionDto)
Q_DECLARE_METATYPE(ResDefaultPosModeDto)
Q_DECLARE_METATYPE(ResAudioGainInfoDto)
Q_DECLARE_METATYPE(ResSdcardInfoDto)
Q_DECLARE_METATYPE(ResSdcardRecordParamDto)
Q_DECLARE_METATYPE(ResSdcardRecordSupportParamDto)
Q_DECLARE_METATYPE(ResStreamPushSupportParamDto)
Q_DECLARE_METATYPE(ResStreamPushAvInfoDto)
Q_DECLARE_METATYPE(ResStartStreamPushDto)
Q_DECLARE_METATYPE(ReqImageFlipSwitchDto)
Q_DECLARE_METATYPE(ReqStartStreamPushDto)
