/*
 * Turns device-control calls into strings, so a test can compare what was sent with plain text.
 * installRecorders makes one log, gives it to the four recorders that take the places of the HID,
 * network, UAC and UVC-parameter services, and returns it. An override hands its tag and arguments
 * to the line builder and appends the result to that log, so calls that go to different services
 * keep their relative order. No device is reached and no reply follows. The list has no lock of
 * its own, so commands and reads of the log belong on one thread.
 */
#pragma once

// Services that record every command device control hands them, one text line each.

#include "DeviceControlManage.h"

#include <QStringList>

#include <memory>

// Owned jointly by the recorders and the test. Entries stand in call order, for instance "hid:hdr
// K 1" followed by "net:hdr K 1" when one request went out both ways.
struct CommandLog {
    QStringList calls;
    // Empties the log while returning it, so each check sees just the commands issued since the
    // previous take. A second take with no command in between returns an empty list.
    QStringList take()
    {
        QStringList out = calls;
        calls.clear();
        return out;
    }
};

namespace fake_detail {
// The overloads choose the text form from the argument's static type. Strings go in unquoted: an
// alias with a space looks like two fields, and an empty alias leaves the entry ending in a space.
inline QString arg(const QString& v)
{
    return v;
}
// Gives the digits 1 and 0 instead of words, so expected lines write switches like numbers.
inline QString arg(bool v)
{
    return v ? "1" : "0";
}
// QString::number keeps up to six significant digits and drops trailing zeros: 30.0f becomes "30",
// -5.5f stays "-5.5", and 0.1f reads "0.1" despite its inexact binary value.
inline QString arg(float v)
{
    return QString::number(v);
}
inline QString arg(int v)
{
    return QString::number(v);
}
// Printed as a number, not as a character: 65 gives "65" and not "A".
inline QString arg(quint8 v)
{
    return QString::number(v);
}
inline QString arg(quint32 v)
{
    return QString::number(v);
}
// Commas without spaces keep an area in one field of the space-separated line: {10, 20, 30, 40}
// becomes "10,20,30,40". Chaining arg is fine here because the inserted numbers contain no percent
// markers.
inline QString arg(const SquareInfo& s)
{
    return QStringLiteral("%1,%2,%3,%4").arg(s.x).arg(s.y).arg(s.w).arg(s.h);
}
// The constraint limits this to enums, so a type without an overload fails to compile instead of
// being recorded in some odd form. The numeric value is printed, which means that renumbering an
// enum changes the expected texts.
template <typename E>
requires std::is_enum_v<E> QString arg(E v)
{
    return QString::number(qint64(v));
}
// The comma fold runs left to right, so fields follow the argument order. The overloads for
// built-in types have to be declared above this template: at instantiation, lookup adds only
// functions from the argument's own namespaces, and bool, int or float have none.
template <typename... A> QString line(const char* name, const A&... a)
{
    QStringList parts{QString::fromLatin1(name)};
    (parts.append(arg(a)), ...);
    return parts.join(' ');
}
}  // namespace fake_detail

// Works only inside a class with a log_ member and needs at least one argument after the tag. It
// is undefined again after the last recorder, so files that include this header don't inherit it.
#define VN_REC(name, ...) log_->calls << fake_detail::line(name, __VA_ARGS__)

