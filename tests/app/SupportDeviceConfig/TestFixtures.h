#pragma once

#include "BackdoorDeviceConfig.h"
#include "SupportDeviceConfig.h"
#include "SupportTables.h"

#include <gtest/gtest.h>

// Every test starts from empty tables and no mapping.
class TablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SupportDeviceConfig::reset();
        BackdoorDeviceConfig::reset();
        BackdoorDeviceConfig::setConfigFolder(QString());
    }
    void TearDown() override
    {
        SupportDeviceConfig::reset();
        BackdoorDeviceConfig::reset();
        BackdoorDeviceConfig::setConfigFolder(QString());
    }
};

// The 93 supported rows in list order: rows 1 to 5, the excluded models, then
// rows 46 to 93.
inline QList<UsbSupportDevice> expectedSupportRows()
{
    QList<UsbSupportDevice> head, tail;
    for (const SupportRow& r : kSupportRows) {
        const UsbSupportDevice d{r.vendorId, r.productId, r.kind, r.usagePage, r.protocolVer, r.flags};
        (r.row <= 5 ? head : tail).append(d);
    }
    QList<UsbSupportDevice> all = head;
    for (quint16 pid : kExcludedPids) {
        all.append(UsbSupportDevice{0x328F, pid, 4, 0, 0, 0x01});
    }
    all += tail;
    return all;
}
