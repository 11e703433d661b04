/*
 * Turns the JSON text of a scenario into a Scenario value, or refuses it with the first fault
 * found. loadScenario chooses between a file on disk and a resource built into the program, reads
 * it and hands the bytes to parseScenario. That checks the version, then the devices, the remotes
 * and last the events, since an event's position is checked against the lists read before it. The
 * parse functions share one convention: false means that fail() has reported a place and a reason,
 * if the caller gave a place for the text. The result grows in a local Scenario and is moved to
 * the caller at the very end, so a refused text leaves the caller's value untouched.
 */
#include "VnSimScenario.h"

#include "VnUsbPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vn::sim {

namespace {

// 1048576 bytes. loadScenario uses it both to refuse a larger file and to cap the read.
constexpr qint64 kMaxFileBytes = 1 << 20;
// The ":/" prefix makes this a Qt resource path, so the shipped scenarios are read from inside the
// program and not from the disk.
const QString kShippedFolder = QStringLiteral(":/vn_sim/scenarios/");
// The failure text for ".hid.model" in parseDevice spells these names out again, so a new model
// has to be added in both places.
const char* const kHidModels[] = {"gimbal-v2", "webcam-v2", "v1", "legacy"};

// Fills `error` with "<where>: <what>" and returns false.
bool fail(std::string* error, const QString& where, const QString& what)
{
    // A null `error` drops the text. An empty `where` is for faults of the whole file and leaves
    // out the "<where>: " part.
    if (error)
        *error = (where.isEmpty() ? what : where + QStringLiteral(": ") + what).toStdString();
    // The constant result lets a caller report and leave in one statement, `return fail(...)`.
    return false;
}

// A whole number in [lo, hi] from a JSON number or a "0x..." text.
bool readNumber(const QJsonValue& v, qint64 lo, qint64 hi, qint64* out)
{
    qint64 n = 0;
    // JSON has a single number type, so 30 and 30.0 both pass as 30 while 30.5 fails the floor
    // test. The range is tested on the double because converting one that does not fit a qint64 is
    // undefined.
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d != std::floor(d) || d < double(lo) || d > double(hi))
            return false;
        n = qint64(d);
    } else if (v.isString()) {
        const QString s = v.toString();
        // One to eight digits after the prefix: "0x" alone is refused, and the longest value,
        // "0xFFFFFFFF", is far from overflowing a qint64.
        if (!s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || s.size() < 3 || s.size() > 10)
            return false;
        bool ok = false;
        n = s.mid(2).toLongLong(&ok, 16);
        if (!ok)
            return false;
    } else {
        // A missing key arrives here as an undefined value, which is how a required number is
        // found to be absent. null, true and false are refused here too.
        return false;
    }
    // The first range test for the hexadecimal form: "0x1F" is 31 and fails a limit of 15. *out is
    // written only after it, so a refused value leaves the caller's default alone.
    if (n < lo || n > hi)
        return false;
    *out = n;
    return true;
}

// An optional text member; false when present but not text.
bool readText(const QJsonObject& o, const char* key, std::string* out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    // A null member counts as present and is refused; only an absent key keeps the default in
    // *out.
    if (!v.isString())
        return false;
    *out = v.toString().toStdString();
    return true;
}

// The members of one object, each failure named "<where>.<key>".
struct Members {
    // Both references must outlive the Members object, so callers keep the object and the path in
    // named variables beside it.
    const QJsonObject& o;
    const QString& where;
    std::string* error;

