#include "UartFrameReader.h"

#include "VnHidChecksum.h"

#include <QDebug>
#include <QList>

namespace {

constexpr char kStart[] = "\xAA\xBB";
constexpr quint8 kDataFunction = 31;
constexpr int kControlHead = 6;  // header bytes of a control body
constexpr int kDataHead = 4;     // length, type byte, check byte of a data body
constexpr int kMinBody = 5;      // a data body without data

quint8 at(const QByteArray& b, qsizetype i)
{
    return static_cast<quint8>(b.at(i));
}

quint8 xor4Of(const QByteArray& bytes)
{
    quint8 out = 0;
    lib_uart_device_xor4(&out, bytes.constData(), static_cast<int>(bytes.size()));
    return out;
}

quint8 xor8Of(const char* data, qsizetype length)
{
    quint8 out = 0;
    if (length > 0)
        lib_uart_device_xor8(&out, data, static_cast<int>(length));
    return out;
}

// The header check of the body that starts at offset 2 of buf, as far as its bytes are
// there: null while it holds or cannot be told yet, else the failure.
const char* headerError(const QByteArray& buf)
{
    if (buf.size() < 5)
        return nullptr;
    const bool data = (at(buf, 4) & 0x1F) == kDataFunction;
    const int head = data ? kDataHead : kControlHead;
    if (buf.size() < 2 + head)
        return nullptr;
    QByteArray h = buf.mid(2, head);
    const quint8 check = at(h, head - 1) & 0x0F;
    h[head - 1] = static_cast<char>(at(h, head - 1) & 0xF0);
    if (xor4Of(h) == check)
        return nullptr;
    return data ? "portRead ack xor4 error" : "portRead get xor4 != check xor4, error";
}

}  // namespace

void UartFrameReader::feed(const QByteArray& chunk, QList<QByteArray>& frames)
{
    buffer_.append(chunk);
    while (buffer_.size() > 4) {
        if (!buffer_.startsWith(kStart)) {
            const qsizetype next = buffer_.indexOf(kStart, 1);
            if (next < 0) {
                // Keep a last AA: it may start the next frame.
                const bool keep = at(buffer_, buffer_.size() - 1) == 0xAA;
                qDebug() << "[UART] discard" << (keep ? buffer_.size() - 1 : buffer_.size()) << "bytes out of step";
                buffer_ = keep ? QByteArray(1, '\xAA') : QByteArray();
                return;
            }
            qDebug() << "[UART] discard" << next << "bytes before a frame start";
            buffer_.remove(0, next);
            continue;
        }
        const int length = at(buffer_, 2) | (at(buffer_, 3) << 8);
        if (length < kMinBody) {
            buffer_.remove(0, 1);
            continue;
        }
        if (const char* error = headerError(buffer_)) {
            qCritical() << error;
            buffer_.remove(0, 1);
            continue;
        }
        const qsizetype total = qsizetype(length) + 4;
        if (buffer_.size() < total)
            return;
        if (at(buffer_, total - 2) != 0xCC || at(buffer_, total - 1) != 0xDD) {
            qDebug() << "[UART] no CC DD where the length ends the frame, length:" << length;
            buffer_.remove(0, 1);
            continue;
        }
        frames.append(buffer_.left(total - 2));
        buffer_.remove(0, total);
        if (!buffer_.isEmpty())
            qDebug() << "after ccdd, data:" << buffer_.left(64).toHex(' ');
    }
}

QByteArray uartHeaderBytes(const VLINK_HEADER_T_CTRL& header)
{
    QByteArray b(kControlHead, '\0');
    b[0] = static_cast<char>(header.length & 0xFF);
    b[1] = static_cast<char>(header.length >> 8);
    b[2] = static_cast<char>(header.type);
    b[3] = static_cast<char>(header.cmd);
    b[4] = static_cast<char>(header.subcmd);
    b[5] = static_cast<char>(header.check);
    return b;
}

quint8 uartHeaderXor4(const VLINK_HEADER_T_CTRL& header)
{
    VLINK_HEADER_T_CTRL h = header;
    h.check &= 0xF0;
    return xor4Of(uartHeaderBytes(h));
}

UartFrame decodeUartFrame(const QByteArray& frame)
{
    UartFrame out;
    if (frame.size() < 8)
        return out;
    const QByteArray body = frame.mid(2);
    const int length = at(body, 0) | (at(body, 1) << 8);
    // Data only from within the frame: a length that disagrees with it is a bad frame.
    if (length != body.size()) {
        out.kind = UartFrame::Kind::Bad;
        out.error = "portRead length mismatch";
        return out;
    }
    if ((at(body, 2) & 0x1F) == kDataFunction) {
        QByteArray head = body.left(kDataHead);
        const quint8 check = at(head, 3) & 0x0F;
        head[3] = static_cast<char>(at(head, 3) & 0xF0);
        if (xor4Of(head) != check) {
            out.kind = UartFrame::Kind::Bad;
            out.error = "portRead ack xor4 error";
        } else if (xor8Of(body.constData() + 5, body.size() - 5) != at(body, 4)) {
            out.kind = UartFrame::Kind::Bad;
            out.error = "portRead ack xor8 error";
        } else {
            out.kind = UartFrame::Kind::Ack;
        }
        return out;
    }
    VLINK_HEADER_T_CTRL h{};
    h.length = static_cast<uint16_t>(length);
    h.type = at(body, 2);
    h.cmd = at(body, 3);
    h.subcmd = at(body, 4);
    h.check = at(body, 5);
    const quint8 check = h.check & 0x0F;
    h.check &= 0xF0;
    if (uartHeaderXor4(h) != check) {
        out.kind = UartFrame::Kind::Bad;
        out.error = "portRead get xor4 != check xor4, error";
        return out;
    }
    QByteArray data = body.mid(kControlHead);
    if (data.size() >= 2) {
        if (xor8Of(data.constData() + 1, data.size() - 1) != at(data, 0)) {
            out.kind = UartFrame::Kind::Bad;
            out.error = "portRead check_xor8 error";
            return out;
        }
        data.remove(0, 1);
    }
    out.kind = UartFrame::Kind::Control;
    out.header = h;
    out.data = data;
    return out;
}
