#include "VnHidConfig.h"

#include "FileStoreManager.h"

#include <QDebug>
#include <QJsonDocument>

namespace {

template <typename K> QString nameOf(const QMap<K, VnHidNameEntry>& table, K value)
{
    const auto it = table.constFind(value);
    return it == table.constEnd() ? QString() : it->name;
}

// Sets `value` from a string member that names an entry; anything else leaves it.
template <typename K>
bool readName(const QJsonObject& json, const char* key, const QMap<K, VnHidNameEntry>& table, K& value)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (!v.isString())
        return false;
    const QString text = v.toString();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (it->name == text) {
            value = it.key();
            return true;
        }
    }
    return false;
}

void readBool(const QJsonObject& json, const char* key, bool& value)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isBool())
        value = v.toBool();
}

}  // namespace

VnHidConfig::VnHidConfig()
{
    musicModeNames_.insert(0, {QStringLiteral("None"), QStringLiteral("No Audio Mode"), 0});
    musicModeNames_.insert(2, {QStringLiteral("Live"), QStringLiteral("Live Boost Mode"), 1});
    musicModeNames_.insert(1, {QStringLiteral("Denoise"), QStringLiteral("Background Noise Reduction"), 2});
    musicModeNames_.insert(3, {QStringLiteral("Original"), QStringLiteral("Original Mode"), 3});

    smartCompositionNames_.insert(0, {QStringLiteral("None"), QStringLiteral("No Smart Composition"), 0});
    smartCompositionNames_.insert(1, {QStringLiteral("Face"), QStringLiteral("Face Tracking"), 1});
    smartCompositionNames_.insert(2, {QStringLiteral("HalfBody"), QStringLiteral("Half Body Tracking"), 2});
    smartCompositionNames_.insert(3, {QStringLiteral("FullBody"), QStringLiteral("Full Body Tracking"), 3});

    focusWayNames_.insert(0, {QStringLiteral("None"), QStringLiteral("No Focus Way"), 0});
    focusWayNames_.insert(1, {QStringLiteral("Face"), QStringLiteral("Face Focus"), 1});
    focusWayNames_.insert(2, {QStringLiteral("Center"), QStringLiteral("Center Focus"), 2});
    focusWayNames_.insert(3, {QStringLiteral("Custom"), QStringLiteral("Custom Focus"), 3});

    // "Horizonal" is the stored spelling.
    const char* reverse[] = {"Normal", "Horizonal", "Vertical", "Both", "Auto"};
    for (int i = 0; i < 5; ++i)
        reverseTypeNames_.insert(quint8(i), {QString::fromLatin1(reverse[i]), QString::fromLatin1(reverse[i]), i});
}

QJsonObject VnHidConfig::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("musicMode"), nameOf(musicModeNames_, quint8(musicMode_)));
    json.insert(QStringLiteral("musicModeForUI"), nameOf(musicModeNames_, quint8(musicModeForUI_)));
    json.insert(QStringLiteral("smartComposition"), nameOf(smartCompositionNames_, qint32(smartComposition_)));
    json.insert(QStringLiteral("focusWay"), nameOf(focusWayNames_, qint32(focusWay_)));
    QJsonObject square;
    square.insert(QStringLiteral("x"), int(focusWaySquareInfo_.x));
    square.insert(QStringLiteral("y"), int(focusWaySquareInfo_.y));
    square.insert(QStringLiteral("w"), int(focusWaySquareInfo_.w));
    square.insert(QStringLiteral("h"), int(focusWaySquareInfo_.h));
    json.insert(QStringLiteral("focusWaySquareInfo"), square);
    json.insert(QStringLiteral("reverseType"), nameOf(reverseTypeNames_, quint8(reverseType_)));
    json.insert(QStringLiteral("isHorizontalFliped"), isHorizontalFliped_);
    json.insert(QStringLiteral("isVerticalFliped"), isVerticalFliped_);
    json.insert(QStringLiteral("isWbLocked"), isWbLocked_);
    json.insert(QStringLiteral("isEvLocked"), isEvLocked_);
    json.insert(QStringLiteral("isFocusLocked"), isFocusLocked_);
    return json;
}

void VnHidConfig::fromJson(const QJsonObject& json)
{
    quint8 u8 = 0;
    if (readName(json, "musicMode", musicModeNames_, u8 = quint8(musicMode_)))
        musicMode_ = MusicMode(u8);
    if (readName(json, "musicModeForUI", musicModeNames_, u8 = quint8(musicModeForUI_)))
        musicModeForUI_ = MusicMode(u8);
    qint32 i32 = 0;
    if (readName(json, "smartComposition", smartCompositionNames_, i32 = qint32(smartComposition_)))
        smartComposition_ = SmartComposition(i32);
    if (readName(json, "focusWay", focusWayNames_, i32 = qint32(focusWay_)))
        focusWay_ = FocusWay(i32);
    const QJsonValue square = json.value(QStringLiteral("focusWaySquareInfo"));
    if (square.isObject()) {
        const QJsonObject o = square.toObject();
        // Each coordinate keeps its low eight bits.
        auto byteOf = [&o](const char* k) { return quint8(o.value(QLatin1String(k)).toInteger(0) & 0xFF); };
        focusWaySquareInfo_ = SquareInfo{byteOf("x"), byteOf("y"), byteOf("w"), byteOf("h")};
    }
    if (readName(json, "reverseType", reverseTypeNames_, u8 = quint8(reverseType_)))
        reverseType_ = ReverseType(u8);
    readBool(json, "isHorizontalFliped", isHorizontalFliped_);
    readBool(json, "isVerticalFliped", isVerticalFliped_);
    readBool(json, "isWbLocked", isWbLocked_);
    readBool(json, "isEvLocked", isEvLocked_);
    readBool(json, "isFocusLocked", isFocusLocked_);
    qDebug() << "isHorizontalFliped" << isHorizontalFliped_ << isVerticalFliped_;
}

void VnHidConfig::loadConfig(const QString& path)
{
    const QJsonDocument doc = FileStoreManager::readJsonDocumentFromFile(path);
    QJsonObject object;
    if (doc.isNull() || !doc.isObject())
        qWarning() << "Failed to load or parse JSON document.";
    else
        object = doc.object();
    fromJson(object);
}
