/*
 * Declares the microphone state of a camera as an object whose fields are Qt properties, each with
 * a getter, a setter and a change signal. Because it is also copied like a value, it defines its
 * own copy operations, which move the fields but not the parent or the connections. JSON goes one
 * way: toJson writes the state, while fromJson accepts any object and changes nothing.
 */
#pragma once

#include <QJsonObject>
#include <QObject>

#include <optional>

// Microphone source of a camera.
enum class DeviceMicType : quint8 {
    BuiltIn = 1,
    External = 2,
};

// State of a camera's microphone as the device reports it. Used as a value:
// copies held by device records have no parent. Assignment emits the change
// signal of each field that differs.
class DeviceMicInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<DeviceMicType> deviceMicType READ deviceMicType WRITE setDeviceMicType NOTIFY deviceMicTypeChanged)
    Q_PROPERTY(float deviceMicGain READ deviceMicGain WRITE setDeviceMicGain NOTIFY deviceMicGainChanged)
    Q_PROPERTY(float deviceMicGainMin READ deviceMicGainMin WRITE setDeviceMicGainMin NOTIFY deviceMicGainMinChanged)
    Q_PROPERTY(float deviceMicGainMax READ deviceMicGainMax WRITE setDeviceMicGainMax NOTIFY deviceMicGainMaxChanged)
    Q_PROPERTY(float deviceVolume READ deviceVolume WRITE setDeviceVolume NOTIFY deviceVolumeChanged)
    Q_PROPERTY(bool isAutoGain READ isAutoGain WRITE setIsAutoGain NOTIFY isAutoGainChanged)
    Q_PROPERTY(bool isMute READ isMute WRITE setIsMute NOTIFY isMuteChanged)
public:
    explicit DeviceMicInfo(QObject* parent = nullptr);
    // Has to be written out, since QObject deletes its own copy constructor and the compiler could
    // not generate one.
    DeviceMicInfo(const DeviceMicInfo& other);
    DeviceMicInfo& operator=(const DeviceMicInfo& other);

    std::optional<DeviceMicType> deviceMicType() const { return deviceMicType_; }
    float deviceMicGain() const { return deviceMicGain_; }
    float deviceMicGainMin() const { return deviceMicGainMin_; }
    float deviceMicGainMax() const { return deviceMicGainMax_; }
    float deviceVolume() const { return deviceVolume_; }
    bool isAutoGain() const { return isAutoGain_; }
    bool isMute() const { return isMute_; }

    void setDeviceMicType(const std::optional<DeviceMicType>& v);
    void setDeviceMicGain(float v);
    void setDeviceMicGainMin(float v);
    void setDeviceMicGainMax(float v);
    void setDeviceVolume(float v);
    void setIsAutoGain(bool v);
    void setIsMute(bool v);

    QJsonObject toJson() const;
    // Returns true for any input, so the result says nothing about the object's content.
    bool fromJson(const QJsonObject& object);

signals:
    void deviceMicTypeChanged(std::optional<DeviceMicType> value);
    void deviceMicGainChanged(float value);
    void deviceMicGainMinChanged(float value);
    void deviceMicGainMaxChanged(float value);
    void deviceVolumeChanged(float value);
    void isAutoGainChanged(bool value);
    void isMuteChanged(bool value);

private:
    // Empty until a source is set; the other fields have no unknown state and start with the
    // defaults below.
    std::optional<DeviceMicType> deviceMicType_;
    float deviceMicGain_ = 0.0f;
    // The starting range, -3 to 3, lies evenly around the starting gain of 0. The limits are
    // fields of their own, so a camera with another range needs both set along with the gain.
    float deviceMicGainMin_ = -3.0f;
    float deviceMicGainMax_ = 3.0f;
    float deviceVolume_ = 0.0f;
    bool isAutoGain_ = true;
    bool isMute_ = false;
};
