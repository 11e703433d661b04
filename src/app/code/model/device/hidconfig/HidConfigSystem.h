#pragma once

#include "HidConfigContext.h"

#include <QByteArray>
#include <QString>

class HidConfigFirmware;

// The system replies of the USB cameras: the firmware versions (handed to the firmware
// concern), the serial number and alias, and the power replies with the re-reads their
// set replies ask for. GUI thread only.
class HidConfigSystem : private HidConfigConcern {
public:
    HidConfigSystem(const HidConfigContext& context, HidConfigFirmware& firmware)
        : HidConfigConcern(context), firmware_(firmware)
    {}

    // True when it knew the head.
    bool dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length);

private:
    HidConfigFirmware& firmware_;
};
