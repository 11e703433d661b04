#pragma once

#include "PusherTypes.h"

#include <QMetaType>

// The syncer's event types travel in the sinks' queued signals.
Q_DECLARE_METATYPE(PusherEvent_E)
Q_DECLARE_METATYPE(PusherErrType_E)