// The "hid:" prefix tells these entries from the network ones where both services offer a command,
// as with "hid:mode" and "net:mode".
class FakeControlHid final : public DeviceControlHid {
public:
    // The log must not be null, since the macro dereferences it without a check on each command.
    explicit FakeControlHid(std::shared_ptr<CommandLog> log) : log_(std::move(log)) {}
    void sendSetDeviceMode(const QString& k, DeviceMode m) override { VN_REC("hid:mode", k, m); }
    void sendSetImageHdrSwitch(const QString& k, bool on) override { VN_REC("hid:hdr", k, on); }
    void sendSetLowLightSwitch(const QString& k, bool on) override { VN_REC("hid:lowLight", k, on); }
    void sendSetGimbalMode(const QString& k, GimbalMode m) override { VN_REC("hid:gimbal", k, m); }
    void sendSetGimbalFollowSpeed(const QString& k, GimbalFollowSpeed s) override { VN_REC("hid:follow", k, s); }
    void sendSetMotorEnable(const QString& k, bool e, quint8 t) override { VN_REC("hid:motorEnable", k, e, t); }
    // Eight fields follow the tag, in signature order: key, mode, id, the four area values and c.
    // Id and area are separate fields here, unlike the comma-joined area of the focus entries.
    void sendSetObjectTrack(const QString& k, ObjectTrackMode m, quint8 id, float x, float y, float w, float h,
                            float c) override
    {
        VN_REC("hid:track", k, m, id, x, y, w, h, c);
    }
    void sendSetObjectTrackReport(const QString& k, bool e) override { VN_REC("hid:trackReport", k, e); }
    // Only the request is noted, as with the other get commands. A test that depends on the answer
    // has to supply it itself.
    void sendGetObjectTrack(const QString& k) override { VN_REC("hid:getTrack", k); }
    void sendGetObjectTrackReport(const QString& k) override { VN_REC("hid:getTrackReport", k); }
    void sendSetPowerLineMode(const QString& k, bool a) override { VN_REC("hid:powerLine", k, a); }
    void sendSetPrivacyTriggerTime(const QString& k, TimeType t) override { VN_REC("hid:privacy", k, t); }
    void sendSetAutoShutdownTime(const QString& k, TimeType t) override { VN_REC("hid:shutdown", k, t); }
    void sendSetGestureRecogSta(const QString& k, GestureType g, bool on) override { VN_REC("hid:gesture", k, g, on); }
    void sendSetReverseSta(const QString& k, ReverseType t, quint8 v) override { VN_REC("hid:reverse", k, t, v); }
    void sendSetMusicMode(const QString& k, MusicMode m) override { VN_REC("hid:music", k, m); }
    void sendSetDeviceDenoiseSta(const QString& k, bool on) override { VN_REC("hid:denoise", k, on); }
    void sendSetMicSwitch(const QString& k, DeviceMicType t) override { VN_REC("hid:micSwitch", k, t); }
    void sendSetMicIsAgc(const QString& k, bool on) override { VN_REC("hid:agc", k, on); }
    void sendSetIsPowerOnWhenUsbConnect(const QString& k, bool on) override { VN_REC("hid:usbPowerOn", k, on); }
    void sendSetLedLight(const QString& k, LedIndicatorType t, quint8 v) override { VN_REC("hid:led", k, t, v); }
    void sendSetSingleClickOfPower(const QString& k, SingleClickKeyType t, SingleClickFunType f) override
    {
        VN_REC("hid:click", k, t, f);
    }
    void sendGetDeviceAlias(const QString& k) override { VN_REC("hid:getAlias", k); }
    void sendSetDeviceAlias(const QString& k, const QString& a) override { VN_REC("hid:alias", k, a); }
    void sendUnionRemoteDevice(const QString& k) override { VN_REC("hid:union", k); }
    void sendSetMultiSpectral(const QString& k, quint8 e) override { VN_REC("hid:multiSpectral", k, e); }
    // The floats keep the parameter order, so 10, 0 and -5.5 for key K give "hid:run K 10 0 -5.5".
    void sendSetMotorRunning(const QString& k, float y, float p, float r) override { VN_REC("hid:run", k, y, p, r); }
    void sendSetMotorRelativePos(const QString& k, MotorType m, float d) override { VN_REC("hid:rel", k, m, d); }
    void sendSetMotorPos(const QString& k, MotorType m, float p) override { VN_REC("hid:pos", k, m, p); }
    // Two strings come first here, k and then p, so swapped arguments would compile and show up
    // only in the order of the fields.
    void sendGetMotorPos(const QString& k, const QString& p, MotorType m) override { VN_REC("hid:getPos", k, p, m); }
    void sendSetMotorPowerOnDefaultPosMode(const QString& k, DefaultPosMode m) override
    {
        VN_REC("hid:powerOnPos", k, m);
    }
    void sendSetFocusMode(const QString& k, FocusMode m, const SquareInfo& s) override { VN_REC("hid:focus", k, m, s); }
    void sendSetMeterMode(const QString& k, FocusMode m, const SquareInfo& s) override { VN_REC("hid:meter", k, m, s); }
    void sendSetSdcardFormat(const QString& k) override { VN_REC("hid:sdFormat", k); }
    void sendGetSdcardInfo(const QString& k) override { VN_REC("hid:getSd", k); }
    void sendGetSdcardRecordSupportVideoParam(const QString& k) override { VN_REC("hid:getSdSupport", k); }
    // Eight ints of the same type follow the key. Recording them in signature order is what lets a
    // test notice two that were exchanged.
    void sendSetSdcardRecordParam(const QString& k, int vf, int vb, int w, int h, int fps, int af, int ab,
                                  int ac) override
    {
        VN_REC("hid:sdParam", k, vf, vb, w, h, fps, af, ab, ac);
    }
    void sendSetSdRecordSegmentDuration(const QString& k, TimeType d) override { VN_REC("hid:sdSegment", k, d); }
    // One tag covers the record states, with the state as its number. The network service has
    // separate start and stop commands and therefore two tags.
    void sendSetSdcardRecordStatus(const QString& k, RecordSta s) override { VN_REC("hid:sdRecord", k, s); }
    void sendResetFactory(const QString& k) override { VN_REC("hid:resetFactory", k); }
    void sendGetImageHdrSwitch(const QString& k) override { VN_REC("hid:getHdr", k); }
    void sendResetGimbal(const QString& k) override { VN_REC("hid:resetGimbal", k); }

private:
    std::shared_ptr<CommandLog> log_;
};

