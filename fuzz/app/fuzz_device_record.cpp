// Device-record JSON readers on arbitrary bytes: no crash; a record read from
// any object and saved reads back to the same saved form, in memory and
// through the saved text.
#include "DeviceCtrlConfig.h"
#include "FillLightConfig.h"
#include "FirmwareConfig.h"
#include "FuzzQuiet.h"
#include "LedIndicatorConfig.h"
#include "ListItemConfig.h"
#include "PresetPosConfig.h"
#include "SDCardInfo.h"
#include "SupportDeviceConfig.h"
#include "VideoDeviceInfo.h"
#include "WirelessNetworkInfo.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using vn::fuzz::check;

// The object as the saved file would carry it, read back.
QJsonObject throughText(const QJsonObject& o)
{
    return QJsonDocument::fromJson(QJsonDocument(o).toJson(QJsonDocument::Compact)).object();
}

// Derived fields follow their source only once a setter ran: a fresh Wi-Fi
// record has strength 0 (full signal in dBm) but level 0.
void settle(WirelessNetworkInfo& w) { w.setSignalStrength(w.signalStrength()); }
template <typename Record>
void settle(Record&)
{
}

// A value record read from `o`, saved and read again into a fresh record, is
// the same record.
template <typename Record>
void roundTrip(const QJsonObject& o, const char* what)
{
    Record a;
    a.fromJson(o);
    settle(a);
    Record b;
    b.fromJson(a.toJson());
    check(a == b, what);
    Record c;
    c.fromJson(throughText(a.toJson()));
    check(a == c, what);
}

VideoDeviceInfo recordWithSubRecords()
{
    VideoDeviceInfo info;
    info.setConnWifiInfo(WirelessNetworkInfo{});
    info.setFirmwareConfig(FirmwareConfig{});
    return info;
}

void deviceRecord(const QJsonObject& o)
{
    VideoDeviceInfo a = recordWithSubRecords();
    a.fromJson(o);
    const QJsonObject saved = a.toJsonForSaveFile();
    (void)a.toJson();

    VideoDeviceInfo b = recordWithSubRecords();
    b.fromJson(saved);
    check(b.toJsonForSaveFile() == saved, "a saved device record reads back to the same saved form");

    VideoDeviceInfo c = recordWithSubRecords();
    c.fromJson(throughText(saved));
    check(c.toJsonForSaveFile() == saved, "a saved device record survives its text form");

    const DeviceType type = a.deviceType();
    check(type == kUnknownDeviceType || !SupportDeviceConfig::isUnknownDeviceType(type),
          "a read device type is a supported model or unknown");
}

void subRecords(const QJsonObject& o)
{
    roundTrip<FillLightConfig>(o, "fill-light round trip");
    roundTrip<FirmwareConfig>(o, "firmware round trip");
    roundTrip<LedIndicatorConfig>(o, "LED indicator round trip");
    roundTrip<PresetPosConfig>(o, "preset position round trip");
    roundTrip<WirelessNetworkInfo>(o, "Wi-Fi record round trip");

    DeviceCtrlConfig ctrl;
    ctrl.fromJson(o);
    check(ctrl.devicePlacementOrientation <= 3, "placement orientation in 0..3");
    (void)ctrl.toJson();

    ListItemInfo item;
    item.fromJson(o);
    (void)item.toJson();

    SDCardInfo sd;
    sd.fromJson(o);
    (void)sd.toJson();
    SDCardRecordInfo rec;
    rec.fromJson(o);
    (void)rec.toJson();
    DeviceMicInfo mic;
    mic.fromJson(o);
    (void)mic.toJson();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::usePrivateHome();
    vn::fuzz::silenceQtLogging();
    SupportDeviceConfig::initSupportDeviceConfig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument doc = QJsonDocument::fromJson(vn::fuzz::bytesOf(data, size));
    if (doc.isObject()) {
        deviceRecord(doc.object());
        subRecords(doc.object());
    } else if (doc.isArray()) {
        // A saved device list: each element as a record.
        for (const QJsonValue& v : doc.array()) {
            deviceRecord(v.toObject());
            subRecords(v.toObject());
        }
    }
    return 0;
}
