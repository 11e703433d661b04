// Motors, gimbal and posture: the sends and the replies of the motor controller
// (sub-device 3) and of the posture the device reports.

#include "HidConfigGimbal.h"

#include "DeviceCapabilityConfig.h"
#include "DeviceControlManage.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "HidConfigRollAxis.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"

#include <QDebug>

using namespace hidconfig;
using H = VnHidCmdHelper;

// Sends motor requests and turns the replies of the gimbal, the motors and the posture report into
// stored state. Most sends return at once, and their replies come back to dispatchReply, which
// picks a case by the head's value. Several set replies lead to a matching get, so that what is
// stored is what the device reports and not what was requested. Follow-up work for the roll axis
// goes to rollAxis_. sendGetMotorPos is different: it waits for the answer on a worker thread and
// posts it back to the manager. presetModesReset_ holds the devices whose preset modes were
// already reset, until onDeviceRemoved.
void HidConfigGimbal::sendSetMotorPos(const QString& deviceKey, const MotorType& type, float toPos)
{
    sendOn(
        context_.hid(), deviceKey, nullptr,
        [&] {
            qInfo().noquote() << "[HidConfigManage] sendSetMotorPos. type:" << int(type) << "| toPos:" << toPos
                              << "| deviceKey:" << deviceKey;
        },
        &H::hidCmdSendSetMotorPos, type, toPos);
}

void HidConfigGimbal::sendGetMotorPos(const QString& deviceKey, const QString& extraParam, const MotorType& type)
{
    // The lookup happens on the calling thread. The task captures the shared pointer, so the
    // controller lives until the query has ended even if the device is dropped meanwhile.
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    qInfo().noquote() << "[HidConfigManage] sendGetMotorPos. type:" << int(type) << "| deviceKey:" << deviceKey;
    // A camera that does not answer holds the worker for the time-out, not this thread.
    if (!motorQueries_) {
        // The pool is created at the first query. Its single thread runs the queries one after
        // another in the order they were asked, so two of them never wait on a controller at once.
        motorQueries_ = std::make_unique<QThreadPool>();
        motorQueries_->setMaxThreadCount(1);
        // A negative expiry keeps the thread alive between queries instead of ending it after an
        // idle time.
        motorQueries_->setExpiryTimeout(-1);
    }
    HidConfigManage* hid = &context_.hid();
    // The task runs after this method has returned, so everything it needs is captured by value; a
    // reference to a parameter would dangle.
    motorQueries_->start([hid, ctrl, deviceKey, extraParam, type] {
        // The sync flag is true here, unlike in the other sends of this file: the call holds the
        // worker until the reply or the time-out.
        H::hidCmdSendGetMotorPos(
            ctrl.get(), type, true,
            [hid, deviceKey, extraParam](RetType ret, const quint8* data, quint16 length) {
                // The bytes are copied because the posted call runs later on the manager's thread,
                // when the data pointer may no longer be valid. Null data becomes a null array,
                // while a reply of length 0 becomes an empty array that is not null.
                const QByteArray reply = data ? QByteArray(reinterpret_cast<const char*>(data), length) : QByteArray();
                // Posted while the front is alive (its destructor waits for the worker).
                QMetaObject::invokeMethod(
                    hid,
                    [hid, deviceKey, extraParam, ret, reply] {
                        // A null array is turned back into a null pointer, so the handler can
                        // still tell a missing reply from an empty one. The size came from a
                        // quint16, so the cast loses nothing.
                        hid->handleHidResponse(deviceKey, extraParam, ret,
                                               reply.isNull() ? nullptr
                                                              : reinterpret_cast<const quint8*>(reply.constData()),
                                               quint16(reply.size()));
                    },
                    Qt::QueuedConnection);
            },
            HidConfigManage::kMotorPosQueryTimeout);
    });
}

void HidConfigGimbal::sendSetMotorSpeed(const QString& deviceKey, const MotorType& type, float speed)
{
    sendOn(context_.hid(), deviceKey, nullptr, noLine, &H::hidCmdSendSetMotorSpeed, type, speed);
}

void HidConfigGimbal::sendSetMotorRelativePos(const QString& deviceKey, const MotorType& type, float step)
{
    // The value logged as toPos is the step, not a target position. The log lambda may capture by
    // reference because sendOn calls it before it returns.
    sendOn(
        context_.hid(), deviceKey, nullptr,
        [&] {
            qInfo().noquote() << "HidConfigManage sendSetMotorRelativePos.type:" << int(type) << "| toPos:" << step;
        },
        &H::hidCmdSendSetMotorRelativePos, type, step);
}