    bool failAt(const char* key, const char* what) const
    {
        // With where "devices[0]" and key "bus" the text becomes "devices[0].bus: not a number
        // 1..255".
        return fail(error, where + QLatin1Char('.') + QLatin1String(key), QLatin1String(what));
    }
    // A required whole number in [lo, hi]; `what` is the failure's text.
    template <class T> bool number(const char* key, qint64 lo, qint64 hi, const char* what, T* out) const
    {
        // The conversion to T below is unchecked, so [lo, hi] must fit T: a uint16_t field needs a
        // limit of at most 0xFFFF.
        qint64 n = 0;
        if (!readNumber(o.value(QLatin1String(key)), lo, hi, &n))
            return failAt(key, what);
        *out = T(n);
        return true;
    }
    // The same, when present; absent leaves *out as it is.
    template <class T> bool optionalNumber(const char* key, qint64 lo, qint64 hi, const char* what, T* out) const
    {
        // Presence is tested by key, so a null value goes on to number() and fails instead of
        // counting as absent.
        return !o.contains(QLatin1String(key)) || number(key, lo, hi, what, out);
    }
    // true or false, when present; absent leaves *out as it is.
    bool optionalFlag(const char* key, bool* out) const
    {
        if (!o.contains(QLatin1String(key)))
            return true;
        // Only a JSON boolean passes; 1 and "true" are refused.
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isBool())
            return failAt(key, "not true or false");
        *out = v.toBool();
        return true;
    }
};

// Fills one format of a camera. On failure *f may be half filled, and parseDevice then leaves
// without adding it to the device.
bool parseFormat(const QJsonValue& v, const QString& where, ScenarioFormat* f, std::string* error)
{
    if (!v.isObject())
        return fail(error, where, QStringLiteral("not an object"));
    const QJsonObject o = v.toObject();
    const Members m{o, where, error};
    if (!m.number("width", 1, 16384, "not a number 1..16384", &f->width) ||
        !m.number("height", 1, 16384, "not a number 1..16384", &f->height))
        return false;
    // Latin-1 gives one byte per character, so the size test counts characters. A missing or
    // non-text fourcc becomes an empty array and fails the same test.
    const QByteArray fourcc = o.value(QLatin1String("fourcc")).toString().toLatin1();
    if (fourcc.size() != 4)
        return fail(error, where + QStringLiteral(".fourcc"), QStringLiteral("not a four-character code"));
    // The first character lands in the lowest byte: "MJPG" (4D 4A 50 47) becomes 0x47504A4D. The
    // cast to uint8_t comes first because a plain char above 0x7F may be negative and would spread
    // its sign over the higher bytes.
    f->fourcc = uint32_t(uint8_t(fourcc[0])) | uint32_t(uint8_t(fourcc[1])) << 8 | uint32_t(uint8_t(fourcc[2])) << 16 |
                uint32_t(uint8_t(fourcc[3])) << 24;
    // At least one rate is required, so a parsed format never has an empty fps list.
    const QJsonValue fps = o.value(QLatin1String("fps"));
    if (!fps.isArray() || fps.toArray().isEmpty())
        return fail(error, where + QStringLiteral(".fps"), QStringLiteral("not a list of frame rates"));
    for (const QJsonValue r : fps.toArray()) {
        // Fractions such as 29.97 are kept. Zero is refused and 1000 is accepted.
        const double d = r.toDouble(-1);
        if (!r.isDouble() || !(d > 0 && d <= 1000))
            return fail(error, where + QStringLiteral(".fps"), QStringLiteral("a frame rate is not in 0..1000"));
        f->fps.push_back(d);
    }
    return true;
}

