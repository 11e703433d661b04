/*
 * Answers which capability bits a device model has, from a table of 64-bit masks filled once by
 * the constructor. Queries about one model go through getCapabilities, which maps the type to its
 * template before the lookup, and then test bits of the returned mask. The two list queries walk
 * the table instead, so they report only types that have a row of their own.
 */
#include "DeviceCapabilityConfig.h"

#include "BackdoorDeviceConfig.h"

#include <QDebug>

namespace {

DeviceCapabilityConfig* makeTable()
{
    return new DeviceCapabilityConfig();
}

// constinit makes the holder ready before any dynamic initialisation runs, so other static objects
// can reach it whatever their order.
constinit vn::Installed<DeviceCapabilityConfig> g_installed{"DeviceCapabilityConfig", &makeTable};

}  // namespace

DeviceCapabilityConfig* DeviceCapabilityConfig::Instance()
{
    return g_installed.get();
}

vn::Installed<DeviceCapabilityConfig>& DeviceCapabilityConfig::installed()
{
    return g_installed;
}

DeviceCapabilityConfig::DeviceCapabilityConfig() { initCapabilities(); }

void DeviceCapabilityConfig::initCapabilities()
{
    struct Row {
        quint32 type;
        quint64 mask;
    };
    // Each mask is an OR of DeviceCapability bits, though some set bits have no name there. The
    // row 0x0117, for example, holds 0x58100005, which is bits 0, 2, 20, 27, 28 and 30; bits 0 and
    // 2 are unnamed.
    static constexpr Row rows[] = {
        {0x009B, 0x0000003004080443ull},
        {0x00A5, 0x0000003004080443ull},
        {0x00C0, 0x00080000040DD77Bull},
        {0x00C6, 0x00000030040C17C3ull},
        {0x00C7, 0x00000030040C17C3ull},
        {0x00C8, 0x00000030040C17C3ull},
        {0x00DB, 0x0000000004000002ull},
        {0x00DD, 0x000800007BF19FBDull},
        {0x00E1, 0x0000003004083743ull},
        {0x00E5, 0x0000003004081743ull},
        {0x00E6, 0x0000003004081743ull},
        {0x00E8, 0x0000003004081743ull},
        {0x00E9, 0x0000003004081743ull},
        {0x00EB, 0x0000003004081743ull},
        {0x00EC, 0x0000003004081743ull},
        {0x00ED, 0x0000003004081743ull},
        {0x00EF, 0x0000003004083743ull},
        {0x00F1, 0x0000003004081743ull},
        {0x00F3, 0x0000003004081743ull},
        {0x00FC, 0x00100BB6040A17C3ull},
        {0x00FD, 0x0000003004083743ull},
        {0x0101, 0x00000030040A1743ull},
        {0x0102, 0x00080000040FD77Bull},
        {0x0105, 0x0000003084081743ull},
        {0x0110, 0x0000003004081743ull},
        {0x0111, 0x00000030040A3743ull},
        {0x0116, 0x006FE0020509DF7Bull},
        {0x0117, 0x0000000058100005ull},
        {0x0118, 0x00080000040DD77Bull},
        {0x0125, 0x0000003004083743ull},
        {0x0126, 0x000800007BF19FBDull},
        {0x0128, 0x00000036040A1FC3ull},
        {0x0129, 0x0000143004083F43ull},
        {0x012C, 0x0000143004081F43ull},
        {0x012D, 0x0000143004083F43ull},
        {0x0134, 0x0000003004081743ull},
        {0x0135, 0x0000143004081F43ull},
        {0x0136, 0x0000003004081743ull},
        {0x0137, 0x00000030040A3743ull},
        {0x013A, 0x0000003004081743ull},
        {0x013B, 0x0000003004081743ull},
        {0x013C, 0x0000003004081743ull},
        {0x013E, 0x00000030040A3743ull},
        {0x013F, 0x00000030040A3743ull},
        {0x0140, 0x0000003004081703ull},
        {0x014E, 0x0000003004083743ull},
        {0x0151, 0x0180003084081703ull},
        {0x0152, 0x0180003084081703ull},
        {0x0153, 0x0000003004081743ull},
        {0x1760, 0x0000000004000003ull},
        {0x7609, 0x0000000004000003ull},
    };
    for (const Row& r : rows) {
        // Types must be unique in the rows: a repeated one would silently replace the earlier
        // mask.
        capabilities_.insert(toDeviceType(r.type), r.mask);
    }
}

quint64 DeviceCapabilityConfig::getCapabilities(DeviceType type) const
{
    // A type whose template has no row yields 0, so an unknown model reads as having no
    // capabilities rather than as an error.
    return capabilities_.value(BackdoorDeviceConfig::resolveTemplate(type), 0);
}

bool DeviceCapabilityConfig::hasCapability(DeviceType type, DeviceCapability cap) const
{
    const quint64 caps = getCapabilities(type);
    const bool result = (caps & quint64(cap)) != 0;
    // Logged on each call, with the type in decimal and the masks in hex: type 0x0117 appears as
    // 279.
    qInfo().noquote() << "[DeviceCapabilityConfig] hasCapability:"
                      << "type:" << QString::number(quint32(type)) << "| caps:" << QString::number(caps, 16)
                      << "| cap:" << QString::number(quint64(cap), 16) << "| result:"
                      << (result ? "true" : "false");
    return result;
}

// An empty mask asks for nothing and so matches, even for an unknown model.
bool DeviceCapabilityConfig::hasAnyCapability(DeviceType type, quint64 mask) const
{
    return mask == 0 || (getCapabilities(type) & mask) != 0;
}

bool DeviceCapabilityConfig::hasAllCapabilities(DeviceType type, quint64 mask) const
{
    // Comparing with the mask itself demands every requested bit. With capabilities 0x04000003 and
    // mask 0x04000800 the AND gives 0x04000000, so this fails while hasAnyCapability succeeds.
    return mask == 0 || (getCapabilities(type) & mask) == mask;
}

bool DeviceCapabilityConfig::matchCapabilities(DeviceType type, quint64 mask, CapabilityMatchMode mode) const
{
    return mode == MatchAny ? hasAnyCapability(type, mask) : hasAllCapabilities(type, mask);
}

// Tests the stored masks directly, without template mapping or logging. The order of the result is
// unspecified because the table is a QHash.
QList<DeviceType> DeviceCapabilityConfig::getDevicesWithCapability(DeviceCapability cap) const
{
    QList<DeviceType> list;
    for (auto it = capabilities_.constBegin(); it != capabilities_.constEnd(); ++it) {
        if (it.value() & quint64(cap)) {
            list.append(it.key());
        }
    }
    return list;
}

QList<DeviceType> DeviceCapabilityConfig::getDevicesMatchingCapabilities(quint64 mask, CapabilityMatchMode mode) const
{
    QList<DeviceType> list;
    for (auto it = capabilities_.constBegin(); it != capabilities_.constEnd(); ++it) {
        // Goes through the template lookup again for each key, and a mask of 0 lists the whole
        // table.
        if (matchCapabilities(it.key(), mask, mode)) {
            list.append(it.key());
        }
    }
    return list;
}
