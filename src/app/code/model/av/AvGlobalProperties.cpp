#include "AvGlobalProperties.h"

#include <QDebug>

AvGlobalProperties* AvGlobalProperties::instance()
{
    static AvGlobalProperties store;
    return &store;
}

AvGlobalProperties::~AvGlobalProperties()
{
    qInfo() << "~AvGlobalProperties()";
}

void AvGlobalProperties::set(AvKey key, const QVariant& value)
{
    QWriteLocker locker(&lock_);
    values_.insert(key, value);
}

QVariant AvGlobalProperties::get(AvKey key) const
{
    QReadLocker locker(&lock_);
    return values_.value(key);
}

uint32_t AvGlobalProperties::getUint32(AvKey key) const
{
    return get(key).toUInt();
}

int AvGlobalProperties::getInt(AvKey key) const
{
    return get(key).toInt();
}

QString AvGlobalProperties::getStr(AvKey key) const
{
    return get(key).toString();
}

bool AvGlobalProperties::getBool(AvKey key, bool defaultValue) const
{
    QReadLocker locker(&lock_);
    const auto it = values_.constFind(key);
    if (it == values_.constEnd() || !it->canConvert<bool>())
        return defaultValue;
    return it->toBool();
}
