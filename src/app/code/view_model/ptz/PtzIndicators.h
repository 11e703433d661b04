#pragma once

#include "DeviceType.h"
#include "ListItemConfig.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class PtzDeviceContext;
class PtzOptionLists;

// The device's small indicator lights (LED colours, the status and battery light levels)
// and the notice of an electric supply too weak for the fill light. GUI thread only.
class PtzIndicators {
public:
    static constexpr qint64 kElectricToastMs = 600000;

    using List = QList<ListItemConfig*>;
    struct Events {
        std::function<void(List)> ledIndicatorColorOptionsChanged;
        std::function<void(QList<QJsonObject>)> ledBrightnessCascadingOptionsChanged;
        std::function<void()> sigNeedConfirmTurnOffLed;
        std::function<void()> sigShowElectricEnoughToast;
    };

    // options: the brightness levels of the LED cascade.
    PtzIndicators(const PtzDeviceContext& context, const PtzOptionLists& options, Events events);
    ~PtzIndicators();
    PtzIndicators(const PtzIndicators&) = delete;
    PtzIndicators& operator=(const PtzIndicators&) = delete;

    List ledIndicatorColorOptions() const { return ledIndicatorColorOptions_; }
    void setLedIndicatorColorOptions(const List& v);
    QList<QJsonObject> ledBrightnessCascadingOptions() const { return ledBrightnessCascadingOptions_; }
    void setLedBrightnessCascadingOptions(const QList<QJsonObject>& v);
    void initLedBrightnessCascadingOptions();
    void updateLedIndicatorColorOptions(DeviceType type);

    void changeLedIndicatorColor(QString deviceKey, int color);
    void changeLedLight(QString deviceKey, int type, quint8 val);
    void changeStatusLight(QString deviceKey, quint8 val);
    void changeBatteryLight(QString deviceKey, quint8 val);
    void applyStatusLightSelection(QString deviceKey, quint8 val);
    void confirmTurnOffLed();

    void onElectricSupplyStaChanged(QString deviceKey, bool insufficient);
    void tryShowElectricEnoughToast(QString deviceKey);
    // Whether the device was last reported with an insufficient supply.
    bool isSupplyInsufficient(const QString& deviceKey) const;
    // A device went away: its supply state and notice time go.
    void forgetDevice(const QString& deviceKey);

private:
    const PtzDeviceContext& context_;
    const PtzOptionLists& options_;
    Events events_;
    List ledIndicatorColorOptions_;
    QList<QJsonObject> ledBrightnessCascadingOptions_;
    QMap<QString, bool> electricSupplyInsufficient_;
    QMap<QString, qint64> electricToastTimes_;
};