// Checks one entry of "devices" section by section. `index` counts from 0 and serves both the
// failure paths and the default port. A section that is absent leaves its fields at the defaults
// of ScenarioDevice, which stand for "has none".
bool parseDevice(const QJsonValue& v, int index, ScenarioDevice* d, std::string* error)
{
    const QString where = QStringLiteral("devices[%1]").arg(index);
    if (!v.isObject())
        return fail(error, where, QStringLiteral("not an object"));
    const QJsonObject o = v.toObject();
    const Members m{o, where, error};
    if (!m.number("vendorId", 1, 0xFFFF, "not an id 1..0xFFFF", &d->vendorId) ||
        !m.number("productId", 1, 0xFFFF, "not an id 1..0xFFFF", &d->productId))
        return false;
    if (!readText(o, "product", &d->product))
        return m.failAt("product", "not text");
    if (!readText(o, "serial", &d->serial))
        return m.failAt("serial", "not text");
    // The bus has to be read before the ports, because the port path is checked together with it.
    if (!m.optionalNumber("bus", 1, 255, "not a number 1..255", &d->bus))
        return false;
    // Set before readText, which leaves it alone when the key is absent: the device at index 0
    // gets port "1". The location id is computed only as a check, with 0 taken as a bad path, and
    // is not stored.
    d->ports = std::to_string(index + 1);
    if (!readText(o, "ports", &d->ports) || vn::os::usb::locationIdFromPortPath(d->bus, d->ports) == 0)
        return m.failAt("ports", "not a port path such as \"2.1\"");
    if (o.contains(QLatin1String("pattern"))) {
        if (o.value(QLatin1String("pattern")).toString() != QLatin1String("flash-beep"))
            return m.failAt("pattern", "not \"flash-beep\"");
        d->flashBeep = true;
    }

    if (o.contains(QLatin1String("video"))) {
        // A "video" that is not an object reads as an empty one, so it is reported as a bad
        // ".video.node".
        const QJsonObject video = o.value(QLatin1String("video")).toObject();
        // Accepts /dev/video0 up to /dev/video999. Being static, the pattern is built once for all
        // devices.
        static const QRegularExpression node(QStringLiteral("^/dev/video[0-9]{1,3}$"));
        const QString path = video.value(QLatin1String("node")).toString();
        if (!node.match(path).hasMatch())
            return fail(error, where + QStringLiteral(".video.node"), QStringLiteral("not a /dev/videoN path"));
        d->videoNode = path.toStdString();
        // Named, not passed as a temporary, because `vm` keeps only a reference to it.
        const QString videoAt = where + QStringLiteral(".video");
        const Members vm{video, videoAt, error};
        if (!vm.optionalFlag("bulk", &d->videoBulk) || !vm.optionalFlag("logControls", &d->videoLogControls) ||
            !vm.optionalFlag("stalls", &d->videoStalls))
            return false;
        // "controls" may be absent; it then reads as an empty list and the loop does nothing. The
        // same holds for "formats" below.
        const QJsonArray controls = video.value(QLatin1String("controls")).toArray();
        for (int i = 0; i < controls.size(); ++i) {
            const QString at = where + QStringLiteral(".video.controls[%1]").arg(i);
            const QJsonObject c = controls[i].toObject();
            ScenarioControl control;
            const QString unit = c.value(QLatin1String("unit")).toString();
            if (unit != QLatin1String("CT") && unit != QLatin1String("PU"))
                return fail(error, at + QStringLiteral(".unit"), QStringLiteral("not CT or PU"));
            control.unit = unit == QLatin1String("CT") ? 1 : 2;
            // This temporary Members lives until the call has returned, and `c` and `at` outlive
            // it, so its references stay valid.
            if (!Members{c, at, error}.number("selector", 1, 0xFF, "not a selector 1..0xFF", &control.selector))
                return false;
            qint64 lo = 0, hi = 0, def = 0;
            constexpr qint64 kLimit = 0x7FFFFFFF;
            // Read without Members so that the three values share one message at the control's own
            // path. Equal limits are allowed: 5, 5, 5 passes, while min 1, max 10, default 11 is
            // refused.
            if (!readNumber(c.value(QLatin1String("min")), -kLimit, kLimit, &lo) ||
                !readNumber(c.value(QLatin1String("max")), -kLimit, kLimit, &hi) ||
                !readNumber(c.value(QLatin1String("default")), -kLimit, kLimit, &def) || lo > hi || def < lo ||
                def > hi)
                return fail(error, at, QStringLiteral("not numbers min <= default <= max"));
            control.minimum = lo;
            control.maximum = hi;
            control.defaultValue = def;
            d->videoControls.push_back(control);
        }
        const QJsonArray formats = video.value(QLatin1String("formats")).toArray();
        for (int i = 0; i < formats.size(); ++i) {
            ScenarioFormat f;
            if (!parseFormat(formats[i], where + QStringLiteral(".video.formats[%1]").arg(i), &f, error))
                return false;
            d->formats.push_back(std::move(f));
        }
    }
    if (o.contains(QLatin1String("hid"))) {
        const QJsonValue hv = o.value(QLatin1String("hid"));
        if (!hv.isObject())
            return fail(error, where + QStringLiteral(".hid"), QStringLiteral("not an object"));
        const QJsonObject hid = hv.toObject();
        // Presence of the object alone gives the device a HID interface, even when the model is
        // the only key in it.
        d->hasHid = true;
        d->hidModel = hid.value(QLatin1String("model")).toString().toStdString();
        // The search compares text, not pointers, since hidModel is a std::string. A missing model
        // is empty and matches nothing, so the key is required within "hid".
        if (std::find(std::begin(kHidModels), std::end(kHidModels), d->hidModel) == std::end(kHidModels))
            return fail(error, where + QStringLiteral(".hid.model"),
                        QStringLiteral("not one of gimbal-v2, webcam-v2, v1, legacy"));
        // The default of a device that has a HID interface; without one the field stays 0. It must
        // precede the optional read, which would otherwise be overwritten.
        d->usagePage = 0xFF00;
        const QString hidAt = where + QStringLiteral(".hid");
        const Members hm{hid, hidAt, error};
        // The ranges start at 0, so a file cannot write the -1 that means "the model's" for
        // battery, aiVersion, version and deviceMode; leaving the key out is the way to get it.
        if (!hm.optionalNumber("usagePage", 0, 0xFFFF, "not a number 0..0xFFFF", &d->usagePage) ||
            !hm.optionalNumber("interface", 0, 15, "not a number 0..15", &d->hidInterface) ||
            !hm.optionalNumber("battery", 0, 100, "not a number 0..100", &d->hidBattery) ||
            !hm.optionalFlag("logCommands", &d->hidLogCommands) ||
            !hm.optionalNumber("aiVersion", 0, 0xFFFF, "not a number 0..0xFFFF", &d->hidAiVersion) ||
            !hm.optionalNumber("version", 0, 0xFFFF, "not a number 0..0xFFFF", &d->hidVersion) ||
            !hm.optionalNumber("refuseAlias", 0, 255, "not a number 0..255", &d->hidRefuseAlias) ||
            !hm.optionalNumber("deviceMode", 0, 255, "not a number 0..255", &d->hidDeviceMode))
            return false;
        if (hid.contains(QLatin1String("sdFormats"))) {
            const QJsonValue fv = hid.value(QLatin1String("sdFormats"));
            if (!fv.isArray())
                return hm.failAt("sdFormats", "not a list");
            const QJsonArray list = fv.toArray();
            for (qsizetype k = 0; k < list.size(); ++k) {
                const QString at = where + QStringLiteral(".hid.sdFormats[%1]").arg(k);
                // An entry that is not an object reads as empty and is reported at its width, the
                // first key asked for.
                const QJsonObject f = list.at(k).toObject();
                const Members fm{f, at, error};
                ScenarioDevice::SdFormat sd;
                // The bitrate limit is the largest uint32_t, which a JSON double still holds
                // exactly. Zero is accepted for the bitrate but not for the other three.
                if (!fm.number("width", 1, 0xFFFF, "not a number 1..0xFFFF", &sd.width) ||
                    !fm.number("height", 1, 0xFFFF, "not a number 1..0xFFFF", &sd.height) ||
                    !fm.number("fps", 1, 255, "not a number 1..255", &sd.fps) ||
                    !fm.number("bitrate", 0, 0xFFFFFFFFll, "not a number 0..0xFFFFFFFF", &sd.bitrate))
                    return false;
                d->hidSdFormats.push_back(sd);
            }
        }
        // Absent and empty text mean the same here, no such chip. The motor chip below follows the
        // same rule.
        if (!readText(hid, "audioChip", &d->hidAudioChip) || (!d->hidAudioChip.empty() && d->hidAudioChip != "csk"))
            return hm.failAt("audioChip", "not \"csk\"");
        if (!readText(hid, "motorChip", &d->hidMotorChip) ||
            (!d->hidMotorChip.empty() && d->hidMotorChip != "at32" && d->hidMotorChip != "cw32"))
            return hm.failAt("motorChip", "not one of at32, cw32");
        if (hid.contains(QLatin1String("stationMac"))) {
            // "0a:5e:00:00:00:10" splits into six parts. An absent or non-text value gives a
            // single empty part and fails the count.
            const QStringList parts = hid.value(QLatin1String("stationMac")).toString().split(QLatin1Char(':'));
            bool ok = parts.size() == 6;
            // `ok` ends the loop at the first bad pair. The length test refuses "a", which toUInt
            // alone would take as 10. Bytes stored before the bad pair do not matter, since the
            // whole device is then dropped.
            for (int k = 0; ok && k < 6; ++k) {
                d->hidStationMac[size_t(k)] = uint8_t(parts[k].toUInt(&ok, 16));
                ok = ok && parts[k].size() == 2;
            }
            if (!ok)
                return hm.failAt("stationMac", "not six hexadecimal pairs separated by colons");
        }
        if (!hm.optionalFlag("motorsOff", &d->hidMotorsOff) ||
            !hm.optionalNumber("adjustAllowed", 0, 255, "not a number 0..255", &d->hidAdjustAllowed))
            return false;
    }
    if (o.contains(QLatin1String("microphone"))) {
        const QJsonValue mv = o.value(QLatin1String("microphone"));
        if (!mv.isObject())
            return fail(error, where + QStringLiteral(".microphone"), QStringLiteral("not an object"));
        const QJsonObject mic = mv.toObject();
        d->hasMicrophone = true;
        // readText passes an absent source, so the emptiness test is what makes it required.
        if (!readText(mic, "name", &d->micName) || !readText(mic, "source", &d->micSource) || d->micSource.empty())
            return fail(error, where + QStringLiteral(".microphone"), QStringLiteral("needs a name and a source"));
    }
    if (o.contains(QLatin1String("colorLink"))) {
        const QJsonValue cv = o.value(QLatin1String("colorLink"));
        if (!cv.isObject())
            return fail(error, where + QStringLiteral(".colorLink"), QStringLiteral("not an object"));
        const QJsonObject link = cv.toObject();
        d->hasColorLink = true;
        // An absent form counts as "counted".
        const QString form = link.value(QLatin1String("form")).toString(QStringLiteral("counted"));
        if (form != QLatin1String("counted") && form != QLatin1String("legacy"))
            return fail(error, where + QStringLiteral(".colorLink.form"), QStringLiteral("not one of counted, legacy"));
        d->colorLinkLegacy = form == QLatin1String("legacy");
        const QJsonValue log = link.value(QLatin1String("logCommands"));
        // The type is tested first because toBool(false) would quietly turn a text such as "yes"
        // into false. Only an absent key may take that default. "bootMode" below is handled the
        // same way.
        if (!log.isUndefined() && !log.isBool())
            return fail(error, where + QStringLiteral(".colorLink.logCommands"), QStringLiteral("not true or false"));
        d->colorLinkLogCommands = log.toBool(false);
    }
    if (o.contains(QLatin1String("chip"))) {
        const QJsonValue cv = o.value(QLatin1String("chip"));
        if (!cv.isObject())
            return fail(error, where + QStringLiteral(".chip"), QStringLiteral("not an object"));
        const QJsonObject chip = cv.toObject();
        d->chipKind = chip.value(QLatin1String("kind")).toString().toStdString();
        // A missing kind is empty and refused, so parsed devices have an empty chipKind only when
        // they have no "chip" section.
        if (d->chipKind != "sonix" && d->chipKind != "fic760x")
            return fail(error, where + QStringLiteral(".chip.kind"), QStringLiteral("not one of sonix, fic760x"));
        const QJsonValue boot = chip.value(QLatin1String("bootMode"));
        if (!boot.isUndefined() && !boot.isBool())
            return fail(error, where + QStringLiteral(".chip.bootMode"), QStringLiteral("not true or false"));
        d->chipBootMode = boot.toBool(false);
        // Both keys have the same range and belong to the Sonix chip, so one loop serves them. On
        // a fic760x their mere presence is an error, whatever the value.
        for (const char* key : {"lockRegister", "refuseLocks"}) {
            if (!chip.contains(QLatin1String(key)))
                continue;
            const QString at = where + QStringLiteral(".chip.") + QLatin1String(key);
            if (d->chipKind != "sonix")
                return fail(error, at, QStringLiteral("only for a sonix chip"));
            qint64 n = 0;
            if (!readNumber(chip.value(QLatin1String(key)), 0, 255, &n))
                return fail(error, at, QStringLiteral("not a number 0..255"));
            (std::strcmp(key, "lockRegister") == 0 ? d->chipLockRegister : d->chipRefuseLocks) = int(n);
        }
        if (chip.contains(QLatin1String("faults"))) {
            const QString at = where + QStringLiteral(".chip.faults");
            if (!chip.value(QLatin1String("faults")).isObject())
                return fail(error, at, QStringLiteral("not an object"));
            const QJsonObject faults = chip.value(QLatin1String("faults")).toObject();
            // Pairs each key with the field it sets, so a further switch needs one more row. The
            // pointers lead into *d, and an absent key leaves its field at the default of
            // SimChipFaults.
            const std::pair<const char*, int64_t*> switches[] = {{"flipBitAt", &d->chipFaults.flipBitAt},
                                                                 {"shortWriteAt", &d->chipFaults.shortWriteAt},
                                                                 {"repliesLostAfter", &d->chipFaults.repliesLostAfter}};
            for (const auto& [key, value] : switches) {
                if (!faults.contains(QLatin1String(key)))
                    continue;
                qint64 n = 0;
                // 0 is a valid value here, so a switch set to 0 is not the same as a switch left
                // out.
                if (!readNumber(faults.value(QLatin1String(key)), 0, 0x7FFFFFFF, &n))
                    return fail(error, at + QLatin1Char('.') + QLatin1String(key),
                                QStringLiteral("not a number 0..2147483647"));
                *value = n;
            }
        }
    }
    return true;
}

