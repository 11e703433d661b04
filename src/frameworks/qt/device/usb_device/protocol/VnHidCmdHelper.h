/*
 * Offers the V2 command set as pairs of operations: a send that puts a typed request on the
 * device's channel, and a parse that turns the raw reply into typed outputs. A synchronous caller
 * normally parses inside its callback, on the message handed over with Success. An asynchronous
 * caller gets no callback, so its replies have to reach the parser by another route. The protocol
 * version provider must be installed before the first send, because a version other than 2 stops
 * the command.
 */
#pragma once

// V2 HID commands: the send path, the set-reply check, the type-byte helpers, the
// command heads and every command family. All operations are static and keep no state.
// Parse operations take the reassembled message (header first) and its whole length,
// and return 0 accepted, -1 rejected, -2 buffer too small or out of memory; outputs
// are written only as each operation states.

#include "HidDeviceParams.h"
#include "VnHidCmdDefs.h"

#include <QList>
#include <QString>

// A message has an 8-byte header, so payload byte P0 is byte 8 and P1 is byte 9. The data pointer
// given to a callback dies when the callback returns; parse there or copy the bytes. A return of 0
// from a parser says that the message was accepted, while a result output carries the device's own
// code, so check both.
class VnHidCmdHelper {
public:
    // Protocol version of a device by vendor and product id; the device manager
    // installs it. Without one every send is refused (version 0). Any thread.
    using ProtocolVerProvider = std::function<quint16(quint16 vid, quint16 pid)>;
    // Replaces the earlier provider; an empty function removes it. The provider runs on the
    // sending thread without the lock held, so it may be entered by several threads at once. A
    // call that copied the old provider just before the change can still be running afterwards, so
    // whatever it captures must live long enough.
    static void setHidProtocolVerProvider(ProtocolVerProvider provider);
    // Gives 0 when no provider is installed. hidCmdSend goes on only for exactly 2, so 1 and 3 are
    // refused just like 0.
    static quint16 hidProtocolVer(quint16 vid, quint16 pid);

    // Sends one V2 message: asynchronously through the channel's queue (the callback
    // is never called) or synchronously on the calling thread, polling every 1 ms for
    // up to timeout polls; a synchronous send calls the callback exactly once before it
    // returns. -1 on refusal or failure, else the sum of the per-report results.
    static int hidCmdSend(UsbHidCtrl* ctrl, const VnHidCmdV2Head& head, const quint8* data, quint16 len, bool sync,
                          HidCmdCallback callback, quint8 timeout);
    // Common check of a set reply: masked head, at least 9 bytes; result = P0.
    static int hidCmdParseSet(const quint8* msg, quint16 len, quint8& result, const VnHidCmdV2Head& head);

    // Takes both halves from one byte: 0x69 gives device type 3 and function type 9.
    static void splitType(quint8 type, LibDeviceType_e& deviceType, LibFunctionType_e& funcType);
    // The shift leaves a value from 0 to 7. LibDeviceType_e has no named values, so compare with
    // numbers or casts.
    static LibDeviceType_e getDeviceType(quint8 type);
    // The result can be any value from 0 to 31, including ones without an enumerator such as 7, so
    // a switch over it needs a default.
    static LibFunctionType_e getFuncType(quint8 type);
    // Inverse of splitType for device types 0 to 7 and function types 0 to 31. A larger function
    // type would spill into the device bits: 0x21 with device 0 reads back as device 1, function
    // 1.
    static quint8 mergeType(LibDeviceType_e deviceType, LibFunctionType_e funcType);

    // Command heads (device type 0), one line each in VnHidCmds.def; the two the channel
    // also knows come from the wire constants.
#define VN_HID_CMD(name, family, group, cmd) \
    static constexpr VnHidCmdV2Head name{vn::hidwire::kProtocolIdV2, family, group, cmd};
#include "VnHidCmds.def"
    // Declared by hand, so a row of the same name in VnHidCmds.def would declare the member twice
    // and fail to compile.
    static constexpr VnHidCmdV2Head CMD_GET_HID_STATUS = vn::hidwire::kHidStatusHead;
    static constexpr VnHidCmdV2Head CMD_GET_OBJECT_TRACK = vn::hidwire::kObjectTrackHead;

