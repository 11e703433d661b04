#include "FirmwareConfig.h"

#include "BackdoorDeviceConfig.h"

#include <QVersionNumber>

const QMap<qint32, QString>& FirmwareConfig::moduleKeys()
{
    static const QMap<qint32, QString> keys = {
        {1, QStringLiteral("firmwareVersion1")}, {2, QStringLiteral("firmwareVersion2")},
        {3, QStringLiteral("firmwareVersion3")}, {4, QStringLiteral("firmwareVersion4")},
        {5, QStringLiteral("firmwareVersion5")}, {6, QStringLiteral("firmwareVersion6")},
        {7, QStringLiteral("firmwareVersion")},  {8, QStringLiteral("newestVersion")},
    };
    return keys;
}

FirmwareConfig::FirmwareConfig()
{
    for (qint32 m = 1; m <= 8; ++m) {
        moduleVersions_.insert(m, QStringLiteral("0.0.0"));
    }
}

QString FirmwareConfig::firmwareVer(const FirmwareModule& module) const
{
    return moduleVersions_.value(static_cast<qint32>(module));
}

void FirmwareConfig::setFirmwareVer(FirmwareModule module, const QString& version)
{
    moduleVersions_.insert(static_cast<qint32>(module), version);
}

QString FirmwareConfig::generateAllVersions(DeviceType /*type*/, const QList<FirmwareModule>& modules) const
{
    QString out;
    auto append = [&out](const QString& text) {
        if (text.isEmpty()) {
            return;
        }
        if (!out.isEmpty()) {
            out += QLatin1Char('/');
        }
        out += text;
    };
    if (!modules.isEmpty()) {
        for (const FirmwareModule& m : modules) {
            auto it = moduleVersions_.constFind(static_cast<qint32>(m));
            if (it != moduleVersions_.constEnd()) {
                append(it.value());
            }
        }
    } else {
        for (auto it = moduleVersions_.constBegin(); it != moduleVersions_.constEnd(); ++it) {
            if (it.key() != 7 && it.key() != 8) {
                append(it.value());
            }
        }
    }
    return out;
}

bool FirmwareConfig::isAiFirmwareAtLeast(int major, int minor, int patch) const
{
    QString text = firmwareVer(FirmwareModule(2)).trimmed();
    if (text.startsWith(QLatin1Char('v'), Qt::CaseInsensitive)) {
        text.remove(0, 1);
    }
    qsizetype suffix = -1;
    const QVersionNumber v = QVersionNumber::fromString(text, &suffix);
    if (v.isNull() || suffix != text.size() || v.segmentCount() != 3) {
        return false;
    }
    return QVersionNumber::compare(v, QVersionNumber(major, minor, patch)) >= 0;
}

QJsonObject FirmwareConfig::toJson() const
{
    QJsonObject o;
    const auto& keys = moduleKeys();
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        o.insert(it.value(), moduleVersions_.value(it.key()));
    }
    o.insert(QStringLiteral("majorVer"), majorVer_);
    return o;
}

void FirmwareConfig::fromJson(const QJsonObject& o)
{
    const auto& keys = moduleKeys();
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        if (o.contains(it.value())) {
            moduleVersions_.insert(it.key(), o.value(it.value()).toString());
        }
    }
    if (o.contains(QLatin1String("majorVer"))) {
        majorVer_ = o.value(QLatin1String("majorVer")).toString();
    }
}

QList<FirmwareModule> FirmwareConfig::combinedVersionModules(DeviceType type)
{
    auto modules = [](std::initializer_list<int> list) {
        QList<FirmwareModule> out;
        for (int m : list) {
            out.append(FirmwareModule(m));
        }
        return out;
    };
    switch (quint32(BackdoorDeviceConfig::resolveTemplate(type))) {
    case 0x00C0: case 0x0102: case 0x0116: case 0x0118:
        return modules({0, 2, 3});
    case 0x00C6: case 0x00C7: case 0x00C8:
        return modules({0, 2});
    case 0x00DB:
        return modules({2});
    case 0x00DD: case 0x0126:
        return modules({1, 2, 3, 4, 6});
    default:
        return modules({0});
    }
}
