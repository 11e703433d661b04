#include "BackdoorDeviceConfig.h"

#include "FileStoreManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

struct BackdoorState {
    QString folder;
    bool loaded = false;
    QList<BackdoorDeviceEntry> entries;
    QHash<quint32, DeviceType> templateByPid;
};

BackdoorState& state()
{
    static BackdoorState s;
    return s;
}

QString hex(quint32 v) { return QString::number(v, 16); }

void readEntries(const QJsonDocument& doc, const QString& path);

}  // namespace

void BackdoorDeviceConfig::setConfigFolder(const QString& folder) { state().folder = folder; }

QString BackdoorDeviceConfig::configFolder() { return state().folder; }

quint16 BackdoorDeviceConfig::parseBackdoorId(const QJsonValue& value)
{
    if (value.isDouble()) {
        const int v = value.toInt(0);  // fractional or out of range gives 0
        return (v >= 1 && v <= 0xFFFF) ? static_cast<quint16>(v) : 0;
    }
    QString text = value.toString().trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        text = text.mid(2);
    }
    bool ok = false;
    const uint v = text.toUInt(&ok, 16);
    return (ok && v >= 1 && v <= 0xFFFF) ? static_cast<quint16>(v) : 0;
}

void BackdoorDeviceConfig::load()
{
    BackdoorState& s = state();
    if (s.loaded) {
        return;
    }
    s.loaded = true;

    const QString path = s.folder + QLatin1String(kFileName);
    if (s.folder.isEmpty() || !QFile::exists(path)) {
        qInfo().noquote() << "[BackdoorDeviceConfig] no backdoor file, skip:" << path;
        return;
    }
    readEntries(FileStoreManager::readJsonDocumentFromFile(path), path);
}

void BackdoorDeviceConfig::loadDocument(const QJsonDocument& doc)
{
    BackdoorState& s = state();
    if (s.loaded) {
        return;
    }
    s.loaded = true;
    readEntries(doc, s.folder + QLatin1String(kFileName));
}

namespace {

void readEntries(const QJsonDocument& doc, const QString& path)
{
    BackdoorState& s = state();
    if (doc.isNull() || !doc.isObject()) {
        qWarning().noquote() << "[BackdoorDeviceConfig] parse failed, backdoor not applied:" << path;
        return;
    }
    const QJsonArray devices = doc.object().value(QLatin1String("devices")).toArray();
    for (const QJsonValue& item : devices) {
        const QJsonObject obj = item.toObject();
        BackdoorDeviceEntry e;
        const quint16 templatePid = BackdoorDeviceConfig::parseBackdoorId(obj.value(QLatin1String("templatePid")));
        e.pid = BackdoorDeviceConfig::parseBackdoorId(obj.value(QLatin1String("pid")));
        e.vid = obj.contains(QLatin1String("vid")) ? BackdoorDeviceConfig::parseBackdoorId(obj.value(QLatin1String("vid")))
                                                   : quint16(0x328F);
        e.note = obj.value(QLatin1String("note")).toString();
        e.templatePid = toDeviceType(templatePid);
        if (e.pid == 0 || templatePid == 0 || e.vid == 0) {
            qWarning().noquote() << "[BackdoorDeviceConfig] skip invalid entry:"
                                 << QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
            continue;
        }
        if (templatePid == e.pid) {
            qWarning().noquote() << "[BackdoorDeviceConfig] pid equals templatePid, skip:" << hex(e.pid);
            continue;
        }
        if (s.templateByPid.contains(e.pid)) {
            qWarning().noquote() << "[BackdoorDeviceConfig] duplicated pid, skip:" << hex(e.pid);
            continue;
        }
        s.entries.append(e);
        s.templateByPid.insert(e.pid, e.templatePid);
        qWarning().noquote() << "[BackdoorDeviceConfig] backdoor device registered, vid:" << hex(e.vid)
                             << "| pid:" << hex(e.pid) << "| templatePid:" << hex(templatePid)
                             << "| note:" << e.note;
    }
}

}  // namespace

bool BackdoorDeviceConfig::isEmpty() { return state().entries.isEmpty(); }

const QList<BackdoorDeviceEntry>& BackdoorDeviceConfig::entries() { return state().entries; }

bool BackdoorDeviceConfig::isBackdoorDevice(DeviceType type) { return state().templateByPid.contains(type); }

DeviceType BackdoorDeviceConfig::resolveTemplate(DeviceType type)
{
    const auto& map = state().templateByPid;
    auto it = map.constFind(type);
    return it == map.constEnd() ? type : it.value();
}

void BackdoorDeviceConfig::reset()
{
    BackdoorState& s = state();
    s.loaded = false;
    s.entries.clear();
    s.templateByPid.clear();
}
