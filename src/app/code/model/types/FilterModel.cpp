/*
 * Translates parameter and filter keys to names and back, and moves the value types to and from
 * JSON. The name tables are indexed by enum value, so one row serves the lookup in both
 * directions. Reading JSON merges into the existing object: a member that is absent or of the
 * wrong type leaves its field alone. FilterParam identifies its key in JSON by name,
 * PresetFilterParam by number, so renaming a row breaks the first and renumbering the enum breaks
 * the second.
 */
#include "FilterModel.h"

#include "LanguageManagerV2.h"

#include <QJsonValue>

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// name is the identifier written to JSON and looked up again on reading; translation is a separate
// key for the UI text and may differ, as for Hue, which maps to "ColorTone".
struct ParamRow {
    const char* name;
    const char* translation;
};

// Row i belongs to the FilterParamKey with value i, so rows must not be reordered. The keys from
// Roll (12) upwards have no row.
constexpr ParamRow kParamRows[12] = {
    {"Brightness", "Brightness"},
    {"Contrast", "Contrast"},
    {"EV", "Explosure"},
    {"Gain", "ExplosureGain"},
    {"Sharpness", "Sharpness"},
    {"Saturation", "Saturation"},
    {"Hue", "ColorTone"},
    {"WhiteBalance", "WhiteBalance"},
    {"BacklightContrast", "BacklightContrast"},
    {"PowerLineFrequency", "AntiFlicker"},
    {"Zoom", "Zoom"},
    {"Focus", "Focus"},
};

struct FilterRow {
    const char* name;
    const char* img;
};

// Follows the order of FilterKey from Default (0) to Vivid (6); None (7) falls just outside. The
// paths lack the "qrc" prefix, which getImgByKey adds.
constexpr FilterRow kFilterRows[7] = {
    {"Default", ":res2/data/image/picture/filter/Default.png"},
    {"Custom", ":res2/data/image/icon/none/gray.svg"},
    {"Bright", ":res2/data/image/picture/filter/Bright.png"},
    {"Nostalgia", ":res2/data/image/picture/filter/Nostalgia.png"},
    {"Blues", ":res2/data/image/picture/filter/Blues.png"},
    {"Cold", ":res2/data/image/picture/filter/Cold.png"},
    {"Vivid", ":res2/data/image/picture/filter/Vivid.png"},
};

// The result can lie outside the tables, since a key read from JSON may hold any int; code that
// indexes a table checks the range first.
int keyIndex(FilterParamKey key) { return static_cast<int>(key); }

// The name of row i of a name table, `unknown` outside it.
template <class Row, std::size_t N> QString nameAt(const Row (&rows)[N], int i, const QString& unknown)
{
    return (i >= 0 && i < static_cast<int>(N)) ? QString::fromLatin1(rows[i].name) : unknown;
}

// The row number of `name` in a name table, -1 when no row has it.
template <class Row, std::size_t N> int rowOf(const Row (&rows)[N], const QString& name)
{
    for (int i = 0; i < static_cast<int>(N); ++i) {
        // The comparison is exact and case-sensitive: "EV" gives 2, "ev" gives -1.
        if (name == QLatin1String(rows[i].name)) {
            return i;
        }
    }
    return -1;
}

// The JSON names of the UVC parameter record's members.
struct UvcFieldRow {
    const char* name;
    // A pointer to member lets the writer and the reader walk the same table, so their JSON names
    // cannot drift apart.
    qint64 UVCParameter::*member;
};

constexpr UvcFieldRow kUvcFieldRows[] = {
    {"result", &UVCParameter::result}, {"min", &UVCParameter::min},           {"max", &UVCParameter::max},
    {"val", &UVCParameter::val},       {"def", &UVCParameter::def},           {"step", &UVCParameter::step},
    {"flags", &UVCParameter::flags},   {"progress", &UVCParameter::progress},
};

// A member read from `object` only when the value there is a JSON bool.
void readBool(const QJsonObject& object, const char* name, bool& field)
{
    const QJsonValue v = object.value(QLatin1String(name));
    if (v.isBool()) {
        field = v.toBool();
    }
}

// Signed 64-bit integer of a JSON number by `whole`, clamped to the range; 0 for NaN.
template <class Whole> qint64 toInt64(double d, Whole whole)
{
    // NaN has to go first: it compares false with both limits and would reach the cast, whose
    // result is then undefined.
    if (std::isnan(d)) {
        return 0;
    }
    // The literal is 2^63, one more than the largest qint64, which a double cannot hold exactly.
    // Hence >= and not >: 2^63 itself must be clamped too.
    if (d >= 9.2233720368547758e18) {
        return std::numeric_limits<qint64>::max();
    }
    if (d <= -9.2233720368547758e18) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(whole(d));
}

