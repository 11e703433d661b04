#pragma once

#include "DeviceType.h"
#include "ListItemConfig.h"
#include "PtzDeviceContext.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

class PtzOptionLists;

// The device's small indicator lights (LED colours, the status and battery light levels)
// and the notice of an electric supply too weak for the fill light. GUI thread only.
class PtzIndicators : private PtzFeature {
public:
    static constexpr qint64 kElectricToastMs = 600000;

    using List = QList<ListItemConfig*>;

    // options: the brightness levels of the LED cascade.
    PtzIndicators(const PtzDeviceContext& context, const PtzOptionLists& options);
    ~PtzIndicators();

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
    const PtzOptionLists& options_;
    List ledIndicatorColorOptions_;
    QList<QJsonObject> ledBrightnessCascadingOptions_;
    QMap<QString, bool> electricSupplyInsufficient_;
    QMap<QString, qint64> electricToastTimes_;
};
