/*
 * Translates exposure steps between the user interface and the device through one table that
 * serves all device types. Going to the device needs an exact match, whereas coming back accepts
 * any number and picks the nearest entry.
 */
#include "EvHelper.h"

#include <QDebug>

#include <cstdlib>

namespace {

EvHelper* makeTable()
{
    return new EvHelper();
}

constinit vn::Installed<EvHelper> g_installed{"EvHelper", &makeTable};

}  // namespace

// Returns a reference, so a table has to be present when this is called.
EvHelper& EvHelper::instance()
{
    return *g_installed.get();
}

vn::Installed<EvHelper>& EvHelper::installed()
{
    return g_installed;
}

void EvHelper::init()
{
    // Pairs of interface step and device value. Both columns must ascend, as getEvRange takes the
    // limits from the two ends.
    map_ = {{-13, 1},  {-12, 2},  {-11, 5},  {-10, 10},  {-9, 20},   {-8, 39},  {-7, 78},
            {-6, 156}, {-5, 312}, {-4, 625}, {-3, 1250}, {-2, 2500}, {-1, 5000}};
}

QList<QPair<int, int>> EvHelper::getEvMap(const DeviceType&) const
{
    return map_;
}

// Gives -13 and -1 with the table above; on an empty table min and max stay untouched.
bool EvHelper::getEvRange(const DeviceType&, int& min, int& max) const
{
    if (map_.isEmpty())
        return false;
    min = map_.first().first;
    max = map_.last().first;
    return true;
}

int EvHelper::uiToDevice(const DeviceType& type, int ui) const
{
    for (const auto& p : map_)
        if (p.first == ui)
            return p.second;
    // The type serves only the message. Step 0 is not in the table, for example, and yields -1.
    qWarning() << "EvHelper::uiToDevice Invalid UI value:" << ui << "deviceType:" << static_cast<quint32>(type);
    return -1;
}

int EvHelper::deviceToUi(const DeviceType& type, int device) const
{
    if (map_.isEmpty()) {
        qWarning() << "EvHelper::deviceToUi Failed to find matching UI value for device value:" << device
                   << "deviceType:" << static_cast<quint32>(type);
        return 0;
    }
    const QPair<int, int>* nearest = nullptr;
    long long best = 0;
    for (const auto& p : map_) {
        if (p.second == device)
            return p.first;
        // Widened before subtracting, so extreme int values cannot overflow.
        const long long d = std::llabs(static_cast<long long>(p.second) - device);
        // The strict comparison keeps the earlier entry on a tie: 15 is 5 away from both 10 and 20
        // and gives -10. A value of 100 is nearer to 78 than to 156 and gives -7.
        if (!nearest || d < best) {
            nearest = &p;
            best = d;
        }
    }
    return nearest->first;
}