// The nearest one.
qint64 roundToInt64(double d)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return toInt64(d, [](double x) { return std::llround(x); });
}

// Drops the fraction: 2.9 gives 2 and -2.9 gives -2.
qint64 truncToInt64(double d)
{
    return toInt64(d, [](double x) { return std::trunc(x); });
}

}  // namespace

// Derives label and display flags from the key. EV gets the label "EV" and all four flags true,
// yet isAuto_ stays false, because isDefaultAuto_ only describes the parameter.
FilterParam::FilterParam(FilterParamKey key)
    : key_(key),
      label_(getStrByKey(key)),
      isImgAdjust_(getIsImgAdjustByKey(key)),
      isShowAuto_(getIsShowAutoByKey(key)),
      isShowLock_(getIsShowLockByKey(key)),
      isDefaultAuto_(key == FilterParamKey::EV || key == FilterParamKey::WhiteBalance)
{
}

// Auto mode follows the record: flags 1 means auto, and any other value counts as manual.
FilterParam::FilterParam(FilterParamKey key, const UVCParameter& param) : FilterParam(key)
{
    param_ = param;
    isAuto_ = param.flags == 1;
}

// Keys without a row give "Unknown", which getKeyByStr turns into None, so such a key does not
// survive a trip through its name.
QString FilterParam::getStrByKey(FilterParamKey key)
{
    return nameAt(kParamRows, keyIndex(key), QStringLiteral("Unknown"));
}

FilterParamKey FilterParam::getKeyByStr(const QString& name)
{
    const int i = rowOf(kParamRows, name);
    return i < 0 ? FilterParamKey::None : static_cast<FilterParamKey>(i);
}

const char* FilterParam::getTranslatedName(FilterParamKey key)
{
    const int i = keyIndex(key);
    return (i >= 0 && i < 12) ? kParamRows[i].translation : "Empty";
}

bool FilterParam::getIsImgAdjustByKey(FilterParamKey key)
{
    const int i = keyIndex(key);
    // Relies on the numbering: Brightness (0) to WhiteBalance (7) qualify, BacklightContrast (8)
    // and later ones do not.
    return i >= 0 && i <= 7;
}

bool FilterParam::getIsShowAutoByKey(FilterParamKey key)
{
    // Focus is in this list but not in the lock list, so it offers auto without a lock.
    return key == FilterParamKey::EV || key == FilterParamKey::WhiteBalance || key == FilterParamKey::Focus;
}

bool FilterParam::getIsShowLockByKey(FilterParamKey key)
{
    return key == FilterParamKey::EV || key == FilterParamKey::WhiteBalance;
}

QString FilterParam::getPowerLineFrequencyStrByKey(PowerLineFrequencyType type)
{
    switch (type) {
    case PowerLineFrequencyType::Hz50: return QStringLiteral("50Hz");
    case PowerLineFrequencyType::Hz60: return QStringLiteral("60Hz");
    default: return QStringLiteral("Unknown");
    }
}

PowerLineFrequencyType FilterParam::getPowerLineFrequencyKeyByStr(const QString& text)
{
    if (text == QLatin1String("50Hz")) {
        return PowerLineFrequencyType::Hz50;
    }
    if (text == QLatin1String("60Hz")) {
        return PowerLineFrequencyType::Hz60;
    }
    return PowerLineFrequencyType::Unknown;
}

// Call this after setParam or fromJson, which change the record's flags but leave isAuto_ as it
// was.
bool FilterParam::transferIsAuto()
{
    isAuto_ = param_.flags == 1;
    return isAuto_;
}

void FilterParam::setIsAutoAndFlags(bool isAuto)
{
    isAuto_ = isAuto;
    setFlagsByIsAuto(isAuto);
}

// Writes 1 for auto and 2 for manual and does not touch isAuto_; setIsAutoAndFlags is the call
// that keeps both in step.
void FilterParam::setFlagsByIsAuto(bool isAuto) { param_.flags = isAuto ? 1 : 2; }

