#include "ImageSourceLoader.h"

#include <QDir>

QStringList ImageSourceLoader::getFilterJsons()
{
    const QDir dir(QStringLiteral(":/json"));
    QStringList list;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        list.append(QDir::cleanPath(QStringLiteral(":/json/") + name));
    }
    return list;
}

QStringList ImageSourceLoader::getFilterJsonsByPath(const QString& folder)
{
    const QDir dir(folder);
    QStringList list;
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        list.append(info.filePath());
    }
    return list;
}

DeviceType ImageSourceLoader::getFilterType(DeviceType type)
{
    switch (quint32(type)) {
    case 0x00C0: case 0x00C6: case 0x00C7: case 0x00C8: case 0x00E1:
    case 0x00E6: case 0x0111: case 0x0137: case 0x7609: case 0xFFFF:
        return toDeviceType(0x00C0);
    default:
        return type;
    }
}

bool ImageSourceLoader::checkIsOldHIDProtocol(DeviceType type)
{
    switch (quint32(type)) {
    case 0x009B: case 0x00A5: case 0x00E6: case 0x0110:
        return true;
    default:
        return false;
    }
}

bool ImageSourceLoader::checkFlipIsUVCControl(DeviceType type)
{
    switch (quint32(type)) {
    case 0x00A5: case 0x00E1: case 0x00E6: case 0x0111: case 0x0137:
        return true;
    default:
        return false;
    }
}
