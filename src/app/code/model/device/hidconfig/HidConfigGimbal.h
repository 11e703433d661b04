#pragma once

#include "HidConfigContext.h"
#include "HidDeviceParams.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <memory>

class HidConfigRollAxis;

// Motors, gimbal and posture of the USB cameras: the sends and the replies of the motor
// controller and of the posture the device reports. The motor-position query waits for
// its reply on the motor-query worker (one thread, one query at a time in the order
// sent); the reply is handed to the front's thread. Every other member runs on the GUI
// thread.
class HidConfigGimbal : private HidConfigConcern {
public:
    HidConfigGimbal(const HidConfigContext& context, HidConfigRollAxis& rollAxis)
        : HidConfigConcern(context), rollAxis_(rollAxis)
    {}

    void sendSetMotorPos(const QString& deviceKey, const MotorType& type, float toPos);
    void sendGetMotorPos(const QString& deviceKey, const QString& extraParam, const MotorType& type);
    void sendSetMotorSpeed(const QString& deviceKey, const MotorType& type, float speed);
    void sendSetMotorRelativePos(const QString& deviceKey, const MotorType& type, float step);
    void sendSetMotorRunning(const QString& deviceKey, float yaw, float pitch, float roll);
    void sendSetMotorDefaultPos(const QString& deviceKey);
    void sendSetMotorPresetPos(const QString& deviceKey, quint8 preset);
    void sendSetMotorPresetPosMode(const QString& deviceKey, const DefaultPosMode& mode, quint8 order);
    void sendGetMotorPresetPosMode(const QString& deviceKey, const Order& order);
    void sendSetMotorPowerOnDefaultPosMode(const QString& deviceKey, const DefaultPosMode& mode);
    void sendSetMotorEnable(const QString& deviceKey, bool enable, quint8 motorType);
    // True when it knew the head (any of the motor group's).
    bool dispatchReply(const QString& deviceKey, const QString& extraParam, quint32 value, const QByteArray& bytes,
                       quint16 length);
    void onDeviceRemoved(const QString& deviceKey);
    // Waited for by the front's destructor, so its tasks may post to the front.
    std::unique_ptr<QThreadPool>& motorQueries() { return motorQueries_; }

private:
    bool hasRollAxis(const QString& deviceKey);
    void handleSoftLimitReply(const QString& deviceKey, const MotorType& type, quint8 overLimit);

    HidConfigRollAxis& rollAxis_;
    // Devices whose preset-position modes were reset since they connected.
    QSet<QString> presetModesReset_;
    std::unique_ptr<QThreadPool> motorQueries_;
};