// Checks one entry of "remotes", with the same rules for ids, bus and ports as a device. An absent
// usagePage keeps the 0x0083 of ScenarioRemote.
bool parseRemote(const QJsonValue& v, int index, ScenarioRemote* r, std::string* error)
{
    const QString where = QStringLiteral("remotes[%1]").arg(index);
    if (!v.isObject())
        return fail(error, where, QStringLiteral("not an object"));
    const QJsonObject o = v.toObject();
    const Members m{o, where, error};
    if (!m.number("vendorId", 1, 0xFFFF, "not an id 1..0xFFFF", &r->vendorId) ||
        !m.number("productId", 1, 0xFFFF, "not an id 1..0xFFFF", &r->productId) ||
        !m.optionalNumber("usagePage", 1, 0xFFFF, "not a number 1..0xFFFF", &r->usagePage) ||
        !m.optionalNumber("bus", 1, 255, "not a number 1..255", &r->bus))
        return false;
    // The first remote gets port "10", the second "11", which keeps these defaults apart from the
    // "1" to "9" of the first nine devices.
    r->ports = std::to_string(10 + index);
    if (!readText(o, "ports", &r->ports) || vn::os::usb::locationIdFromPortPath(r->bus, r->ports) == 0)
        return m.failAt("ports", "not a port path such as \"2.1\"");
    return m.optionalNumber("interface", 0, 15, "not a number 0..15", &r->hidInterface);
}