// isAuto_ is not written; the mode survives only as flags inside "UvcParameter".
QJsonObject FilterParam::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("key"), getStrByKey(key_));
    o.insert(QStringLiteral("label"), label_);
    o.insert(QStringLiteral("isImgAdjust"), isImgAdjust_);
    o.insert(QStringLiteral("isShowAuto"), isShowAuto_);
    o.insert(QStringLiteral("isShowLock"), isShowLock_);
    o.insert(QStringLiteral("isDefaultAuto"), isDefaultAuto_);
    o.insert(QStringLiteral("UvcParameter"), toJsonUvcParam(param_));
    return o;
}

void FilterParam::fromJson(const QJsonObject& object)
{
    const QJsonValue keyValue = object.value(QStringLiteral("key"));
    if (!keyValue.isString()) {
        return;
    }
    const FilterParamKey key = getKeyByStr(keyValue.toString());
    // Both checks come before the first assignment, so an object without a known key changes
    // nothing.
    if (key == FilterParamKey::None) {
        return;
    }
    key_ = key;
    // Label and display flags come from the object and are not derived again from the new key;
    // those it lacks keep their previous values.
    const QJsonValue label = object.value(QStringLiteral("label"));
    if (label.isString()) {
        label_ = label.toString();
    }
    readBool(object, "isImgAdjust", isImgAdjust_);
    readBool(object, "isShowAuto", isShowAuto_);
    readBool(object, "isShowLock", isShowLock_);
    readBool(object, "isDefaultAuto", isDefaultAuto_);
    const QJsonValue uvc = object.value(QStringLiteral("UvcParameter"));
    if (uvc.isObject()) {
        fromJsonUvcParam(uvc.toObject(), param_);
    }
}

QJsonObject FilterParam::toJsonUvcParam(const UVCParameter& p)
{
    QJsonObject o;
    for (const UvcFieldRow& row : kUvcFieldRows) {
        o.insert(QLatin1String(row.name), p.*row.member);
    }
    return o;
}

void FilterParam::fromJsonUvcParam(const QJsonObject& object, UVCParameter& p)
{
    for (const UvcFieldRow& row : kUvcFieldRows) {
        const QJsonValue v = object.value(QLatin1String(row.name));
        if (v.isDouble()) {
            p.*row.member = roundToInt64(v.toDouble());
        }
    }
}

PresetFilterParam::PresetFilterParam(FilterParamKey key, qint64 value, bool isAuto)
    : key_(key), value_(value), isAuto_(isAuto)
{
}

QJsonObject PresetFilterParam::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("isAuto"), isAuto_);
    o.insert(QStringLiteral("key"), static_cast<qint32>(key_));
    // A double holds whole numbers exactly up to 2^53; larger values may lose their last digits.
    o.insert(QStringLiteral("value"), static_cast<double>(value_));
    return o;
}

void PresetFilterParam::fromJson(const QJsonObject& object)
{
    readBool(object, "isAuto", isAuto_);
    const QJsonValue key = object.value(QStringLiteral("key"));
    if (key.isDouble()) {
        // toInt(0) gives 0, which is Brightness, for a fractional number such as 2.5. Other ints
        // are taken without a range check, and those outside the table show up later as "Unknown".
        key_ = static_cast<FilterParamKey>(key.toInt(0));
    }
    const QJsonValue value = object.value(QStringLiteral("value"));
    if (value.isDouble()) {
        value_ = truncToInt64(value.toDouble());
    }
}

Filter::Filter(int id, FilterKey key, const QString& name, const QList<PresetFilterParam>& filterParams,
               bool isCustom, bool isDefault)
    : id_(id), key_(key), name_(name), filterParams_(filterParams), isCustom_(isCustom), isDefault_(isDefault)
{
    // Runs after the initialiser list because it reads key_. It happens once; a later setImg
    // replaces the result.
    img_ = getImgByKey();
}

QString Filter::getStrByKey(FilterKey key)
{
    return nameAt(kFilterRows, static_cast<int>(key), QStringLiteral("Unknown"));
}

QString Filter::getTranslatedName(const QString& name)
{
    const int i = rowOf(kFilterRows, name);
    return i < 0 ? QStringLiteral("Unknown") : LanguageManagerV2::getInstance()->vntr(kFilterRows[i].name);
}

FilterKey Filter::getKeyByStr(const QString& name)
{
    const int i = rowOf(kFilterRows, name);
    return i < 0 ? FilterKey::None : static_cast<FilterKey>(i);
}

QString Filter::getImgByKey() const
{
    const int i = static_cast<int>(key_);
    if (i < 0 || i >= 7) {
        return {};
    }
    // Bright, for example, gives "qrc:res2/data/image/picture/filter/Bright.png".
    return QStringLiteral("qrc") + QLatin1String(kFilterRows[i].img);
}