void HidConfigGimbal::sendSetMotorRunning(const QString& deviceKey, float yaw, float pitch, float roll)
{
    sendOn(
        context_.hid(), deviceKey, nullptr,
        [&] {
            qInfo().noquote() << "VnHidCmdHelper::hidCmdSendSetMotorRunning.yawPos:" << yaw << "| pitchPos:" << pitch
                              << "| rollPos:" << roll;
        },
        &H::hidCmdSendSetMotorRunning, yaw, pitch, roll);
}

void HidConfigGimbal::sendSetMotorDefaultPos(const QString& deviceKey)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetMotorDefaultPos,deviceKey:" << deviceKey;
    H::hidCmdSendSetMotorDefaultPos(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
    // The read-back follows the set at once, because dispatchReply has no case for this command's
    // reply that could ask for it.
    context_.hid().sendGetMotorPowerOnDefaultPosMode(deviceKey);
}

void HidConfigGimbal::sendSetMotorPresetPos(const QString& deviceKey, quint8 preset)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    H::hidCmdSendSetMotorPresetPos(ctrl.get(), preset, false, context_.hid().getCallback(deviceKey, QString()),
                                   kSendTimeout);
    // As with the default position, the mode is asked for here and not when the reply to the set
    // arrives.
    context_.hid().sendGetMotorPowerOnDefaultPosMode(deviceKey);
}

void HidConfigGimbal::sendSetMotorPresetPosMode(const QString& deviceKey, const DefaultPosMode& mode, quint8 order)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    // The helper takes the slot number before the mode, the reverse of this method's parameters.
    H::hidCmdSendSetMotorPresetPosMode(ctrl.get(), order, mode, false, context_.hid().getCallback(deviceKey, QString()),
                                       kSendTimeout);
    // The answer to this read-back reaches the preset mode case of dispatchReply, which may call
    // this method again; presetModesReset_ keeps that from going round in a loop.
    sendGetMotorPresetPosMode(deviceKey, Order(order));
}

void HidConfigGimbal::sendGetMotorPresetPosMode(const QString& deviceKey, const Order& order)
{
    sendOn(context_.hid(), deviceKey, nullptr, noLine, &H::hidCmdSendGetMotorPresetPosMode, quint8(order));
}

void HidConfigGimbal::sendSetMotorPowerOnDefaultPosMode(const QString& deviceKey, const DefaultPosMode& mode)
{
    sendOn(
        context_.hid(), deviceKey, nullptr,
        [&] {
            qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetMotorPowerOnDefaultPosMode,DefaultPosMode:"
                              << int(mode);
        },
        &H::hidCmdSendSetMotorPowerOnDefaultPosMode, mode);
}

void HidConfigGimbal::sendSetMotorEnable(const QString& deviceKey, bool enable, quint8 motorType)
{
    sendOn(
        context_.hid(), deviceKey, nullptr,
        [&] {
            qInfo().noquote() << "[HidConfigManage] sendSetMotorEnable. deviceKey:" << deviceKey
                              << "| motorType:" << motorType << "| enable:" << boolText(enable);
        },
        &H::hidCmdSendSetMotorEnable, motorType, enable);
}

bool HidConfigGimbal::hasRollAxis(const QString& deviceKey)
{
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    // An unknown key gives false, so the roll axis is not reread for a device that has left the
    // registry.
    return device && DeviceCapabilityConfig::Instance()->hasCapability(device->deviceType(), CAP_ROLL_AXIS);
}

void HidConfigGimbal::handleSoftLimitReply(const QString& deviceKey, const MotorType& type, quint8 overLimit)
{
    // One motor within its limit does not prove that the others are, so type 0 is asked before the
    // state is cleared. For example, type 2 with 0 leads to a query for type 0, and a reply of 0
    // to that clears the state. A reply for type 0 never asks again, which ends the chain.
    if (overLimit == 0 && quint8(type) != 0) {
        context_.hid().sendGetMotorSoftLimit(deviceKey, MotorType(0));
        return;
    }
    const bool reached = overLimit != 0;
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    // A missing device or control configuration counts as not reached, so a first reply of "within
    // the limit" writes nothing.
    const bool stored = device && device->deviceCtrlConfig() && device->deviceCtrlConfig()->isGimbalLimitReached;
    if (stored != reached)
        context_.control()->setGimbalLimitReachedConfig(deviceKey, reached);
    // The poll is told of every result that gets this far, even when the stored state did not
    // change.
    rollAxis_.updateGimbalLimitPoll(deviceKey, reached);
}

