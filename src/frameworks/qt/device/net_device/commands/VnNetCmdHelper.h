/*
 * Declares one static function per camera command, with no object to create and no state of its
 * own. Each takes the camera as a shared pointer by value, followed by plain arguments or a
 * record, and passes them on without range checks. A get function only sends the question: the
 * camera's answer does not come back through this class. Functions that concern one of several
 * items take that item's type or id as their first argument after the camera.
 */
#pragma once

#include "lib_vlink_records.h"

#include <QString>

#include <memory>

// A forward declaration is enough, because a shared pointer to an incomplete type can be declared
// and passed along. The same holds for the request below, which is used only by reference.
class VnNetDevice;
struct ReqStartStreamPushDto;

// Network commands to a camera. Each function queues a task on the camera's own queue;
// when it runs, the command goes out through the camera's lib_vlink instance (data type
// 5, the all-zero request packet info) only while the camera is verified (state 6),
// otherwise it is dropped with the debug line "heartbeat not verified". No result.
class VnNetCmdHelper {
public:
    using Device = std::shared_ptr<VnNetDevice>;

    // The image functions come in pairs generated from one macro in the source file, so a new
    // parameter needs both declarations here and one macro line there.
    static void getImageBrightness(Device device);
    static void setImageBrightness(Device device, int value);
    static void getImageContrast(Device device);
    static void setImageContrast(Device device, int value);
    static void getImageHue(Device device);
    static void setImageHue(Device device, int value);
    static void getImageSaturation(Device device);
    static void setImageSaturation(Device device, int value);
    static void getImageSharpness(Device device);
    static void setImageSharpness(Device device, int value);
    static void getImageWhiteBalanceMode(Device device);
    static void setImageWhiteBalanceMode(Device device, int value);
    static void getImageWhiteBalance(Device device);
    static void setImageWhiteBalance(Device device, int value);
    static void getImageBacklightCompensation(Device device);
    static void setImageBacklightCompensation(Device device, int value);
    static void getImageGain(Device device);
    static void setImageGain(Device device, int value);
    static void getImageDefaultPowerLine(Device device);
    static void setImageDefaultPowerLine(Device device, int value);
    static void getImageExposureMode(Device device);
    static void setImageExposureMode(Device device, int value);
    static void getImageExposureTime(Device device);
    static void setImageExposureTime(Device device, int value);

    // The request is read before the function returns, so it need not outlive the call.
    static void setRistPushStart(Device device, const ReqStartStreamPushDto& request);
    static void setRistPushStop(Device device, int streamId);
    // The address goes out cut to 15 bytes.
    static void setNtpTimeSyncStart(Device device, const QString& ntpServerIp, int ntpServerPort);

    // Queries without arguments.
    static void getDeviceBasicInfo(Device device);
    // Asks for the alias only; a setDeviceAlias queued earlier does not change what this call
    // itself does or returns.
    static void getDeviceAlias(Device device);
    static void getDeviceFuncUsageSta(Device device);
    static void getStaNetInfo(Device device);
    static void getVersionInfo(Device device);
    static void getDeviceVersion(Device device);
    static void getDeviceMode(Device device);
    static void getImageHdrSwitch(Device device);
    static void getPrivacyTriggerTime(Device device);
    static void getAutoShutdownTime(Device device);
    static void getImageFlipSwitch(Device device);
    static void getAudioMode(Device device);
    static void getMicInUse(Device device);
    static void getMicIsAgc(Device device);
    static void getUsbAutoPowerOn(Device device);
    static void getMotorPowerOnDefaultPosMode(Device device);
    static void getImageMeterMode(Device device);
    static void getSdcardRecordSupportVideoParam(Device device);
    static void getRistPushSupportVideoParam(Device device);
    static void getSdcardRecordParam(Device device);
    static void getSdRecordSegmentDuration(Device device);
    // Queries naming one item.
    static void getGestureRecogSta(Device device, int gestureType);
    // Takes the same gainType as setAudioGain, so one kind of gain is read per call.
    static void getAudioGain(Device device, int gainType);
    static void getMicIsMute(Device device, int micType);
    static void getLedLightBrightness(Device device, int ledType);
    static void getSingleClickOfKey(Device device, int keyType);
    static void getMotorPosition(Device device, int motorType);
    static void getSdcardInfo(Device device, int sdcardId);

    // Settings.
    static void setDeviceMode(Device device, int mode);
    // The int is sent as given and not reduced to 0 or 1, so a call with 2 sends 2.
    static void setImageHdrSwitch(Device device, int on);
    static void setPrivacyTriggerTime(Device device, int seconds);
    // Both values travel in one record, so seconds is sent even when enabled is 0.
    static void setAutoShutdownTime(Device device, int enabled, int seconds);
    static void setGestureRecogSta(Device device, int gestureType, int enabled);
    static void setImageFlipSwitch(Device device, int horizontal, int vertical, int autoFlip);
    static void setAudioMode(Device device, int mode);
    // The argument names a microphone, not an on/off state; muting goes through setMicIsMute.
    static void setMicSwitch(Device device, int micType);
    static void setAudioGain(Device device, int gainType, int value);
    static void setMicIsAgc(Device device, int on);
    static void setMicIsMute(Device device, int micType, int mute);
    static void setUsbAutoPowerOn(Device device, int on);
    static void setLedLightBrightness(Device device, int ledType, int brightness);
    static void setSingleClickOfKey(Device device, int keyType, int action);
    // Sent as UTF-8 and cut to the record's fixed field, less one byte for the terminator.
    // Characters outside ASCII take two to four bytes each, so fewer of them fit.
    static void setDeviceAlias(Device device, const QString& alias);
    static void setImageRestoreDefault(Device device);
    // Queued as directly as a query, with no confirmation step here.
    static void setResetFactory(Device device);
    // All three angles go out in one command, in this order. They share a type, so the compiler
    // cannot notice a swap.
    static void setMoveMotorWithOneKey(Device device, float yaw, float pitch, float roll);
    // Has the same parameter types as setMotorPosition but sends a different command, so mixing up
    // the two compiles without complaint.
    static void setMotorRelativePosition(Device device, int motorType, float delta);
    static void setMotorPosition(Device device, int motorType, float position);
    static void setMotorPowerOnDefaultPosMode(Device device, int mode);
    // The mode and the rectangle form one record, so callers must supply all five values whatever
    // the mode.
    static void setImageMeterMode(Device device, int mode, int x, int y, int width, int height);
    static void setSdcardFormat(Device device, int sdcardId);
    // The record is copied during the call, so the caller may reuse or discard its own afterwards.
    static void setSdcardRecordParam(Device device, const lib_vlink_sdcard_record_param_info_s& param);
    static void setSdcardRecordStart(Device device);
    static void setSdcardRecordStop(Device device);
    static void setSdRecordSegmentDuration(Device device, int seconds);
};
