#include "PreviewConfigManager.h"

#include "BackdoorDeviceConfig.h"
#include "ImageSourceLoader.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cassert>
#include <limits>

namespace {

// "0x00c0" or "00C0"; 0 when it is no base-16 number within the signed 32-bit range.
int productId(const QString& text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    bool ok = false;
    const qlonglong v = digits.toLongLong(&ok, 16);
    if (!ok || digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')) ||
        v > std::numeric_limits<qint32>::max())
        return 0;
    return int(v);
}

QList<int> productIds(const QJsonObject& root)
{
    QList<int> ids;
    for (const QJsonValue& v : root.value(QLatin1String("DeviceType")).toArray())
        if (v.isString())
            ids << productId(v.toString());
    return ids;
}

int intOf(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toInt(0);
}

bool hasAll(const QJsonObject& o, std::initializer_list<const char*> keys)
{
    for (const char* k : keys)
        if (!o.contains(QLatin1String(k)))
            return false;
    return true;
}

PushPullParam paramOf(const QJsonObject& o)
{
    return PushPullParam(uint(intOf(o, "width")), uint(intOf(o, "height")), uint(intOf(o, "fps")), 0, 0, 0);
}

bool sameFormat(const PushPullParam& a, const PushPullParam& b)
{
    return a.width() == b.width() && a.height() == b.height() && a.fps() == b.fps();
}

// A format another file already gave the model is not offered twice.
void appendOnce(QList<PushPullParam>& list, const PushPullParam& p)
{
    for (const PushPullParam& have : list)
        if (sameFormat(have, p))
            return;
    list << p;
}

}  // namespace

QString DevicePreviewEtc::text() const
{
    QString s = QStringLiteral("dynamicResolution:%1 defaultResolution:%2 ")
                    .arg(dynamicResolution ? 1 : 0)
                    .arg(defaultResolution ? defaultResolution->print() : QStringLiteral("none"));
    for (const PushPullParam& p : pushPullList)
        s += QLatin1Char('[') + p.print() + QLatin1String("] ");
    return s;
}

namespace {

PreviewConfigManager* makeTable()
{
    return new PreviewConfigManager();
}

constinit vn::Installed<PreviewConfigManager> g_installed{"PreviewConfigManager", &makeTable};

}  // namespace

PreviewConfigManager& PreviewConfigManager::Instance()
{
    PreviewConfigManager* table = g_installed.get();
    assert(table);
    return *table;
}

vn::Installed<PreviewConfigManager>& PreviewConfigManager::installed()
{
    return g_installed;
}

PreviewConfigManager::PreviewConfigManager() : PreviewConfigManager(QString::fromLatin1(kPresetFolder)) {}

PreviewConfigManager::PreviewConfigManager(const QString& folder) : folder_(folder)
{
    loadAllTypeFilters();
}

void PreviewConfigManager::loadAllTypeFilters()
{
    previewEtcs_.clear();
    defaultPreviewEtc_.pushPullList.clear();
    const QStringList paths = ImageSourceLoader::getFilterJsonsByPath(folder_);
    qInfo() << "list = " << paths;
    for (const QString& path : paths) {
        if (loadFiltersFromFile(path))
            qInfo().noquote() << QStringLiteral("read %1 suc.").arg(path);
        else
            qWarning().noquote() << "Failed to load filters:" << path;
    }
}

bool PreviewConfigManager::loadFiltersFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Failed to open json file:" << file.errorString() << path;
        return false;
    }
    QByteArray text = file.readAll();
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject()) {
        qWarning().noquote() << "Invalid JSON format in json file" << path;
        return false;
    }
    const QJsonObject root = doc.object();
    if (!root.contains(QLatin1String("preview"))) {
        qWarning().noquote() << QStringLiteral("Can not find %1 from %2").arg(QStringLiteral("preview"), path);
        return false;
    }
    const bool isDefault = path.contains(QLatin1String("default"));
    const QList<int> ids = productIds(root);
    const QJsonObject preview = root.value(QLatin1String("preview")).toObject();

    auto forEachEntry = [&](const auto& change) {
        if (isDefault) {
            change(defaultPreviewEtc_);
            return;
        }
        for (int id : ids)
            change(previewEtcs_[id]);
    };

    if (preview.contains(QLatin1String("dynamicResolution"))) {
        const bool dynamic = preview.value(QLatin1String("dynamicResolution")).toBool(false);
        forEachEntry([&](DevicePreviewEtc& e) { e.dynamicResolution = dynamic; });
    }
    const QJsonValue defaultValue = preview.value(QLatin1String("defaultResolution"));
    if (defaultValue.isObject() && hasAll(defaultValue.toObject(), {"width", "height", "fps"})) {
        const PushPullParam p = paramOf(defaultValue.toObject());
        forEachEntry([&](DevicePreviewEtc& e) { e.defaultResolution = p; });
        qInfo().noquote() << "defaultResolution:" << p.print();
    }
    for (const QJsonValue& v : preview.value(QLatin1String("pushPullList")).toArray()) {
        if (!v.isObject() || !hasAll(v.toObject(), {"name", "width", "height", "fps"}))
            continue;
        const PushPullParam p = paramOf(v.toObject());
        forEachEntry([&](DevicePreviewEtc& e) { appendOnce(e.pushPullList, p); });
    }

    if (isDefault) {
        qInfo().noquote() << QStringLiteral("deaultPreviewEtc:%1").arg(defaultPreviewEtc_.text());
    } else {
        for (auto it = previewEtcs_.cbegin(); it != previewEtcs_.cend(); ++it)
            qInfo().noquote() << QStringLiteral("key:%1 value:%2").arg(it.key()).arg(it.value().text());
    }
    return true;
}

DevicePreviewEtc& PreviewConfigManager::getDevicePreviewEtc(const DeviceType& type)
{
    const int t = int(BackdoorDeviceConfig::resolveTemplate(type));
    auto it = previewEtcs_.find(t);
    if (it != previewEtcs_.end())
        return it.value();
    return defaultPreviewEtc_;
}
