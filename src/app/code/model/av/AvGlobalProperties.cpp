#include "AvGlobalProperties.h"

#include <QDebug>

#include <cassert>

namespace {

AvGlobalProperties* makeStore()
{
    return AvGlobalProperties::create().release();
}

constinit vn::Installed<AvGlobalProperties> g_installed{"AvGlobalProperties", &makeStore};

}  // namespace

AvGlobalProperties* AvGlobalProperties::instance()
{
    AvGlobalProperties* store = g_installed.get();
    assert(store);
    return store;
}

vn::Installed<AvGlobalProperties>& AvGlobalProperties::installed()
{
    return g_installed;
}

std::unique_ptr<AvGlobalProperties> AvGlobalProperties::create()
{
    return std::unique_ptr<AvGlobalProperties>(new AvGlobalProperties());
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