    // ---- system ----
    static int hidCmdSendGetSn(UsbHidCtrl* ctrl, LibDeviceType_e deviceType, bool sync, HidCmdCallback callback, quint8 timeout);
    // The sub-device is part of the type byte, and the synchronous wait compares that byte in
    // full. A version reply from another sub-device is therefore logged as unmatched and the wait
    // goes on.
    static int hidCmdSendGetVer(UsbHidCtrl* ctrl, LibDeviceType_e deviceType, bool sync, HidCmdCallback callback, quint8 timeout);
    // mode is a raw byte. A timeout does not show that nothing happened: the request was already
    // written when the wait began.
    static int hidCmdSendSetFactoryReset(UsbHidCtrl* ctrl, quint8 mode, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetFuncSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetHidStatus(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // Two forms of version exist side by side: the text handled here and by
    // hidCmdParseGetDeviceVer, and the 16-bit number per sub-device from hidCmdParseGetVer. They
    // have separate commands and are not interchangeable.
    static int hidCmdSendSetDeviceVer(UsbHidCtrl* ctrl, const QString& version, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetDeviceVer(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // The length of a QString counts UTF-16 units, not bytes on the wire; "é" is one unit but two
    // bytes in UTF-8. Keep this in mind when limiting what a user may type.
    static int hidCmdSendSetDeviceAlias(UsbHidCtrl* ctrl, const QString& alias, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetDeviceAlias(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetDeviceMode(UsbHidCtrl* ctrl, DeviceMode mode, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetDeviceMode(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // deviceType tells which sub-device answered, which matters when several serial numbers are
    // being collected by one handler.
    static int hidCmdParseGetSn(const quint8* msg, quint16 len, LibDeviceType_e& deviceType, QString& sn);
    // The version is one 16-bit number; the parser does not split it into parts for the caller.
    static int hidCmdParseGetVer(const quint8* msg, quint16 len, LibDeviceType_e& deviceType, quint16& version);
    static int hidCmdParseSetFactoryReset(const quint8* msg, quint16 len, quint8& result);
    // Test single features with a bit mask. The codec reads 32-bit values least significant byte
    // first, so bytes 01 02 00 00 stand for 0x00000201.
    static int hidCmdParseGetFuncSta(const quint8* msg, quint16 len, quint32& mask);
    static int hidCmdParseGetHidStatus(const quint8* msg, quint16 len, quint8& status);
    static int hidCmdParseSetDeviceVer(const quint8* msg, quint16 len, quint8& result);
    // A result code other than 0x20 is a failure: -1, the text keeps its value.
    static int hidCmdParseGetDeviceVer(const quint8* msg, quint16 len, quint8& result, QString& version);
    static int hidCmdParseSetDeviceAlias(const quint8* msg, quint16 len, quint8& result);
    // Two outputs with different roles: result is the device's code, alias the text. Look at
    // result before showing the alias.
    static int hidCmdParseGetDeviceAlias(const quint8* msg, quint16 len, quint8& result, QString& alias);
    static int hidCmdParseSetDeviceMode(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetDeviceMode(const quint8* msg, quint16 len, DeviceMode& mode);

    // ---- power and clock ----
    // Local and UTC time as "yyyy-MM-dd HH:mm:ss".
    static QString getSysTimeString();
    // The text carries no zone mark. On a host two hours ahead of UTC, 14:00:00 from
    // getSysTimeString is 12:00:00 here, so the reader must know which of the two was used.
    static QString getUtcTimeString();
    static int hidCmdSendSetReboot(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetBatteryLevel(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // minutes holds at most 65535; a wider value is cut on conversion, so 65536 would arrive as 0.
    // Check the range before the call.
    static int hidCmdSendSetAutoShutdown(UsbHidCtrl* ctrl, bool enable, quint16 minutes, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetAutoShutdown(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetChargeSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // state is a raw byte, unlike the bool of the auto shutdown command, and
    // hidCmdParseGetAutoPowerOn returns it as a byte too.
    static int hidCmdSendSetAutoPowerOn(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetAutoPowerOn(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetPowerMngMode(UsbHidCtrl* ctrl, PowerMngMode mode, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetPowerMngMode(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // Takes the time as text. The two time helpers above give 19 characters without a zone, so a
    // clock set from UTC must also be read back as UTC.
    static int hidCmdSendSetRtcTime(UsbHidCtrl* ctrl, const QString& time, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetRtcTime(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdParseSetReboot(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetBatteryLevel(const quint8* msg, quint16 len, quint8& level);
    static int hidCmdParseSetAutoShutdown(const quint8* msg, quint16 len, quint8& result);
    // The switch and the delay come back as separate outputs; do not take minutes alone as a sign
    // that shutdown is enabled.
    static int hidCmdParseGetAutoShutdown(const quint8* msg, quint16 len, bool& enable, quint16& minutes);
    static int hidCmdParseGetChargeSta(const quint8* msg, quint16 len, ChargeSta& sta);
    static int hidCmdParseSetAutoPowerOn(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetAutoPowerOn(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseSetPowerMngMode(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGePowerMngMode(const quint8* msg, quint16 len, PowerMngMode& mode);
    static int hidCmdParseSetRtcTime(const quint8* msg, quint16 len, quint8& result);
    // result and time are separate: the first is the device's code, the second the clock text.
    static int hidCmdParseGetRtcTime(const quint8* msg, quint16 len, quint8& result, QString& time);

    // ---- upgrade control ----
    static int hidCmdSendSetStartUpgDevice(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // Addresses one sub-device, whereas hidCmdSendSetStartUpgDevice has no such parameter. Use the
    // same deviceType for the matching end command, since the device bits are part of the head
    // that the reply must echo.
    static int hidCmdSendSetStartUpgMaster(UsbHidCtrl* ctrl, LibDeviceType_e deviceType, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetEndUpgMaster(UsbHidCtrl* ctrl, LibDeviceType_e deviceType, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetEndUpgDevice(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetDeviceUpgSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdParseSetStartUpgDevice(const quint8* msg, quint16 len, quint8& result);
    // The codec's upgMaster helper compares the head without the device bits and then returns
    // them: type 0x49 passes for family 9 and yields device type 2. Compare deviceType with the
    // one that was addressed.
    static int hidCmdParseSetStartUpgMaster(const quint8* msg, quint16 len, LibDeviceType_e& deviceType, quint8& result);
    static int hidCmdParseSetEndUpgMaster(const quint8* msg, quint16 len, LibDeviceType_e& deviceType, quint8& result);
    static int hidCmdParseSetEndUpgDevice(const quint8* msg, quint16 len, quint8& result);
    // A snapshot from the moment of the reply; to follow an upgrade, send the query again.
    static int hidCmdParseGetDeviceUpgSta(const quint8* msg, quint16 len, DeviceUpgSta& sta);

    // ---- SD card ----
    static int hidCmdSendGetSdInfo(UsbHidCtrl* ctrl, quint8 cardId, bool sync, HidCmdCallback callback, quint8 timeout);
    // The wait is at most 255 polls, as timeout is 8 bits wide. If the reply comes later, the
    // callback gets WaitTimeout although the command was written, so query the card before
    // repeating a format.
    static int hidCmdSendSetSdFormat(UsbHidCtrl* ctrl, quint8 cardId, bool sync, HidCmdCallback callback, quint8 timeout);
    // info is taken by const reference and is not changed by the call.
    static int hidCmdSendSetSdRecordInfo(UsbHidCtrl* ctrl, quint8 cardId, const SdRecordInfo& info, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetSdRecordInfo(UsbHidCtrl* ctrl, quint8 cardId, bool sync, HidCmdCallback callback, quint8 timeout);
    // start selects between starting and stopping, so one command serves both directions. Read the
    // state back with hidCmdSendGetSdRecordSta.
    static int hidCmdSendSetSdRecordSta(UsbHidCtrl* ctrl, quint8 cardId, bool start, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetSdRecordSta(UsbHidCtrl* ctrl, quint8 cardId, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetSdRecordErr(UsbHidCtrl* ctrl, quint8 cardId, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetSdRecordRunDuration(UsbHidCtrl* ctrl, quint8 cardId, bool sync, HidCmdCallback callback, quint8 timeout);
    // The 16-bit limit is 65535 seconds, a little over 18 hours 12 minutes. Convert longer
    // settings before they are cut on conversion.
    static int hidCmdSendSetSdRecordMaxDuration(UsbHidCtrl* ctrl, quint8 cardId, quint16 seconds, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetSdRecordMaxDuration(UsbHidCtrl* ctrl, quint8 cardId, bool sync, HidCmdCallback callback, quint8 timeout);
    // A list can be longer than one report. The receive state machine joins the reports first, so
    // the callback and the parser see one whole message.
    static int hidCmdSendGetSdRecordSupportVideoParam(UsbHidCtrl* ctrl, quint8 cardId, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdParseGetSdInfo(const quint8* msg, quint16 len, quint8& result, SdInfo& info);
    // Compare cardId with the card that was asked for. The synchronous wait matches the four head
    // bytes only, so a reply to the same command for another card would also end it.
    static int hidCmdParseSetSdFormat(const quint8* msg, quint16 len, quint8& cardId, quint8& result);
    static int hidCmdParseSetSdRecordInfo(const quint8* msg, quint16 len, quint8& cardId, quint8& result);
    static int hidCmdParseGetSdRecordInfo(const quint8* msg, quint16 len, quint8& result, SdRecordInfo& info);
    static int hidCmdParseSetSdRecordSta(const quint8* msg, quint16 len, quint8& cardId, quint8& result);
    // recording is the state, result the device's code. Neither is the return value, which only
    // tells whether the message was accepted.
    static int hidCmdParseGetSdRecordSta(const quint8* msg, quint16 len, quint8& result, bool& recording);
    static int hidCmdParseGetSdRecordErr(const quint8* msg, quint16 len, quint8& result, SdRecordErrType& err);
    // duration is 32 bits wide, while the maximum duration is 16 bits; do not store it in the
    // narrower type.
    static int hidCmdParseGetSdRecordRunDuration(const quint8* msg, quint16 len, quint8& result, quint32& duration);
    static int hidCmdParseSetSdRecordMaxDuration(const quint8* msg, quint16 len, quint8& cardId, quint8& result);
    static int hidCmdParseGetSdRecordMaxDuration(const quint8* msg, quint16 len, quint8& result, quint16& seconds);
    // Appends to list.
    static int hidCmdParseGetSdRecordSupportVideoParam(const quint8* msg, quint16 len, quint8& result, quint8& count, QList<SupportVideoParam>& list);

    // ---- network (payloads never logged in clear) ----
    static int hidCmdSendGetHasPasswd(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // The reply holds network names, so the log shows its byte count instead of its content, even
    // when it does not match the request.
    static int hidCmdSendGetWifiList(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // Both lengths come before both pointers. Since the two lengths have the same type, as do the
    // pointers, swapped arguments compile without a message. The order is ssidLen, keyLen, ssid,
    // key.
    static int hidCmdSendSetConnWifi(UsbHidCtrl* ctrl, const quint8* address, quint8 ssidLen, quint8 keyLen, const quint8* ssid, const quint8* key, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetCurWifiDbm(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // The codec's sendSsid puts the length before the name, so "abc" becomes 03 61 62 63. It
    // refuses length 0 or a null name with -1 and does not call the callback.
    static int hidCmdSendSetDelCurWifi(UsbHidCtrl* ctrl, quint8 ssidLen, const quint8* ssid, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetDisconnCurWifi(UsbHidCtrl* ctrl, quint8 ssidLen, const quint8* ssid, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetApSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetApSta(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    // Asks about one named network. The reply can contain its stored key, so give the parser a
    // buffer with its capacity and keep the content out of any log.
    static int hidCmdSendGetSsidHistory(UsbHidCtrl* ctrl, quint8 ssidLen, const quint8* ssid, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetStaInfo(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // info is a const reference like in the RTSP variant, but the replies differ: only the RTSP
    // parser has a URL output.
    static int hidCmdSendSetStartRtmpPush(UsbHidCtrl* ctrl, const StartStreamPushInfo& info, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetStartRtspPush(UsbHidCtrl* ctrl, const StartStreamPushInfo& info, bool sync, HidCmdCallback callback, quint8 timeout);
    // s0 and s1 are plain bytes of the same type, so a swapped pair compiles. The stream queries
    // below take them in the same order.
    static int hidCmdSendSetStreamPushOff(UsbHidCtrl* ctrl, quint8 s0, quint8 s1, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetStreamPushSta(UsbHidCtrl* ctrl, quint8 s0, quint8 s1, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetStreamPushUrl(UsbHidCtrl* ctrl, quint8 s0, quint8 s1, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetStreamPushInfo(UsbHidCtrl* ctrl, quint8 s0, quint8 s1, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdParseGetHasPasswd(const quint8* msg, quint16 len, quint8& hasPasswd);
    static int hidCmdParseGetWifiList(const quint8* msg, quint16 len, ScanWifiInfo& info);
    static int hidCmdParseSetConnWifi(const quint8* msg, quint16 len, WifiConnType& result);
    // dbm is an unsigned byte from 0 to 255, so no negative number can come out of it.
    static int hidCmdParseGetCurWifiDbm(const quint8* msg, quint16 len, quint8& dbm);
    static int hidCmdParseSetDelCurWifi(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetDisconnCurWifi(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetApSta(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseSetApSta(const quint8* msg, quint16 len, quint8& result);
    // keyLen holds the capacity of key on entry; -2 when the stored key does not fit.
    static int hidCmdParseGetSsidHistory(const quint8* msg, quint16 len, quint8& connected, quint8& keyLen, quint8* key);
    static int hidCmdParseGetStaInfo(const quint8* msg, quint16 len, NetStaInfo& info);
    // p1 comes before result, and both are quint8 references. Exchanging them compiles and makes
    // the caller test the wrong byte.
    static int hidCmdParseSetStartRtmpPush(const quint8* msg, quint16 len, quint8& p1, quint8& result);
    // Here the URL stands between p1 and result, so an argument list copied from the RTMP parser
    // does not fit.
    static int hidCmdParseSetStartRtspPush(const quint8* msg, quint16 len, quint8& p1, QString& url, quint8& result);
    static int hidCmdParseSetStreamPushOff(const quint8* msg, quint16 len, quint8& p1, quint8& p2, quint8& result);
    // Three payload bytes and no result output, unlike the other stream push parsers. The names
    // count from p0 here, while those parsers start at p1.
    static int hidCmdParseGetStreamPushSta(const quint8* msg, quint16 len, quint8& p0, quint8& p1, quint8& p2);
    static int hidCmdParseGetStreamPushUrl(const quint8* msg, quint16 len, quint8& p1, quint8& p2, quint8& result, QString& url);
    // Returns the same structure that the start commands take, so settings that were read can be
    // handed back to them.
    static int hidCmdParseGetStreamPushInfo(const quint8* msg, quint16 len, quint8& p1, quint8& p2, quint8& result, StartStreamPushInfo& info);

    // ---- audio ----
    static int hidCmdSendGetDenoiseSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // state is passed as a raw byte, not a bool; hidCmdParseGetDenoiseSta returns it in the same
    // form.
    static int hidCmdSendSetDenoiseSta(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetMicSwitch(UsbHidCtrl* ctrl, quint8 value, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetMusicMode(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetMusicMode(UsbHidCtrl* ctrl, MusicMode mode, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetMicCur(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetMicMuteSta(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetMicMuteSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetAudioAgcSta(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetAudioAgcSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // gain is signed, from -128 to 127. As a payload byte -10 is 0xF6, which would read as 246 if
    // handled as unsigned.
    static int hidCmdSendSetAudioInputGain(UsbHidCtrl* ctrl, qint8 gain, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetAudioInputGain(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // No matching query is declared in this class, so a caller that needs the current volume has
    // to keep the value it sent.
    static int hidCmdSendSetAudioOutputVolume(UsbHidCtrl* ctrl, quint8 volume, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdParseGetDenoiseSta(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseSetDenoiseSta(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetMicSwitch(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetMusicMode(const quint8* msg, quint16 len, MusicMode& mode);
    static int hidCmdParseSetMusicMode(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetMicCur(const quint8* msg, quint16 len, quint8& mic);
    static int hidCmdParseSetMicMuteSta(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetMicMuteSta(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseSetAudioAgcSta(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetAudioAgcSta(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseSetAudioInputGain(const quint8* msg, quint16 len, quint8& result);
    // The signed output restores negative values: byte 0xF6 becomes -10. Do not pass it through a
    // quint8 on the way to the user.
    static int hidCmdParseGetAudioInputGain(const quint8* msg, quint16 len, qint8& gain);
    static int hidCmdParseSetAudioOutputVolume(const quint8* msg, quint16 len, quint8& result);

    // ---- motor and gimbal ----
    static int hidCmdSendGetMotorPos(UsbHidCtrl* ctrl, MotorType motor, bool sync, HidCmdCallback callback, quint8 timeout);
    // The codec's sendMotorFloat sends five bytes, the motor and then the float with its least
    // significant byte first; 1.0 goes out as 00 00 80 3F.
    static int hidCmdSendSetMotorPos(UsbHidCtrl* ctrl, MotorType motor, float angle, bool sync, HidCmdCallback callback, quint8 timeout);
    // step is relative to where the motor stands, so repeating the call adds another step. After
    // WaitTimeout read the position first, because the first request may have been carried out.
    static int hidCmdSendSetMotorRelativePos(UsbHidCtrl* ctrl, MotorType motor, float step, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetMotorSpeed(UsbHidCtrl* ctrl, MotorType motor, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetMotorSpeed(UsbHidCtrl* ctrl, MotorType motor, float speed, bool sync, HidCmdCallback callback, quint8 timeout);
    // Sends all three values in one message, in the order yaw, pitch, roll, and does not check
    // their range. Pass every axis each time, as there is no way to leave one out.
    static int hidCmdSendSetMotorRunning(UsbHidCtrl* ctrl, float yaw, float pitch, float roll, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetGimbalMode(UsbHidCtrl* ctrl, GimbalMode mode, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetGimbalMode(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetGimbalFollowSpeed(UsbHidCtrl* ctrl, GimbalFollowSpeed speed, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetGimbalFollowSpeed(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // A motor above 3 gives -1 before anything is sent, and the callback is not called even for a
    // synchronous send. The head is sent with device type 3, which the reply must carry as well.
    static int hidCmdSendGetMotorSoftLimit(UsbHidCtrl* ctrl, MotorType motor, bool sync, HidCmdCallback callback, quint8 timeout);
    // motor is a raw id here and in the matching query, not a MotorType, so the compiler accepts
    // any byte.
    static int hidCmdSendSetMotorEnable(UsbHidCtrl* ctrl, quint8 motor, bool enable, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetMotorEnable(UsbHidCtrl* ctrl, quint8 motor, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendResetGimbal(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetMotorPowerOnDefaultPosMode(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // Chooses the mode only. Neither this call nor hidCmdSendSetMotorDefaultPos takes angles,
    // although the query can return them.
    static int hidCmdSendSetMotorPowerOnDefaultPosMode(UsbHidCtrl* ctrl, DefaultPosMode mode, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetMotorPresetPosMode(UsbHidCtrl* ctrl, quint8 preset, bool sync, HidCmdCallback callback, quint8 timeout);
    // preset comes first and selects the slot; the mode applies to that slot.
    // hidCmdSendSetMotorPresetPos takes the slot alone.
    static int hidCmdSendSetMotorPresetPosMode(UsbHidCtrl* ctrl, quint8 preset, DefaultPosMode mode, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetMotorDefaultPos(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetMotorPresetPos(UsbHidCtrl* ctrl, quint8 preset, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetRemotePairingSta(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetRemotePairingSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // target precedes current, and both are floats, so a swap compiles. The synchronous wait for
    // this query already demands 17 bytes and the requested motor, which leaves room for both
    // values.
    static int hidCmdParseGetMotorPos(const quint8* msg, quint16 len, MotorType& motor, float& target, float& current);
    static int hidCmdParseSetMotorPos(const quint8* msg, quint16 len, MotorType& motor, quint8& result);
    static int hidCmdParseSetMotorRelativePos(const quint8* msg, quint16 len, MotorType& motor, quint8& result);
    // Two floats of unstated role; keep their order when passing them on.
    static int hidCmdParseGetMotorSpeed(const quint8* msg, quint16 len, MotorType& motor, float& first, float& second);
    static int hidCmdParseSetMotorSpeed(const quint8* msg, quint16 len, MotorType& motor, quint8& result);
    static int hidCmdParseSetMotorRunning(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetGimbalMode(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetGimbalMode(const quint8* msg, quint16 len, GimbalMode& mode);
    static int hidCmdParseSetGimbalFollowSpeed(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetGimbalFollowSpeed(const quint8* msg, quint16 len, GimbalFollowSpeed& speed);
    // Needs device type 3, 10 bytes, a motor up to 3 and an overLimit of 0 or 1. Any other message
    // gives -1 and leaves both outputs as they were.
    static int hidCmdParseGetMotorSoftLimit(const quint8* msg, quint16 len, MotorType& motor, quint8& overLimit);
    static int hidCmdParseSetMotorEnable(const quint8* msg, quint16 len, quint8& motor, quint8& result);
    // Any non-zero value byte counts as enabled. A rejected message leaves both outputs alone, so
    // give them a start value.
    static int hidCmdParseGetMotorEnable(const quint8* msg, quint16 len, quint8& motor, bool& enabled);
    static int hidCmdParseResetGimbal(const quint8* msg, quint16 len, quint8& result);
    // Reads angles only for mode byte 1, which needs 21 bytes; for other modes the three angles
    // become 0. If a mode 1 message is too short, the result is -1 but mode has already been
    // overwritten, so use the outputs only after a return of 0.
    static int hidCmdParseGetMotorPowerOnDefaultPosMode(const quint8* msg, quint16 len, DefaultPosMode& mode, float& yaw, float& pitch, float& roll);
    static int hidCmdParseSetMotorPowerOnDefaultPosMode(const quint8* msg, quint16 len, quint8& result);
    // The preset byte moves the angles one place further than in the power-on reply, so mode 1
    // needs 22 bytes. For other modes the angles are not written at all: set them before the call,
    // or old values will look like fresh ones.
    static int hidCmdParseGetMotorPresetPosMode(const quint8* msg, quint16 len, quint8& preset, DefaultPosMode& mode, float& yaw, float& pitch, float& roll);
    static int hidCmdParseSetMotorPresetPosMode(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetMotorDefaultPos(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetMotorPresetPos(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetRemotePairingSta(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetRemotePairingSta(const quint8* msg, quint16 len, quint8& state);

    // ---- interaction and light ----
    static int hidCmdSendGetDevicePostureMode(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetPrivacyTriggerTime(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // seconds is 32 bits wide here and in the query, unlike the 16-bit times of auto shutdown and
    // SD recording.
    static int hidCmdSendSetPrivacyTriggerTime(UsbHidCtrl* ctrl, quint32 seconds, bool sync, HidCmdCallback callback, quint8 timeout);
    // Four bytes of one type in a row: led, red, green, blue. The colour command below has the
    // same parameter list, so a call to the wrong one compiles.
    static int hidCmdSendSetLightRgbSwitch(UsbHidCtrl* ctrl, quint8 led, quint8 red, quint8 green, quint8 blue, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetLightRgbSwitch(UsbHidCtrl* ctrl, quint8 led, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetLightRgbColor(UsbHidCtrl* ctrl, quint8 led, quint8 red, quint8 green, quint8 blue, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetLightRgbColor(UsbHidCtrl* ctrl, quint8 led, bool sync, HidCmdCallback callback, quint8 timeout);
    // Not the same setting as hidCmdSendSetLightLimitBrightness, which has an equal signature but
    // its own command and query.
    static int hidCmdSendSetLightRgbBrightness(UsbHidCtrl* ctrl, quint8 led, quint8 brightness, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetLightRgbBrightness(UsbHidCtrl* ctrl, quint8 led, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetLightMode(UsbHidCtrl* ctrl, quint8 led, RepairLightMode mode, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetLightMode(UsbHidCtrl* ctrl, quint8 led, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetLightAdjustAllowSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetLightLimitBrightness(UsbHidCtrl* ctrl, quint8 led, quint8 limit, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetLightLimitBrightness(UsbHidCtrl* ctrl, quint8 led, bool sync, HidCmdCallback callback, quint8 timeout);
    // The codec's sendHsl sends four bytes: hue low, hue high, saturation, lightness. Hue 300 is
    // 0x012C and goes out as 2C 01, so hues above 255 survive.
    static int hidCmdSendSetLightPaletteColor(UsbHidCtrl* ctrl, const HidHslColor& color, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetLightPaletteColor(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetLightColorType(UsbHidCtrl* ctrl, LightColorType type, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetLightColorType(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetLightFavoriteColor(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetLightFavoriteColorSave(UsbHidCtrl* ctrl, const HidHslColor& color, bool sync, HidCmdCallback callback, quint8 timeout);
    // The favourite is named by its colour, not by an index, so pass the colour exactly as the
    // favourite list returned it.
    static int hidCmdSendSetLightFavoriteColorDel(UsbHidCtrl* ctrl, const HidHslColor& color, bool sync, HidCmdCallback callback, quint8 timeout);
    // key comes first, func second; both are raw bytes and a swap compiles.
    static int hidCmdSendSetKeyShortFunc(UsbHidCtrl* ctrl, quint8 key, quint8 func, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetKeyShortFunc(UsbHidCtrl* ctrl, quint8 key, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdParseGetDevicePostureMode(const quint8* msg, quint16 len, DevicePostureMode& mode);
    // This class declares no sender for it, so the message does not come from a request made here.
    // The codec's posture helper accepts P0 from 0 to 5 and ignores the device bits.
    static int hidCmdParseSyncDevicePostureMode(const quint8* msg, quint16 len, DevicePostureMode& mode);
    static int hidCmdParseGetPrivacyTriggerTime(const quint8* msg, quint16 len, quint32& seconds);
    static int hidCmdParseSetPrivacyTriggerTime(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetLightRgbSwitch(const quint8* msg, quint16 len, quint8& led, quint8& result);
    // The codec's ledRgb takes green and blue as 0 when a short reply ends before them, so a 0
    // there can also mean a missing byte.
    static int hidCmdParseGetLightRgbSwitch(const quint8* msg, quint16 len, quint8& led, quint8& red, quint8& green, quint8& blue);
    static int hidCmdParseSetLightRgbColor(const quint8* msg, quint16 len, quint8& led, quint8& result);
    static int hidCmdParseGetLightRgbColor(const quint8* msg, quint16 len, quint8& led, quint8& red, quint8& green, quint8& blue);
    static int hidCmdParseSetLightRgbBrightness(const quint8* msg, quint16 len, quint8& led, quint8& result);
    // Check led against the one that was asked for: the synchronous wait compares the head, not
    // the LED number in the payload.
    static int hidCmdParseGetLightRgbBrightness(const quint8* msg, quint16 len, quint8& led, quint8& brightness);
    static int hidCmdParseSetLightMode(const quint8* msg, quint16 len, quint8& led, quint8& result);
    static int hidCmdParseGetLightMode(const quint8* msg, quint16 len, quint8& led, RepairLightMode& mode);
    static int hidCmdParseGetLightAdjustAllowSta(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseSetLightLimitBrightness(const quint8* msg, quint16 len, quint8& led, quint8& result);
    static int hidCmdParseGetLightLimitBrightness(const quint8* msg, quint16 len, quint8& led, quint8& limit);
    static int hidCmdParseSetLightPaletteColor(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetLightPaletteColor(const quint8* msg, quint16 len, HidHslColor& color);
    static int hidCmdParseSetLightColorType(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetLightColorType(const quint8* msg, quint16 len, LightColorType& type);
    // No count output as in the video parameter lists; take the number of colours from the list
    // itself.
    static int hidCmdParseGetLightFavoriteColor(const quint8* msg, quint16 len, QList<HidHslColor>& colors);
    static int hidCmdParseSetLightFavoriteColorSave(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetLightFavoriteColorDel(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetKeyShortFunc(const quint8* msg, quint16 len, quint8& key, quint8& result);
    static int hidCmdParseGetKeyShortFunc(const quint8* msg, quint16 len, quint8& key, quint8& func);

    // ---- video and image ----
    static int hidCmdSendGetFocusMode(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // The codec's sendModeSquare sends five bytes, mode, x, y, w, h, whatever the mode is. Fill
    // square even when no custom area is wanted, or stray values go to the device.
    static int hidCmdSendSetFocusMode(UsbHidCtrl* ctrl, FocusMode mode, const SquareInfo& square, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetMeterMode(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // Uses FocusMode for metering as well, so the type does not protect against calling the focus
    // command by mistake.
    static int hidCmdSendSetMeterMode(UsbHidCtrl* ctrl, FocusMode mode, const SquareInfo& square, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetOsdSta(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetOsdSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetReverseSta(UsbHidCtrl* ctrl, ReverseType type, bool sync, HidCmdCallback callback, quint8 timeout);
    // Sets the state for the given type instead of toggling it. HIDOldCmdHelper::getRollValByType,
    // in contrast, computes a toggled value from the current one.
    static int hidCmdSendSetReverseSta(UsbHidCtrl* ctrl, ReverseType type, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetWbLockSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetWbLockSta(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetEvLockSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // state and value travel together, so a call that only means to change the lock still has to
    // supply a value.
    static int hidCmdSendSetEvLockSta(UsbHidCtrl* ctrl, quint8 state, quint32 value, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetFocusLockSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetFocusLockSta(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetHdrSta(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetHdrSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetLowLightSta(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetLowLightSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetLut3dMode(UsbHidCtrl* ctrl, quint8 mode, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetLut3dMode(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetUvcSupportZoomParam(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // HDMI and UVC output have separate direction commands; setting one does not send the other.
    static int hidCmdSendSetHdmiVideoDir(UsbHidCtrl* ctrl, quint8 dir, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetHdmiVideoDir(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetHdmiConnectStatus(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetMultiSpectral(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetMultiSpectral(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // Has the same signature as hidCmdSendSetMultiSpectral but a head of its own. Parse the reply
    // with the parser of the same name, because the head check tells the two apart.
    static int hidCmdSendSetMultiSpectralFunc(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetMultiSpectralFunc(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetWbFineTune(UsbHidCtrl* ctrl, quint8 value, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetWbFineTune(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetVideoFilterIntensity(UsbHidCtrl* ctrl, quint8 intensity, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetVideoFilterIntensity(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetUvcVideoDir(UsbHidCtrl* ctrl, quint8 dir, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetUvcVideoDir(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetPowerLineMode(UsbHidCtrl* ctrl, quint8 mode, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetPowerLineMode(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetUvcSupportVideoParam(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // The parsers in this group share one signature, and each belongs to its own command. Choose
    // the parser by the request that was sent, as the return value -1 does not say which check
    // failed.
    static int hidCmdParseSetFocusMode(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetMeterMode(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetOsdSta(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetWbLockSta(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetEvLockSta(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetFocusLockSta(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetHdrSta(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetLowLightSta(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetLut3dMode(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetHdmiVideoDir(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetMultiSpectral(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetMultiSpectralFunc(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetWbFineTune(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetVideoFilterIntensity(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetUvcVideoDir(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseSetPowerLineMode(const quint8* msg, quint16 len, quint8& result);
    // The codec's modeSquare demands 13 bytes in any mode but writes square only when the mode
    // byte is 2. Otherwise square keeps its old content, so look at mode before using it.
    static int hidCmdParseGetFocusMode(const quint8* msg, quint16 len, FocusMode& mode, SquareInfo& square);
    static int hidCmdParseGetMeterMode(const quint8* msg, quint16 len, FocusMode& mode, SquareInfo& square);
    static int hidCmdParseGetOsdSta(const quint8* msg, quint16 len, quint8& state);
    // type comes from the reply and should be compared with the one requested, since the
    // synchronous wait looks at the head alone.
    static int hidCmdParseGetReverseSta(const quint8* msg, quint16 len, ReverseType& type, quint8& state);
    static int hidCmdParseSetReverseSta(const quint8* msg, quint16 len, ReverseType& type, quint8& result);
    static int hidCmdParseGetWbLockSta(const quint8* msg, quint16 len, quint8& state);
    // value is 32 bits wide and sits beside the lock state; take both from the same message so
    // that they belong together.
    static int hidCmdParseGetEvLockSta(const quint8* msg, quint16 len, quint8& state, quint32& value);
    static int hidCmdParseGetFocusLockSta(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseGetHdrSta(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseGetLowLightSta(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseGetLut3dMode(const quint8* msg, quint16 len, quint8& mode);
    // Use the list's own size as the bound when walking it, as count is a separate output.
    static int hidCmdParseGetUvcSupportZoomParam(const quint8* msg, quint16 len, quint8& count, QList<SupportZoomParam>& list);
    static int hidCmdParseGetHdmiVideoDir(const quint8* msg, quint16 len, quint8& dir);
    static int hidCmdParseGetHdmiConnectStatus(const quint8* msg, quint16 len, quint8& status);
    static int hidCmdParseGetMultiSpectral(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseGetMultiSpectralFunc(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseGetWbFineTune(const quint8* msg, quint16 len, quint8& value);
    static int hidCmdParseGetVideoFilterIntensity(const quint8* msg, quint16 len, quint8& intensity);
    static int hidCmdParseGetUvcVideoDir(const quint8* msg, quint16 len, quint8& dir);
    static int hidCmdParseGetPowerLineMode(const quint8* msg, quint16 len, quint8& mode);
    static int hidCmdParseGetUvcSupportVideoParam(const quint8* msg, quint16 len, quint8& count, QList<SupportVideoParam>& list);

    // ---- tracking and gesture ----
    static int hidCmdSendGetTargetTrack(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // The three floats have no stated role or range here, and all must be passed for every mode.
    static int hidCmdSendSetTargetTrack(UsbHidCtrl* ctrl, TargetTrackMode mode, float f1, float f2, float f3, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetObjectTrack(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // Five floats follow the object id: x, y, w, h, conf. They share one type, so check the order
    // at the call site. hidCmdParseGetObjectTrack returns them in the same order.
    static int hidCmdSendSetObjectTrack(UsbHidCtrl* ctrl, ObjectTrackMode mode, quint8 objectId, float x, float y, float w, float h, float conf, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetObjectTrackReport(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    // Switches the reporting of tracked objects, while hidCmdSendSetObjectTrack changes the
    // tracking itself; the names differ by one word and the replies need different parsers.
    static int hidCmdSendSetObjectTrackReport(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetGestureRecogSta(UsbHidCtrl* ctrl, GestureType gesture, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetGestureRecogSta(UsbHidCtrl* ctrl, GestureType gesture, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    // Same parameters as hidCmdSendSetGestureRecogSta, so picking the wrong one of the two
    // compiles without a message.
    static int hidCmdSendSetGestureRecogStaWithAvailability(UsbHidCtrl* ctrl, GestureType gesture, quint8 state, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdParseGetTargetTrack(const quint8* msg, quint16 len, TargetTrackMode& mode, float& f1, float& f2, float& f3);
    static int hidCmdParseSetTargetTrack(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetObjectTrack(const quint8* msg, quint16 len, ObjectTrackMode& mode, quint8& objectId, float& x, float& y, float& w, float& h, float& conf);
    static int hidCmdParseSetObjectTrack(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetObjectTrackReport(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseSetObjectTrackReport(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetGestureRecogSta(const quint8* msg, quint16 len, GestureType& gesture, quint8& state);
    // Overload chosen by the extra argument. Use it when the caller must tell a gesture that is
    // switched off from one that is not available; the shorter form returns the state alone.
    static int hidCmdParseGetGestureRecogSta(const quint8* msg, quint16 len, GestureType& gesture, quint8& state, quint8& available);
    // Returns the gesture with the result, so one handler can serve replies for several gestures.
    // The return value covers the message format only; result still has to be checked.
    static int hidCmdParseSetGestureRecogSta(const quint8* msg, quint16 len, GestureType& gesture, quint8& result);
};