// Checks one entry of "events" against `s`, whose version, devices and remotes must be final by
// now. Its events are not looked at.
bool parseEvent(const QJsonValue& v, int index, const Scenario& s, ScenarioEvent* e, std::string* error)
{
    const QString where = QStringLiteral("events[%1]").arg(index);
    if (!v.isObject())
        return fail(error, where, QStringLiteral("not an object"));
    const QJsonObject o = v.toObject();
    const Members m{o, where, error};
    // The upper limit is 24 hours in milliseconds.
    if (!m.number("atMs", 0, 86400000, "not a number 0..86400000", &e->atMs))
        return false;
    const QString action = o.value(QLatin1String("action")).toString();
    const bool keyAction = action == QLatin1String("keyDown") || action == QLatin1String("keyUp");
    // Tested before the list of known actions, so a version 1 file with a key event is told which
    // version it needs and not that the action is unknown.
    if (keyAction && s.version < 2)
        return fail(error, where + QStringLiteral(".action"), QStringLiteral("key events need version 2"));
    if (action != QLatin1String("plug") && action != QLatin1String("unplug") && !keyAction)
        return fail(error, where + QStringLiteral(".action"), QStringLiteral("not plug, unplug, keyDown or keyUp"));
    // A key event also ends up with plug false, as an unplug does. Code that reads events must
    // look at `key` first: it is 1..22 for a key event and 0 otherwise.
    e->plug = action == QLatin1String("plug");
    if (keyAction) {
        // Settles the target of a key event here, so the device-or-remote test further down
        // concerns only plug and unplug.
        if (!o.contains(QLatin1String("remote")) || o.contains(QLatin1String("device")))
            return fail(error, where, QStringLiteral("a key event names a remote only"));
        if (!m.number("key", 1, 22, "not a number 1..22", &e->key))
            return false;
        e->keyDown = action == QLatin1String("keyDown");
    }
    const bool device = o.contains(QLatin1String("device"));
    const bool remote = o.contains(QLatin1String("remote"));
    // The two flags are equal when both keys are given and when neither is, so one comparison
    // covers both faults.
    if (device == remote)
        return fail(error, where, QStringLiteral("names neither or both of device and remote"));
    e->remote = remote;
    const size_t count = remote ? s.remotes.size() : s.devices.size();
    qint64 n = 0;
    // With three devices the positions 0, 1 and 2 are accepted. An empty list has no valid
    // position and is refused before the number is read.
    if (count == 0 || !readNumber(o.value(QLatin1String(remote ? "remote" : "device")), 0, qint64(count) - 1, &n))
        return fail(error, where + QLatin1Char('.') + QLatin1String(remote ? "remote" : "device"),
                    QStringLiteral("not a position in the list"));
    e->index = size_t(n);
    return true;
}

