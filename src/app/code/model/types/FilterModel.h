/*
 * Pairs each parameter key with either a device's full UVC record or just a preset value, and
 * groups the preset values into filters. A FilterParam holds its auto mode twice, in isAuto_ and
 * in the record's flags, and several setters change only one of them. The types share no state and
 * hold their data by value, so a changed copy has to be set back to take effect.
 */
#pragma once

// Image parameters of a camera and named filter presets: plain copyable values.

#include "UVCParameter.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

// Image parameter key; 18 means no key.
enum class FilterParamKey : qint32 {
    // The numbers are table rows in the source file and are stored in preset JSON, so existing
    // ones must keep their meaning.
    Brightness = 0,
    Contrast = 1,
    EV = 2,
    Gain = 3,
    Sharpness = 4,
    Saturation = 5,
    Hue = 6,
    WhiteBalance = 7,
    BacklightContrast = 8,
    PowerLineFrequency = 9,
    Zoom = 10,
    Focus = 11,
    // From here to Iris the keys have no name row: their name is "Unknown", their translation key
    // is "Empty", and a saved FilterParam with such a key is ignored on reading.
    Roll = 12,
    Gamma = 13,
    ColorEnable = 14,
    Pan = 15,
    Tilt = 16,
    Iris = 17,
    None = 18,
};

inline size_t qHash(FilterParamKey key, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<qint32>(key), seed);
}

// Built-in filter preset kinds; 7 is no known preset.
enum class FilterKey : qint32 {
    // These values index the thumbnail and name table, so a new preset needs a row at the same
    // position.
    Default = 0,
    Custom = 1,
    Bright = 2,
    Nostalgia = 3,
    Blues = 4,
    Cold = 5,
    Vivid = 6,
    None = 7,
};

inline size_t qHash(FilterKey key, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<qint32>(key), seed);
}

// Anti-flicker frequency; 0 is what an unknown text gives.
enum class PowerLineFrequencyType : qint32 {
    Unknown = 0,
    Hz50 = 1,
    Hz60 = 2,
};

// One image parameter of one device.
class FilterParam {
public:
    // Leaves the label empty and the display flags false, since nothing is derived from the
    // default key; useful as a target for fromJson.
    FilterParam() = default;
    explicit FilterParam(FilterParamKey key);
    FilterParam(FilterParamKey key, const UVCParameter& param);

    static QString getStrByKey(FilterParamKey key);
    static FilterParamKey getKeyByStr(const QString& name);
    // Translation key of the parameter's name ("Empty" when it has none).
    static const char* getTranslatedName(FilterParamKey key);
    static bool getIsImgAdjustByKey(FilterParamKey key);
    static bool getIsShowAutoByKey(FilterParamKey key);
    static bool getIsShowLockByKey(FilterParamKey key);
    static QString getPowerLineFrequencyStrByKey(PowerLineFrequencyType type);
    static PowerLineFrequencyType getPowerLineFrequencyKeyByStr(const QString& text);

    FilterParamKey getKey() const { return key_; }
    QString getLabel() const { return label_; }
    bool getIsImgAdjust() const { return isImgAdjust_; }
    bool getIsShowAuto() const { return isShowAuto_; }
    bool getIsShowLock() const { return isShowLock_; }
    bool getIsDefaultAuto() const { return isDefaultAuto_; }

    bool getIsAuto() const { return isAuto_; }
    // Changes only the cached flag, so getIsAuto() and getIsAutoByFlags() can disagree until
    // setFlagsByIsAuto or transferIsAuto runs.
    void setIsAuto(bool isAuto) { isAuto_ = isAuto; }
    bool transferIsAuto();
    void setIsAutoAndFlags(bool isAuto);
    void setFlagsByIsAuto(bool isAuto);
    bool getIsAutoByFlags() const { return param_.flags == 1; }
    qint64 getFlags() const { return param_.flags; }

    qint64 getVal() const { return param_.val; }
    // Stores the value as given, without comparing it with the record's min and max.
    void setVal(qint64 val) { param_.val = val; }
    qint64 getMin() const { return param_.min; }
    qint64 getMax() const { return param_.max; }
    // Returns a copy; edits to it reach this object only through setParam.
    UVCParameter getParam() const { return param_; }
    // Replaces the whole record, flags included, but not isAuto_; transferIsAuto() brings that in
    // line.
    void setParam(const UVCParameter& param) { param_ = param; }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& object);
    static QJsonObject toJsonUvcParam(const UVCParameter& param);
    // Updates param in place: {"val": 5} changes val and leaves the other members as they were.
    static void fromJsonUvcParam(const QJsonObject& object, UVCParameter& param);

private:
    FilterParamKey key_ = FilterParamKey::BacklightContrast;
    QString label_;
    bool isImgAdjust_ = false;
    bool isShowAuto_ = false;
    bool isAuto_ = false;
    bool isShowLock_ = false;
    bool isDefaultAuto_ = false;
    UVCParameter param_;
};

// One parameter value inside a filter preset.
class PresetFilterParam {
public:
    PresetFilterParam() = default;
    PresetFilterParam(FilterParamKey key, qint64 value, bool isAuto);

    FilterParamKey getKey() const { return key_; }
    qint64 getValue() const { return value_; }
    bool getIsAuto() const { return isAuto_; }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& object);

    // Compares key, value and auto flag; Filter's own comparison relies on this for its list.
    bool operator==(const PresetFilterParam&) const = default;

private:
    FilterParamKey key_ = FilterParamKey::BacklightContrast;
    qint64 value_ = 0;
    bool isAuto_ = false;
};

// One named image-filter preset.
class Filter {
public:
    Filter() = default;
    Filter(int id, FilterKey key, const QString& name, const QList<PresetFilterParam>& filterParams,
           bool isCustom, bool isDefault);

    static QString getStrByKey(FilterKey key);
    static FilterKey getKeyByStr(const QString& name);
    // The current UI text of a preset name; "Unknown" for a name that is none of the seven.
    static QString getTranslatedName(const QString& name);

    int getId() const { return id_; }
    FilterKey getKey() const { return key_; }
    QString getName() const { return name_; }
    QString getImg() const { return img_; }
    // Overrides the thumbnail the constructor chose from the key; getImgByKey() still returns the
    // original one.
    void setImg(const QString& img) { img_ = img; }
    QList<PresetFilterParam> getFilterParams() const { return filterParams_; }
    void setFilterParams(const QList<PresetFilterParam>& params) { filterParams_ = params; }
    bool getIsCustom() const { return isCustom_; }
    bool getIsDefault() const { return isDefault_; }
    // Thumbnail of the filter's own key: "qrc" + resource path, or empty.
    QString getImgByKey() const;

    // Compares id and image path too, so two presets with equal parameters but different
    // thumbnails are not equal.
    bool operator==(const Filter&) const = default;

private:
    int id_ = 1;
    FilterKey key_ = FilterKey::Default;
    QString name_;
    // Empty in a default-constructed Filter even though its key is Default, because only the other
    // constructor looks the thumbnail up.
    QString img_;
    QList<PresetFilterParam> filterParams_;
    bool isCustom_ = false;
    bool isDefault_ = false;
};
