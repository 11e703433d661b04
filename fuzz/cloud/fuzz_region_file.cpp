// region.json on arbitrary bytes: domestic only for an object whose "region" is the
// number 0, global for everything else.
#include "../app/FuzzQuiet.h"
#include "RegionManager.h"

#include <QJsonDocument>
#include <QJsonObject>

using vn::fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = vn::fuzz::bytesOf(data, size);
    const RegionType r = RegionManager::parsePersistedRegion(in);
    const QJsonDocument doc = QJsonDocument::fromJson(in);
    const QJsonValue v = doc.object().value(QStringLiteral("region"));
    const bool domestic = doc.isObject() && v.isDouble() && v.toInt(-1) == 0;
    check((r == RegionType::Domestic) == domestic, "domestic exactly for {\"region\":0}");
    check(r == RegionType::Domestic || r == RegionType::Global, "one of the two regions");
    return 0;
}
