#pragma once

// Framing of the USB serial links: frames are AA BB, a body, CC DD, where the body's
// first two bytes (little-endian) give the body's length. The reader finds frames in
// the bytes as they arrive; decodeUartFrame checks one frame and takes it apart.

#include "lib_vlink_ctrl_header.h"

#include <QByteArray>

class UartFrameReader {
public:
    // Appends a read and moves every complete frame (AA BB and the body, without the
    // CC DD) into frames, in order. Bytes before a frame start, and a start whose
    // header or end code does not check out, are skipped up to the next AA BB.
    void feed(const QByteArray& chunk, QList<QByteArray>& frames);
    // Bytes kept for the next read.
    qsizetype pending() const { return buffer_.size(); }
    void clear() { buffer_.clear(); }

private:
    QByteArray buffer_;
};

struct UartFrame {
    enum class Kind {
        Ignored,  // shorter than a header
        Ack,      // a checked data frame: the device acknowledges a stream frame
        Control,  // a checked control frame
        Bad       // a check failed; error names it
    };
    Kind kind = Kind::Ignored;
    VLINK_HEADER_T_CTRL header{};  // control frames: the header, xor4 bits cleared
    QByteArray data;               // control frames: the payload, or the check byte alone
    const char* error = nullptr;
};

UartFrame decodeUartFrame(const QByteArray& frame);

// The six header bytes as they go on the wire.
QByteArray uartHeaderBytes(const VLINK_HEADER_T_CTRL& header);
// xor4 of the header bytes with the low half of the check byte counted as 0.
quint8 uartHeaderXor4(const VLINK_HEADER_T_CTRL& header);
