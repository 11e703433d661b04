#pragma once

#include "FileStoreManager.h"

#include <QByteArray>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace vn::vm {

// Reads the view model's settings file at `path` and hands its object to `apply`. A file
// that is no JSON object is set aside; a missing one is only logged.
template <typename Apply> void readSettingsJson(const QString& path, Apply&& apply)
{
    QByteArray bytes;
    switch (FileStoreManager::readSettingsFile(path, bytes)) {
    case FileStoreManager::SettingsRead::Ok: {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        if (!doc.isObject()) {
            qWarning() << "doc is not a json file." << doc.toJson();
            FileStoreManager::setAsideDamaged(path, QStringLiteral("not a JSON object"));
        } else {
            apply(doc.object());
        }
        break;
    }
    case FileStoreManager::SettingsRead::Missing: qWarning() << "Coundn't open json file." << path; break;
    case FileStoreManager::SettingsRead::Damaged: break;
    }
    qInfo() << "read json finish.";
}

}  // namespace vn::vm