// Parses each item of the list at `key` into `out`; a list that is not required may be
// missing.
template <class T, class Parse>
bool parseList(const QJsonObject& root, const char* key, bool required, std::vector<T>* out, std::string* error,
               Parse parse)
{
    const QJsonValue value = root.value(QLatin1String(key));
    // A required list must be an array. An optional one may also be absent, but null or any other
    // type is still refused.
    if (!value.isArray() && (required || !value.isUndefined()))
        return fail(error, QString::fromLatin1(key),
                    required ? QStringLiteral("missing or not a list") : QStringLiteral("not a list"));
    const QJsonArray list = value.toArray();
    for (int i = 0; i < list.size(); ++i) {
        // A fresh item for each entry, so no field carries over from the one before. The first bad
        // entry ends the parse; those already added stay in *out, which here belongs to the
        // Scenario that parseScenario then discards.
        T item;
        if (!parse(list[i], i, &item, error))
            return false;
        out->push_back(std::move(item));
    }
    return true;
}

}  // namespace

bool parseScenario(const QByteArray& json, Scenario* out, std::string* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError)
        return fail(error, {}, QStringLiteral("not JSON (%1 at offset %2)").arg(pe.errorString()).arg(pe.offset));
    if (!doc.isObject())
        return fail(error, {}, QStringLiteral("not a JSON object"));
    const QJsonObject root = doc.object();
    Scenario s;
    qint64 version = 0;
    // The upper limit makes the later cast to int exact. A version that is a number but not
    // supported goes on to the next test for its own message: 3 gives "version: 3 is not supported
    // (this program reads version 2)".
    if (!readNumber(root.value(QLatin1String("version")), 0, INT32_MAX, &version))
        return fail(error, QStringLiteral("version"), QStringLiteral("missing or not a number"));
    if (version < 1 || version > kScenarioVersion)
        return fail(
            error, QStringLiteral("version"),
            QStringLiteral("%1 is not supported (this program reads version %2)").arg(version).arg(kScenarioVersion));
    // Must be set before the events are parsed, since parseEvent reads it to decide on key events.
    s.version = int(version);
    if (!readText(root, "name", &s.name))
        return fail(error, QStringLiteral("name"), QStringLiteral("not text"));
    if (!readText(root, "description", &s.description))
        return fail(error, QStringLiteral("description"), QStringLiteral("not text"));
    if (!parseList(root, "devices", true, &s.devices, error, parseDevice) ||
        !parseList(root, "remotes", false, &s.remotes, error, parseRemote))
        return false;
    // Gives parseEvent the scenario that parseList does not pass on. The capture is by reference,
    // so it sees the finished devices and remotes; parseList growing s.events meanwhile does no
    // harm, as parseEvent does not read that list.
    const auto event = [&s](const QJsonValue& v, int index, ScenarioEvent* e, std::string* why) {
        return parseEvent(v, index, s, e, why);
    };
    if (!parseList(root, "events", false, &s.events, error, event))
        return false;
    // Stable, so events with the same atMs keep their order in the file: an unplug and a plug both
    // at 5000 stay in that sequence. Sorting after the parse also keeps the "events[n]" of a
    // failure text equal to the position in the file.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.atMs < b.atMs; });
    *out = std::move(s);
    return true;
}