// Its command set overlaps with the HID one but is not the same, so an expected line can't be
// carried over just by changing the prefix.
class FakeControlNet final : public DeviceControlNet {
public:
    explicit FakeControlNet(std::shared_ptr<CommandLog> log) : log_(std::move(log)) {}
    void sendSetDeviceMode(const QString& k, DeviceMode m) override { VN_REC("net:mode", k, m); }
    void sendSetImageHdrSwitch(const QString& k, bool on) override { VN_REC("net:hdr", k, on); }
    void sendSetPrivacyTriggerTime(const QString& k, TimeType t) override { VN_REC("net:privacy", k, t); }
    void sendSetAutoShutdownTime(const QString& k, TimeType t) override { VN_REC("net:shutdown", k, t); }
    void sendSetGestureRecogSta(const QString& k, GestureType g, bool on) override { VN_REC("net:gesture", k, g, on); }
    // Takes the same parameter types as "hid:reverse" but has its own tag.
    void sendSetImageFlipSwitch(const QString& k, ReverseType t, quint8 v) override { VN_REC("net:flip", k, t, v); }
    void sendSetAudioMode(const QString& k, MusicMode m) override { VN_REC("net:audio", k, m); }
    void sendSetMicSwitch(const QString& k, DeviceMicType t) override { VN_REC("net:micSwitch", k, t); }
    // The level is an int here and a float in "uac:db", so only the UAC entry can show a fraction.
    // That entry also has an index between key and level.
    void sendSetMicDecibelsLevel(const QString& k, int db) override { VN_REC("net:db", k, db); }
    void sendSetMicIsAgc(const QString& k, bool on) override { VN_REC("net:agc", k, on); }
    void sendSetMicIsMute(const QString& k, bool m) override { VN_REC("net:mute", k, m); }
    void sendSetIsPowerOnWhenUsbConnect(const QString& k, bool on) override { VN_REC("net:usbPowerOn", k, on); }
    void sendSetLedLight(const QString& k, LedIndicatorType t, quint8 v) override { VN_REC("net:led", k, t, v); }
    void sendSetSingleClickOfPower(const QString& k, SingleClickKeyType t, SingleClickFunType f) override
    {
        VN_REC("net:click", k, t, f);
    }
    void sendGetDeviceAlias(const QString& k) override { VN_REC("net:getAlias", k); }
    void sendSetDeviceAlias(const QString& k, const QString& a) override { VN_REC("net:alias", k, a); }
    // Shares the "run" tag with the HID command although the method names differ, so for equal
    // arguments the two lines differ only in their prefix.
    void sendSetMoveMotorWithOneKey(const QString& k, float y, float p, float r) override
    {
        VN_REC("net:run", k, y, p, r);
    }
    void sendSetMotorRelativePosition(const QString& k, MotorType m, float d) override { VN_REC("net:rel", k, m, d); }
    void sendSetMotorPosition(const QString& k, MotorType m, float p) override { VN_REC("net:pos", k, m, p); }
    void sendGetMotorPos(const QString& k, const QString& p, MotorType m) override { VN_REC("net:getPos", k, p, m); }
    void sendSetMotorPowerOnDefaultPosMode(const QString& k, DefaultPosMode m) override
    {
        VN_REC("net:powerOnPos", k, m);
    }
    void sendSetMeterMode(const QString& k, FocusMode m, const SquareInfo& s) override { VN_REC("net:meter", k, m, s); }
    void sendSetSdcardFormat(const QString& k) override { VN_REC("net:sdFormat", k); }
    void sendGetSdcardInfo(const QString& k) override { VN_REC("net:getSd", k); }
    void sendGetSdcardRecordSupportVideoParam(const QString& k) override { VN_REC("net:getSdSupport", k); }
    void sendSetSdcardRecordParam(const QString& k, int vf, int vb, int w, int h, int fps, int af, int ab,
                                  int ac) override
    {
        VN_REC("net:sdParam", k, vf, vb, w, h, fps, af, ab, ac);
    }
    void sendSetSdRecordSegmentDuration(const QString& k, TimeType d) override { VN_REC("net:sdSegment", k, d); }
    void sendSetSdcardRecordStart(const QString& k) override { VN_REC("net:sdStart", k); }
    void sendSetSdcardRecordStop(const QString& k) override { VN_REC("net:sdStop", k); }
    void sendResetUvc(const QString& k) override { VN_REC("net:resetUvc", k); }
    void sendResetFactory(const QString& k) override { VN_REC("net:resetFactory", k); }

private:
    std::shared_ptr<CommandLog> log_;
};

