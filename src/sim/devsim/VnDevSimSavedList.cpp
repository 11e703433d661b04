#include "VnDevSimSavedList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace vn::sim {

std::string savedCameraKey(const std::string &id, int type)
{
    return std::to_string(type) + "_0_" + id;
}

bool addSavedCameraRecord(const std::string &path, const std::string &id, const std::string &name, std::string *error,
                          int type, const std::string &address)
{
    auto fail = [error](const std::string &text) {
        if (error)
            *error = text;
        return false;
    };
    const QString file = QString::fromStdString(path);
    QJsonObject root;
    if (QFile in(file); in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return fail("cannot read " + path);
        const QByteArray text = in.readAll();
        QJsonParseError parse{};
        const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
        if (!text.trimmed().isEmpty()) {
            if (!doc.isObject())
                return fail(path + " is not a saved device list, left unchanged");
            root = doc.object();
        }
    }
    const QString key = QString::fromStdString(savedCameraKey(id, type));
    QJsonObject record = root.value(key).toObject();
    record.insert("deviceKey", key);
    // The registry finds the record by the camera's name; the serial number ends with its id.
    record.insert("deviceSn", QString::fromStdString(id));
    record.insert("productName", QString::fromStdString(name));
    record.insert("deviceName", QString::fromStdString(name));
    record.insert("deviceType", type);
    record.insert("productId", type);
    record.insert("connectedType", 2);
    if (!address.empty())
        record.insert("netLinkAddress", QString::fromStdString(address));
    root.insert(key, record);

    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return fail("cannot write " + path);
    out.write(QJsonDocument(root).toJson());
    if (!out.commit())
        return fail("cannot write " + path);
    return true;
}

}  // namespace vn::sim