// Finds the text of a scenario, checks its size and passes it to parseScenario. Failures from here
// carry no place, only the reason.
bool loadScenario(const std::string& value, Scenario* out, std::string* error)
{
    const QString v = QString::fromStdString(value);
    QString path;
    // "demo.json" and "./demo" are paths, the first one relative to the working directory; plain
    // "demo" is a shipped name.
    if (v.contains(QLatin1Char('/')) || v.endsWith(QLatin1String(".json"))) {
        path = v;
        // Only a regular file: a pipe or a device would block the start.
        const QFileInfo info(path);
        if (!info.exists())
            return fail(error, {}, QStringLiteral("no such file"));
        if (!info.isFile())
            return fail(error, {}, QStringLiteral("not a regular file"));
    } else {
        // One to 64 lower-case letters, digits and hyphens, not starting with a hyphen. The
        // pattern is tested before the lookup, so text outside this form never becomes part of a
        // resource path.
        static const QRegularExpression name(QStringLiteral("^[a-z0-9][a-z0-9-]{0,63}$"));
        if (!name.match(v).hasMatch() || !QFileInfo::exists(kShippedFolder + v + QStringLiteral(".json"))) {
            // The failure lists the names that would work, so a misspelt one can be corrected from
            // the message alone.
            QStringList names;
            for (const std::string& n : shippedScenarios())
                names << QString::fromStdString(n);
            return fail(
                error, {},
                QStringLiteral("no shipped scenario of that name (shipped: %1)").arg(names.join(QStringLiteral(", "))));
        }
        path = kShippedFolder + v + QStringLiteral(".json");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, {}, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    // A file of exactly the limit passes and is read whole. The read below has the same cap, which
    // also bounds a file that grows after this test.
    if (file.size() > kMaxFileBytes)
        return fail(error, {}, QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes));
    if (!parseScenario(file.read(kMaxFileBytes), out, error))
        return false;
    // The value is used as given, so a file loaded by path is named after the whole path,
    // extension included.
    if (out->name.empty())
        out->name = value;
    return true;
}

std::vector<std::string> shippedScenarios()
{
    std::vector<std::string> names;
    // Sorted by file name. A folder that does not exist gives an empty list, not an error.
    const QStringList files = QDir(kShippedFolder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // The five characters cut off are ".json", which the filter above guarantees: "demo.json"
    // becomes "demo", the form loadScenario accepts.
    for (const QString& f : files)
        names.push_back(f.chopped(5).toStdString());
    return names;
}

}  // namespace vn::sim