bool HidConfigGimbal::dispatchReply(const QString& deviceKey, const QString& extraParam, quint32 value,
                                    const QByteArray& bytes, quint16 length)
{
    // The pointer refers to the storage of bytes, so it must not be kept beyond this call.
    const quint8* b = dataOf(bytes);
    // A set reply carrying its result code: parsed from `init`, logged, true unless the parse failed.
    auto setReply = [&](const char* text, int (*parse)(const quint8*, quint16, quint8&), quint8 init) {
        // init is the code that gets logged if the parser leaves the variable alone.
        quint8 code = init;
        const int ret = parse(b, length, code);
        qInfo().noquote() << text << code << "| ret:" << ret;
        return ret != -1;
    };
    // dispatchValue is constexpr, so heads can serve as case labels, and two heads with the same
    // value would not compile.
    switch (value) {
    case dispatchValue(H::CMD_SET_MOTOR_POS): {
        MotorType type{};
        quint8 code = 0;
        const int ret = H::hidCmdParseSetMotorPos(b, length, type, code);
        if (ret == -1) {
            qWarning().noquote() << "[HidConfigManage] CMD_SET_MOTOR_POS_VAL parse failed. deviceKey:" << deviceKey
                                 << "| length:" << length << "| ret:" << ret;
            // True says that the head was recognised, not that the reply was good, so a reply that
            // fails to parse still counts as handled.
            return true;
        }
        qInfo().noquote() << "[HidConfigManage] CMD_SET_MOTOR_POS_VAL reply. deviceKey:" << deviceKey
                          << "| motorType:" << int(type) << "| code:" << code << "| ret:" << ret;
        // Only an accepted roll move (code 0x20) needs the axis read again. ArrivalOnly is used
        // here, while the gimbal mode and reset replies use Immediate.
        if (type == MotorType::Roll && code == kCodeOk)
            rollAxis_.rereadRollAxis(deviceKey, HidConfigRollAxis::RollAxisReadbackMode::ArrivalOnly);
        return true;
    }
    case dispatchValue(H::CMD_GET_MOTOR_POS): {
        MotorType type{};
        float target = 0.f, current = 0.f;
        const int ret = H::hidCmdParseGetMotorPos(b, length, type, target, current);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_MOTOR_POS_VAL isSucced.motorType:" << int(type)
                          << "| toPos:" << target << "| curPos:" << current << "| ret:" << ret;
        if (ret == -1)
            return true;
        // A non-empty extraParam names the preset position the reading was asked for, and the
        // current value goes to that preset. Without one, only a roll reading is used; other
        // motors are just logged.
        if (!extraParam.isEmpty()) {
            context_.updateMotorPosOfPresetPos(deviceKey, extraParam, type, current);
        } else if (type == MotorType::Roll) {
            rollAxis_.handleRollReading(deviceKey, target, current);
        }
        return true;
    }
    case dispatchValue(H::CMD_SET_MOTOR_ENABLE): {
        // The code starts at 0x40, which differs from kCodeOk, so the test below cannot pass
        // unless the parser sets the code.
        quint8 type = 0, code = 0x40;
        const int ret = H::hidCmdParseSetMotorEnable(b, length, type, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_MOTOR_ENABLE_VAL isSucced.code:" << code << "| motorType:" << type
                          << "| ret:" << ret;
        if (ret == -1)
            return true;
        // Asked for even when the code is not kCodeOk, so a refused set also ends with the
        // device's real state stored. The query uses type 0 whichever motor was set.
        context_.hid().sendGetMotorEnable(deviceKey, 0);
        if (code == kCodeOk && hasRollAxis(deviceKey)) {
            qInfo().noquote() << "[HidConfigManage] Reread roll axis after motor enabled. deviceKey:" << deviceKey;
            rollAxis_.startRollAxisReadback(deviceKey, false);
        }
        return true;
    }
    case dispatchValue(H::CMD_GET_MOTOR_ENABLE): {
        quint8 type = 0;
        bool enable = true;
        const int ret = H::hidCmdParseGetMotorEnable(b, length, type, enable);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_MOTOR_ENABLE_VAL success.motorType:" << type
                          << "| enable:" << enable << "| ret:" << ret;
        if (ret != -1)
            context_.control()->setGimbalProtectConfig(deviceKey, !enable);
        return true;
    }
    case dispatchValue(H::CMD_SET_MOTOR_POWER_ON_DEFAULT_POS_MODE):
        // The get is sent once the reply parses, whatever code it carries; a failed parse asks for
        // nothing.
        if (setReply("VnHidCmdHelper::CMD_SET_MOTOR_POWER_ON_DEFAULT_POS_MODE_VAL isSucced.code:",
                     &H::hidCmdParseSetMotorPowerOnDefaultPosMode, 0))
            context_.hid().sendGetMotorPowerOnDefaultPosMode(deviceKey);
        return true;
    case dispatchValue(H::CMD_GET_MOTOR_POWER_ON_DEFAULT_POS_MODE): {
        DefaultPosMode mode{};
        float yaw = 0.f, pitch = 0.f, roll = 0.f;
        const int ret = H::hidCmdParseGetMotorPowerOnDefaultPosMode(b, length, mode, yaw, pitch, roll);
        qInfo().noquote() << QStringLiteral("VnHidCmdHelper::CMD_GET_MOTOR_POWER_ON_DEFAULT_POS_MODE_VAL ret\uFF1A")
                          << ret << "| deviceKey:" << deviceKey << "| defaultPosMode:" << int(mode)
                          << "| yawPos:" << yaw << "| pitchPos:" << pitch << "| rollPos:" << roll;
        if (ret == -1)
            return true;
        context_.control()->setPowerOnDefaultPosModeConfig(deviceKey, mode);
        // Only the roll angle is passed on; yaw and pitch appear in the log line alone.
        rollAxis_.handlePowerOnRollPosition(deviceKey, mode, roll);
        return true;
    }
    case dispatchValue(H::CMD_SET_MOTOR_PRESET_POS_MODE): {
        quint8 code = 0;
        // The result is not used, as sendSetMotorPresetPosMode has already sent the read-back.
        H::hidCmdParseSetMotorPresetPosMode(b, length, code);
        return true;
    }
    case dispatchValue(H::CMD_GET_MOTOR_PRESET_POS_MODE): {
        quint8 order = 0;
        DefaultPosMode mode{};
        float yaw = 0.f, pitch = 0.f, roll = 0.f;
        if (H::hidCmdParseGetMotorPresetPosMode(b, length, order, mode, yaw, pitch, roll) == -1)
            return true;
        // Sent for each reply that parses, including the read-backs of the reset below. It carries
        // the mode but not the slot number.
        context_.tell(&HidConfigManage::sigDefaultPosModeChanged, deviceKey, mode);
        // The preset slots' modes go back to "none" once per connection; the read-backs
        // of that reset arrive here again and stop at the guard.
        if (!presetModesReset_.contains(deviceKey)) {
            // The key goes in before the loop, so a reply handled while the sets are going out
            // already finds the guard closed.
            presetModesReset_.insert(deviceKey);
            // Each slot causes a set and its read-back, so the reset sends six requests when the
            // controller is present.
            for (quint8 slot : {1, 2, 3})
                sendSetMotorPresetPosMode(deviceKey, DefaultPosMode::None, slot);
        }
        return true;
    }
    case dispatchValue(H::CMD_SET_GIMBAL_MODE): {
        quint8 code = 0x40;
        const int ret = H::hidCmdParseSetGimbalMode(b, length, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_GIMBAL_MODE_VAL isSucced.code:" << code << "| ret:" << ret;
        if (ret == -1)
            return true;
        // As with the motor enable reply, the mode is read back whatever the code says, while the
        // roll axis needs kCodeOk.
        context_.hid().sendGetGimbalMode(deviceKey);
        if (code == kCodeOk && hasRollAxis(deviceKey)) {
            qInfo().noquote() << "[HidConfigManage] Reread roll axis after gimbal mode changed. deviceKey:"
                              << deviceKey;
            rollAxis_.rereadRollAxis(deviceKey, HidConfigRollAxis::RollAxisReadbackMode::Immediate);
        }
        return true;
    }
    case dispatchValue(H::CMD_GET_GIMBAL_MODE): {
        GimbalMode mode = GimbalMode::Free;
        const int ret = H::hidCmdParseGetGimbalMode(b, length, mode);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_GIMBAL_MODE_VAL success.mode:" << int(mode) << "| ret:" << ret;
        if (ret != -1)
            context_.control()->setGimbalModeConfig(deviceKey, mode);
        return true;
    }
    case dispatchValue(H::CMD_SET_GIMBAL_FOLLOW_SPEED):
        if (setReply("VnHidCmdHelper::CMD_SET_GIMBAL_FOLLOW_SPEED_VAL isSucced.code:",
                     &H::hidCmdParseSetGimbalFollowSpeed, 0x40))
            context_.hid().sendGetGimbalFollowSpeed(deviceKey);
        return true;
    case dispatchValue(H::CMD_GET_GIMBAL_FOLLOW_SPEED): {
        GimbalFollowSpeed speed = GimbalFollowSpeed::Middle;
        const int ret = H::hidCmdParseGetGimbalFollowSpeed(b, length, speed);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_GIMBAL_FOLLOW_SPEED_VAL success.speed:" << int(speed)
                          << "| ret:" << ret;
        if (ret != -1)
            context_.control()->setGimbalFollowSpeedConfig(deviceKey, speed);
        return true;
    }
    case dispatchValue(H::CMD_GET_MOTOR_SOFT_LIMIT): {
        MotorType type{};
        quint8 overLimit = 0;
        const int ret = H::hidCmdParseGetMotorSoftLimit(b, length, type, overLimit);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_MOTOR_SOFT_LIMIT_VAL success.motorType:" << int(type)
                          << "| isOverLimit:" << overLimit << "| ret:" << ret;
        // Stricter than the other cases, which reject only -1: here any result other than 0 is
        // logged and then dropped.
        if (ret == 0)
            handleSoftLimitReply(deviceKey, type, overLimit);
        return true;
    }
    case dispatchValue(H::CMD_RESET_GIMBAL): {
        quint8 code = 0x40;
        const int ret = H::hidCmdParseResetGimbal(b, length, code);
        qInfo().noquote() << "[HidConfigManage] Reset gimbal reply. deviceKey:" << deviceKey << "| ret:" << ret
                          << "| code:" << code;
        // A reset can move the roll motor, so the axis is read again, provided that the reply
        // parsed, the reset was accepted and the device has a roll axis.
        if (ret != -1 && code == kCodeOk && hasRollAxis(deviceKey))
            rollAxis_.rereadRollAxis(deviceKey, HidConfigRollAxis::RollAxisReadbackMode::Immediate);
        return true;
    }
    case dispatchValue(H::CMD_GET_DEVICE_POSTURE_MODE):
    case dispatchValue(H::CMD_SYNC_DEVICE_POSTURE_MODE): {
        // The two heads differ just in their parser and log text; the answer to a get and the
        // device's own report end in the same stored mode.
        const bool sync = value == dispatchValue(H::CMD_SYNC_DEVICE_POSTURE_MODE);
        DevicePostureMode mode{};
        const int ret = sync ? H::hidCmdParseSyncDevicePostureMode(b, length, mode)
                             : H::hidCmdParseGetDevicePostureMode(b, length, mode);
        qInfo().noquote() << (sync ? "VnHidCmdHelper::CMD_SYNC_DEVICE_POSTURE_MODE_VAL success.mode:"
                                   : "VnHidCmdHelper::CMD_GET_DEVICE_POSTURE_MODE_VAL success.mode:")
                          << int(mode) << "| ret:" << ret;
        if (ret != -1)
            context_.control()->setDevicePostureModeConfig(deviceKey, mode);
        return true;
    }
    default: break;
    }
    // The other replies of the motor group have no case of their own.
    const quint32 motorGroup = dispatchValue(H::CMD_SET_MOTOR_POS) & 0xFFFFFF00u;
    // The mask drops the low byte, so 0x12345678 and 0x12345601 both count as group 0x12345600. A
    // reply of the motor group without a case is thus reported as known, and anything else returns
    // false.
    return (value & 0xFFFFFF00u) == motorGroup;
}

void HidConfigGimbal::onDeviceRemoved(const QString& deviceKey)
{
    // Forgetting the key makes the first preset mode reply after the next connection reset the
    // three slots again.
    presetModesReset_.remove(deviceKey);
}