// The extra quint32 is recorded right after the key, so "uac:mute K 2 1" means index 2 and mute
// on.
class FakeControlUac final : public DeviceControlUac {
public:
    explicit FakeControlUac(std::shared_ptr<CommandLog> log) : log_(std::move(log)) {}
    void sendSetMicDecibelsLevel(const QString& k, quint32 i, float db) override { VN_REC("uac:db", k, i, db); }
    void sendSetMicVolume(const QString& k, quint32 i, float v) override { VN_REC("uac:volume", k, i, v); }
    void sendSetMicIsMute(const QString& k, quint32 i, bool m) override { VN_REC("uac:mute", k, i, m); }

private:
    std::shared_ptr<CommandLog> log_;
};

// Notes requests to load or reset parameters without loading any.
class FakeControlUvcParams final : public DeviceControlUvcParams {
public:
    explicit FakeControlUvcParams(std::shared_ptr<CommandLog> log) : log_(std::move(log)) {}
    void loadSingleUvcParamByUsbDevice(const QString& k, quint32 i, FilterParamKey p) override
    {
        VN_REC("uvc:single", k, i, p);
    }
    // The index comes last here, after the connection type, whereas "uvc:single" has it directly
    // after the key.
    void loadUvcParamsByUsbAsyncCtrl(const QString& k, ConnectedType t, quint32 i) override
    {
        VN_REC("uvc:all", k, t, i);
    }
    void resetUvc(const QString& k) override { VN_REC("uvc:reset", k); }
    // Has a tag of its own, so a test can see whether a commit came and whether it came after
    // "uvc:reset".
    void commitSonixReset(const QString& k) override { VN_REC("uvc:commitReset", k); }

private:
    std::shared_ptr<CommandLog> log_;
};

#undef VN_REC

// Installs all four recorders into control.
inline std::shared_ptr<CommandLog> installRecorders(DeviceControlManage& control)
{
    // A second call makes a fresh log and installs new recorders; a pointer kept from the first
    // call doesn't receive the later commands.
    auto log = std::make_shared<CommandLog>();
    control.installHid(std::make_shared<FakeControlHid>(log));
    control.installNet(std::make_shared<FakeControlNet>(log));
    control.installUac(std::make_shared<FakeControlUac>(log));
    control.installUvcParams(std::make_shared<FakeControlUvcParams>(log));
    return log;
}
