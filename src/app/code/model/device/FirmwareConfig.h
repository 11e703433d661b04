#pragma once

#include "DeviceType.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

// Firmware module of a device: 0 first module, 1 to 6 further modules (2 is
// the AI firmware), 7 the combined version, 8 the newest server version.
enum class FirmwareModule : qint32 {};

// Firmware version texts of one device and the feature tests on them.
class FirmwareConfig {
public:
    FirmwareConfig();

    QString firmwareVer(const FirmwareModule& module) const;
    void setFirmwareVer(FirmwareModule module, const QString& version);

    QString firmwareVersion() const { return firmwareVer(FirmwareModule(7)); }
    QString firmwareVersion1() const { return firmwareVer(FirmwareModule(1)); }
    QString firmwareVersion2() const { return firmwareVer(FirmwareModule(2)); }
    QString firmwareVersion3() const { return firmwareVer(FirmwareModule(3)); }
    void setFirmwareVersion(const QString& v) { setFirmwareVer(FirmwareModule(7), v); }
    void setFirmwareVersion1(const QString& v) { setFirmwareVer(FirmwareModule(1), v); }
    void setFirmwareVersion2(const QString& v) { setFirmwareVer(FirmwareModule(2), v); }
    void setFirmwareVersion3(const QString& v) { setFirmwareVer(FirmwareModule(3), v); }

    QString majorVer() const { return majorVer_; }
    void setMajorVer(const QString& v) { majorVer_ = v; }

    // Combined version over the listed modules (or every module but 7 and 8).
    // The type plays no part.
    QString generateAllVersions(DeviceType type, const QList<FirmwareModule>& modules) const;

    // Modules whose versions make up a model's combined version (module 7);
    // mapped product ids answer as their template.
    static QList<FirmwareModule> combinedVersionModules(DeviceType type);

    bool isAiFirmwareAtLeast(int major, int minor, int patch) const;
    bool supportsObjectTrackingTargetId() const { return isAiFirmwareAtLeast(1, 1, 1); }
    bool supportsGestureAvailability() const { return isAiFirmwareAtLeast(1, 1, 1); }
    bool supportsPowerOnPos() const { return isAiFirmwareAtLeast(1, 1, 9); }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& object);

    bool operator==(const FirmwareConfig&) const = default;

private:
    static const QMap<qint32, QString>& moduleKeys();

    QMap<qint32, QString> moduleVersions_;
    QString majorVer_;
};
