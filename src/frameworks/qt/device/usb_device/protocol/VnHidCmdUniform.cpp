// The V2 members of one uniform shape, from the rows of VnHidCmds.def.
#include "VnHidCmdCodec.h"

using H = VnHidCmdHelper;
using vn::hidcodec::motorHead;

// A send without payload.
#define VN_HID_SEND_NO_PAYLOAD(Name, Head)            \
    int H::hidCmdSend##Name(UsbHidCtrl* c, SEND_ARGS) \
    {                                                 \
        return vn::hidcodec::send(c, Head, {}, PASS); \
    }
// A send of one byte, the argument of type T.
#define VN_HID_SEND_BYTE(Name, Head, T)                        \
    int H::hidCmdSend##Name(UsbHidCtrl* c, T v, SEND_ARGS)     \
    {                                                          \
        return vn::hidcodec::send(c, Head, {quint8(v)}, PASS); \
    }
// A set reply checked by hidCmdParseSet.
#define VN_HID_PARSE_SET(Name, Head)                                \
    int H::hidCmdParse##Name(const quint8* m, quint16 l, quint8& r) \
    {                                                               \
        return hidCmdParseSet(m, l, r, Head);                       \
    }
// A reply of one byte of type T (exact head).
#define VN_HID_PARSE_BYTE(Name, Head, T)                       \
    int H::hidCmdParse##Name(const quint8* m, quint16 l, T& o) \
    {                                                          \
        return vn::hidcodec::parseByte(m, l, Head, o);         \
    }
// One-byte set and get pairs.
#define VN_HID_ONE_BYTE_SET(Name, Head) VN_HID_SEND_BYTE(Name, Head, quint8) VN_HID_PARSE_SET(Name, Head)
#define VN_HID_ONE_BYTE_GET(Name, Head, T) VN_HID_SEND_NO_PAYLOAD(Name, Head) VN_HID_PARSE_BYTE(Name, Head, T)
#include "VnHidCmds.def"
