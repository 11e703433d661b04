#pragma once

#include "DeviceType.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QString>

// One registered mapping of an unsupported id pair onto a supported model.
struct BackdoorDeviceEntry {
    quint16 vid = 0;
    quint16 pid = 0;
    DeviceType templatePid = kUnknownDeviceType;
    QString note;
};

// Reads the user's "deviceBackdoor.json" once (until reset()) and answers which
// model a mapped product id behaves as. Written on the main thread at start-up
// and reset at the end of shutdown only; read without a lock in between.
class BackdoorDeviceConfig {
public:
    BackdoorDeviceConfig() = delete;

    static constexpr const char* kFileName = "deviceBackdoor.json";

    // Folder that holds the file (the per-user configuration folder, ending in
    // "/"). Must be set before load(); without it nothing is read.
    static void setConfigFolder(const QString& folder);
    static QString configFolder();

    static void load();
    // Takes the mappings of an already parsed "deviceBackdoor.json" document, as
    // load() takes the file's (for tests and fuzzing); later load() calls do nothing.
    static void loadDocument(const QJsonDocument& doc);
    static bool isEmpty();
    static const QList<BackdoorDeviceEntry>& entries();
    static bool isBackdoorDevice(DeviceType type);
    // The template of a registered pid, else the type itself (one step only).
    static DeviceType resolveTemplate(DeviceType type);

    // Reads one id: a JSON number (decimal) or hexadecimal text with or
    // without "0x"; 0 when invalid or outside 1..65535.
    static quint16 parseBackdoorId(const QJsonValue& value);

    // Forgets everything loaded, so that the next load() reads the file again.
    static void reset();
};
