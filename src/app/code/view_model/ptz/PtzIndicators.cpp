/*
 * Supplies the choices for the indicator lights, sends the chosen values through the peers, and
 * decides when to show the notice of a weak supply. The colour choices depend on the device type,
 * and the brightness cascade is built from the levels in PtzOptionLists. Supply reports are kept
 * by device key and, when insufficient, lead to a notice that is limited in time for each device.
 */
#include "PtzIndicators.h"

#include "PtzDeviceContext.h"
#include "PtzDeviceOptVM.h"
#include "PtzFillLight.h"
#include "PtzForwarding.h"
#include "PtzOptionLists.h"
#include "PtzPeers.h"
#include "VideoDeviceManage.h"

#include <QDebug>
#include <QJsonArray>

using ptz_vm::text;

PtzIndicators::PtzIndicators(const PtzDeviceContext& context, const PtzOptionLists& options)
    : PtzFeature(context), options_(options)
{}

PtzIndicators::~PtzIndicators()
{
    // The list holds plain pointers to items created in updateLedIndicatorColorOptions; whatever
    // it still holds at the end is deleted here.
    qDeleteAll(ledIndicatorColorOptions_);
}

VN_PTZ_SETTER(PtzIndicators, setLedIndicatorColorOptions, const List&, ledIndicatorColorOptions_,
              ledIndicatorColorOptionsChanged)
VN_PTZ_SETTER(PtzIndicators, setLedBrightnessCascadingOptions, const QList<QJsonObject>&,
              ledBrightnessCascadingOptions_, ledBrightnessCascadingOptionsChanged)

void PtzIndicators::initLedBrightnessCascadingOptions()
{
    // The levels are copied into JSON at this moment, so the brightness options must be filled
    // before the call, and later changes to them show only after another call.
    QJsonArray levels;
    for (ListItemConfig* item : options_.brightnessOptions())
        levels.append(QJsonObject{{"value", QJsonValue::fromVariant(item->value())}, {"label", item->label()}});
    // Both parents carry the same set of levels. The parent's value, 1 or 3, tells which light the
    // chosen level is meant for.
    setLedBrightnessCascadingOptions({QJsonObject{{"value", 1}, {"label", text("Status")}, {"children", levels}},
                                      QJsonObject{{"value", 3}, {"label", text("Battery")}, {"children", levels}}});
}

void PtzIndicators::updateLedIndicatorColorOptions(DeviceType type)
{
    const quint32 t = static_cast<quint32>(type);
    const char* folder = nullptr;
    QList<ptz_vm::Row> rows;
    // Blue has the value 10 for the first pair of types and 11 for the others, so a colour's value
    // cannot be shared across types. An unlisted type leaves rows empty, the loop never uses the
    // null folder, and the choices become an empty list.
    if (t == 0x00E1 || t == 0x0111) {
        folder = "morrin_4k_dual_light";
        rows = {{10, "Blue"}, {4, "Green"}, {5, "Red"}};
    } else if (t == 0x0137 || t == 0x013F) {
        folder = "morrin_4k_dual_light";
        rows = {{11, "Blue"}, {4, "Green"}, {5, "Red"}};
    } else if (t == 0x00FD || t == 0x013E) {
        folder = "tessal_4k_dual_light";
        rows = {{0, "Yellow"}, {11, "Blue"}, {4, "Green"}, {5, "Red"}};
    }
    QList<ListItemConfig*> items;
    for (const ptz_vm::Row& r : rows) {
        const QString base = QStringLiteral("qrc:res2/data/image/picture/%1/").arg(QLatin1String(folder));
        // The key serves both as the label's text and, in lower case, as the start of the image
        // names: "Blue" gives blue_light.png and blue_light_sel.png. Renaming a key therefore
        // needs matching images.
        const QString colour = QString::fromLatin1(r.key).toLower();
        auto* item = new ListItemConfig(QVariant(r.value), text(r.key));
        item->setImgUrl(base + colour + QStringLiteral("_light_device.png"));
        item->setIcon(base + colour + QStringLiteral("_light.png"));
        item->setSelIcon(base + colour + QStringLiteral("_light_sel.png"));
        items.append(item);
    }
    ptz_vm::replaceList(
        ledIndicatorColorOptions_, [this](const List& list) { setLedIndicatorColorOptions(list); }, items);
}

