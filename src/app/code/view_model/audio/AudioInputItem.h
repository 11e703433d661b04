/*
 * Holds the state of one mixer row as Qt properties, so that QML can bind to it and AudioVM.cpp
 * can save and load it by walking the meta-object. Apart from the delay, the setters go through
 * one template that compares, stores and then emits, so a setter's signal means a real change. The
 * two public flags lie outside the property system and are therefore neither saved nor announced.
 */
#pragma once

#include "MicPickupMode.h"

#include <QObject>
#include <QString>

#include <cmath>

// One input row of the audio mixer: a camera's microphone (by deviceKey) or a microphone
// of another maker (by micPath, or name while the path is empty). GUI thread.
class AudioInputItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint32 micIndex READ micIndex WRITE setMicIndex NOTIFY micIndexChanged)
    Q_PROPERTY(QString deviceKey READ deviceKey WRITE setDeviceKey NOTIFY deviceKeyChanged)
    Q_PROPERTY(QString micPath READ micPath WRITE setMicPath NOTIFY micPathChanged)
    Q_PROPERTY(QString productName READ productName WRITE setProductName NOTIFY productNameChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int muteStoreValue READ muteStoreValue WRITE setMuteStoreValue NOTIFY muteStoreValueChanged)
    Q_PROPERTY(int masterStoreValue READ masterStoreValue WRITE setMasterStoreValue NOTIFY masterStoreValueChanged)
    Q_PROPERTY(VnMic::MicPickupMode masterStoreMode READ masterStoreMode WRITE setMasterStoreMode NOTIFY
                   masterStoreModeChanged)
    Q_PROPERTY(double delay READ delay WRITE setDelay NOTIFY delayChanged)
    Q_PROPERTY(VnMic::MicPickupMode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool isMute READ isMute WRITE setIsMute NOTIFY isMuteChanged)
    Q_PROPERTY(bool is3rdDevice READ is3rdDevice WRITE setIs3rdDevice NOTIFY is3rdDeviceChanged)
    Q_PROPERTY(bool isShow READ isShow WRITE setIsShow NOTIFY isShowChanged)
    Q_PROPERTY(bool isVntp READ isVntp WRITE setIsVntp NOTIFY isVntpChanged)
    Q_PROPERTY(bool isUSB READ isUSB WRITE setIsUSB NOTIFY isUSBChanged)
    Q_PROPERTY(bool isOnline READ isOnline WRITE setIsOnline NOTIFY isOnlineChanged)
