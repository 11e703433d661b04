// The V2 members of one uniform shape, from the rows of VnHidCmds.def.
#include "VnHidCmdCodec.h"

using namespace vn::hidcodec;
using H = VnHidCmdHelper;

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
// A send of two or four bytes.
#define VN_HID_SEND_BYTES2(Name, Head, T0, T1)                    \
    int H::hidCmdSend##Name(UsbHidCtrl* c, T0 a, T1 b, SEND_ARGS) \
    {                                                             \
        return send(c, Head, {quint8(a), quint8(b)}, PASS);       \
    }
#define VN_HID_SEND_BYTES4(Name, Head, T0, T1, T2, T3)                            \
    int H::hidCmdSend##Name(UsbHidCtrl* c, T0 a, T1 b, T2 d, T3 e, SEND_ARGS)     \
    {                                                                             \
        return send(c, Head, {quint8(a), quint8(b), quint8(d), quint8(e)}, PASS); \
    }
// A send by a shared sender: the row's arguments after it, then the member's.
#define VN_HID_SEND_VIA1(Name, T0, sender, ...)             \
    int H::hidCmdSend##Name(UsbHidCtrl* c, T0 a, SEND_ARGS) \
    {                                                       \
        return sender(c, __VA_ARGS__, a, PASS);             \
    }
#define VN_HID_SEND_VIA2(Name, T0, T1, sender, ...)               \
    int H::hidCmdSend##Name(UsbHidCtrl* c, T0 a, T1 b, SEND_ARGS) \
    {                                                             \
        return sender(c, __VA_ARGS__, a, b, PASS);                \
    }
// A parse by a shared reader: the row's arguments after it, then the member's outputs.
#define VN_HID_PARSE_VIA1(Name, T0, reader, ...)                \
    int H::hidCmdParse##Name(const quint8* m, quint16 l, T0& a) \
    {                                                           \
        return reader(m, l, __VA_ARGS__, a);                    \
    }
#define VN_HID_PARSE_VIA2(Name, T0, T1, reader, ...)                   \
    int H::hidCmdParse##Name(const quint8* m, quint16 l, T0& a, T1& b) \
    {                                                                  \
        return reader(m, l, __VA_ARGS__, a, b);                        \
    }
#define VN_HID_PARSE_VIA3(Name, T0, T1, T2, reader, ...)                      \
    int H::hidCmdParse##Name(const quint8* m, quint16 l, T0& a, T1& b, T2& d) \
    {                                                                         \
        return reader(m, l, __VA_ARGS__, a, b, d);                            \
    }
#define VN_HID_PARSE_VIA4(Name, T0, T1, T2, T3, reader, ...)                         \
    int H::hidCmdParse##Name(const quint8* m, quint16 l, T0& a, T1& b, T2& d, T3& e) \
    {                                                                                \
        return reader(m, l, __VA_ARGS__, a, b, d, e);                                \
    }
#include "VnHidCmds.def"