void PtzIndicators::changeLedIndicatorColor(QString deviceKey, int color)
{
    // Only the low byte is sent, so 266 (0x10A) would go out as 10.
    context_.peers()->sendSetLightRgbColor(deviceKey, LightColor(quint8(color & 0xFF)));
}

void PtzIndicators::changeLedLight(QString deviceKey, int type, quint8 val)
{
    context_.peers()->sendSetLedLight(deviceKey, LedIndicatorType(type), val);
}

void PtzIndicators::changeStatusLight(QString deviceKey, quint8 val)
{
    context_.peers()->sendSetLedLight(deviceKey, LedIndicatorType::StatusLight, val);
}

void PtzIndicators::changeBatteryLight(QString deviceKey, quint8 val)
{
    context_.peers()->sendSetLedLight(deviceKey, LedIndicatorType::BatteryLight, val);
}

void PtzIndicators::applyStatusLightSelection(QString deviceKey, quint8 val)
{
    const auto device = context_.controlledDeviceInfo();
    // For this type a level of 0 is not sent at once. The signal asks for confirmation, and
    // confirmTurnOffLed sends the 0 later; other levels and types go straight through.
    if (device && device->deviceType() == ptz_vm::kTargetIdType && val == 0) {
        context_.tell(&PtzDeviceOptVM::sigNeedConfirmTurnOffLed);
        return;
    }
    context_.peers()->sendSetLedLight(deviceKey, LedIndicatorType::StatusLight, val);
}

void PtzIndicators::confirmTurnOffLed()
{
    context_.peers()->sendSetLedLight(QString(), LedIndicatorType::StatusLight, 0);
}

// ---- the supply notice

void PtzIndicators::onElectricSupplyStaChanged(QString deviceKey, bool insufficient)
{
    // Recorded for any device, controlled or not, and also when the supply is sufficient again, so
    // that isSupplyInsufficient gives the latest report.
    electricSupplyInsufficient_.insert(deviceKey, insufficient);
    if (insufficient)
        tryShowElectricEnoughToast(deviceKey);
}

void PtzIndicators::tryShowElectricEnoughToast(QString deviceKey)
{
    if (deviceKey != context_.controlledKey())
        return;
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!device || !PtzFillLight::isFillLightCapableDevice(device->deviceType()) ||
        device->connectedSta() != CONNECTED_STA_CONNECTED)
        return;
    // The notice concerns the fill light, so it needs a stored configuration in which that light
    // is switched on.
    const auto& config = device->deviceCtrlConfig();
    if (!config || !config->fillLightConfig || !config->fillLightConfig->enabled)
        return;
    // Tested last, because passing it records the time: a notice stopped by an earlier condition
    // must not use up the device's interval of 600000 ms, ten minutes.
    if (!ptz_vm::takeNoticeTime(electricToastTimes_, deviceKey, context_.clock().nowMs(), kElectricToastMs))
        return;
    qInfo() << "[PtzDeviceOptVM] insufficient supply for the fill light, device:" << deviceKey;
    context_.tell(&PtzDeviceOptVM::sigShowElectricEnoughToast);
}

bool PtzIndicators::isSupplyInsufficient(const QString& deviceKey) const
{
    // A device that never reported counts as sufficiently supplied.
    return electricSupplyInsufficient_.value(deviceKey, false);
}

void PtzIndicators::forgetDevice(const QString& deviceKey)
{
    // With the notice time gone as well, a device that comes back can show the notice at once
    // instead of waiting out the old interval.
    electricSupplyInsufficient_.remove(deviceKey);
    electricToastTimes_.remove(deviceKey);
}