public:
    explicit AudioInputItem(QObject* parent = nullptr) : QObject(parent) {}

    quint32 micIndex() const { return micIndex_; }
    QString deviceKey() const { return deviceKey_; }
    QString micPath() const { return micPath_; }
    QString productName() const { return productName_; }
    QString name() const { return name_; }
    int value() const { return value_; }
    int muteStoreValue() const { return muteStoreValue_; }
    int masterStoreValue() const { return masterStoreValue_; }
    MicPickupMode masterStoreMode() const { return masterStoreMode_; }
    double delay() const { return delay_; }
    MicPickupMode mode() const { return mode_; }
    bool isMute() const { return isMute_; }
    bool is3rdDevice() const { return is3rdDevice_; }
    bool isShow() const { return isShow_; }
    bool isVntp() const { return isVntp_; }
    bool isUSB() const { return isUSB_; }
    bool isOnline() const { return isOnline_; }

    // AudioVM connects no slot to this change, so code that gives a row a new index must renew the
    // snapshot itself.
    void setMicIndex(const quint32& v) { set(micIndex_, v, &AudioInputItem::micIndexChanged); }
    void setDeviceKey(const QString& v) { set(deviceKey_, v, &AudioInputItem::deviceKeyChanged); }
    void setMicPath(const QString& v) { set(micPath_, v, &AudioInputItem::micPathChanged); }
    void setProductName(const QString& v) { set(productName_, v, &AudioInputItem::productNameChanged); }
    void setName(const QString& v) { set(name_, v, &AudioInputItem::nameChanged); }
    // Stores the number as given, so callers pass a percentage from 0 to 100; the clamp to that
    // range sits in the settings reader.
    void setValue(const int& v) { set(value_, v, &AudioInputItem::valueChanged); }
    void setMuteStoreValue(const int& v) { set(muteStoreValue_, v, &AudioInputItem::muteStoreValueChanged); }
    void setMasterStoreValue(const int& v) { set(masterStoreValue_, v, &AudioInputItem::masterStoreValueChanged); }
    void setMasterStoreMode(const MicPickupMode& v)
    {
        set(masterStoreMode_, v, &AudioInputItem::masterStoreModeChanged);
    }
    // Written out because set() compares with == alone in the other sense. Setting 0.5 over 0.5 is
    // silent, while setting NaN twice emits twice.
    void setDelay(const double& v)
    {
        // NaN on either side counts as a change.
        if (!(delay_ == v) || std::isnan(v)) {
            delay_ = v;
            emit delayChanged(delay_);
        }
    }
    void setMode(const MicPickupMode& v) { set(mode_, v, &AudioInputItem::modeChanged); }
    // Changes the flag alone; AudioVM::on_InputMuteChanged() moves the volume to and from
    // muteStoreValue.
    void setIsMute(const bool& v) { set(isMute_, v, &AudioInputItem::isMuteChanged); }
    void setIs3rdDevice(const bool& v) { set(is3rdDevice_, v, &AudioInputItem::is3rdDeviceChanged); }
    void setIsShow(const bool& v) { set(isShow_, v, &AudioInputItem::isShowChanged); }
    void setIsVntp(const bool& v) { set(isVntp_, v, &AudioInputItem::isVntpChanged); }
    void setIsUSB(const bool& v) { set(isUSB_, v, &AudioInputItem::isUSBChanged); }
    void setIsOnline(const bool& v) { set(isOnline_, v, &AudioInputItem::isOnlineChanged); }

    // Not properties: the master mute has been applied to this row; a camera or a
    // microphone has given the row its micIndex (unclaimed rows answer no index lookup).
    bool masterMuteApplied_ = false;
    bool claimed_ = false;

    // One line for logs.
    QString print() const;

signals:
    void micIndexChanged(const quint32& value);
    void deviceKeyChanged(const QString& value);
    void micPathChanged(const QString& value);
    void productNameChanged(const QString& value);
    void nameChanged(const QString& value);
    void valueChanged(const int& value);
    void muteStoreValueChanged(const int& value);
    void masterStoreValueChanged(const int& value);
    void masterStoreModeChanged(const MicPickupMode& value);
    void delayChanged(const double& value);
    void modeChanged(const MicPickupMode& value);
    void isMuteChanged(const bool& value);
    void is3rdDeviceChanged(const bool& value);
    void isShowChanged(const bool& value);
    void isVntpChanged(const bool& value);
    void isUSBChanged(const bool& value);
    void isOnlineChanged(const bool& value);

private:
    // T is deduced from the field, the value and the signal together, so the signal's parameter
    // must have exactly the field's type: an int field needs a signal taking const int&.
    template <typename T> void set(T& field, const T& v, void (AudioInputItem::*sig)(const T&))
    {
        if (field == v)
            return;
        // Stored before the signal goes out, because AudioVM's slots read the new value back
        // through the getters when they rebuild the snapshot.
        field = v;
        emit(this->*sig)(field);
    }

    // Zero does not tell an unassigned row from one that was given index 0; claimed_ does.
    quint32 micIndex_ = 0;
    QString deviceKey_;
    QString micPath_;
    QString productName_;
    QString name_;
    int value_ = 100;
    // The level an unmute returns to: a row muted at 70 keeps 70 here while value_ is 0.
    int muteStoreValue_ = 100;
    // Kept apart from muteStoreValue_ so that the two mutes can overlap. A row muted by hand at 70
    // has value 0; the master mute stores that 0 here, and lifting it gives 0 again, with 70 still
    // waiting for the row's own unmute.
    int masterStoreValue_ = 100;
    MicPickupMode masterStoreMode_ = VnMic::PickupWithVideoMode;
    double delay_ = 0.0;
    MicPickupMode mode_ = VnMic::PickupWithVideoMode;
    bool isMute_ = false;
    bool is3rdDevice_ = false;
    bool isShow_ = true;
    bool isVntp_ = false;
    bool isUSB_ = true;
    bool isOnline_ = false;
};
