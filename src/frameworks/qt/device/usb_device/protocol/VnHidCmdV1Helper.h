#pragma once

// V1 HID commands: the send path, the set-reply check, the heads and the system and
// image-lock commands of the V1 protocol. All operations are static.

#include "VnHidCmdDefs.h"

#include <QList>
#include <QString>

class VnHidCmdV1Helper {
public:
    // Like the V2 send, without the protocol-version check and the send log; a
    // synchronous send calls the callback exactly once.
    static int hidCmdSend(UsbHidCtrl* ctrl, const VnHidCmdV1Head& head, const quint8* data, quint16 len, bool sync,
                          HidCmdCallback callback, quint8 timeout);
    // Exact three-byte head, at least 8 bytes; result = P0.
    static int hidCmdParseSet(const quint8* msg, quint16 len, quint8& result, const VnHidCmdV1Head& head);

#define VN_HID_CMD_V1(name, group, cmd) static constexpr VnHidCmdV1Head name{vn::hidwire::kProtocolIdV1, group, cmd};
#include "VnHidCmds.def"

    static int hidCmdSendGetVer(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetSn(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetFactoryReset(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendGetWbLockSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetWbLockSta(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback,
                                      quint8 timeout);
    static int hidCmdSendGetEvLockSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetEvLockSta(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback,
                                      quint8 timeout);
    static int hidCmdSendGetFocusLockSta(UsbHidCtrl* ctrl, bool sync, HidCmdCallback callback, quint8 timeout);
    static int hidCmdSendSetFocusLockSta(UsbHidCtrl* ctrl, quint8 state, bool sync, HidCmdCallback callback,
                                         quint8 timeout);

    // Empties versions first; each entry is major << 16 | minor << 8 | patch.
    static int hidCmdParseGetVer(const quint8* msg, quint16 len, QList<quint32>& versions);
    static int hidCmdParseGetSn(const quint8* msg, quint16 len, QString& sn);
    static int hidCmdParseSetFactoryReset(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetWbLockSta(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseSetWbLockSta(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetEvLockSta(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseSetEvLockSta(const quint8* msg, quint16 len, quint8& result);
    static int hidCmdParseGetFocusLockSta(const quint8* msg, quint16 len, quint8& state);
    static int hidCmdParseSetFocusLockSta(const quint8* msg, quint16 len, quint8& result);
};
