#pragma once

#include "NetDeviceResp.h"

#include <QByteArray>
#include <QtGlobal>

// Delivers parsed camera replies to the registered VnNetDevice of the given index;
// a reply for an index the registry no longer knows is dropped without a word.
class NetDeviceRepDispatcher {
public:
    static void onVerifyResp(quint32 index, bool ok);
    static void onHeartbeatResp(quint32 index);
    static void onCmdResp(quint32 index, NetDeviceResp resp, QByteArray json);
};
