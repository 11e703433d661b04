// The UART receive path on arbitrary bytes in arbitrary chunks: the reader, the frame
// decoder and the colour link's reply handler. Frames come out whole and in step with
// their length field, data is taken only from within a frame, and the reader keeps at
// most one frame's worth of bytes.
#include "UartFrameReader.h"
#include "UsbLut3dCdcCtrl.h"

#include <QtGlobal>

#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (qInstallMessageHandler(quiet), true);
    (void)installed;
    static UsbLut3dCdcCtrl colour;
    if (size == 0)
        return 0;
    // The first byte sets the chunk size (1 to 256).
    const size_t chunk = size_t(data[0]) + 1;
    UartFrameReader reader;
    for (size_t at = 1; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        QList<QByteArray> frames;
        reader.feed(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(n)), frames);
        for (const QByteArray& frame : frames) {
            if (frame.size() < 7 || quint8(frame[0]) != 0xAA || quint8(frame[1]) != 0xBB)
                std::abort();
            const int length = quint8(frame[2]) | (quint8(frame[3]) << 8);
            if (length + 2 != frame.size())
                std::abort();
            const UartFrame f = decodeUartFrame(frame);
            if (f.kind != UartFrame::Kind::Control)
                continue;
            if (f.data.size() > frame.size() - 8 || f.header.length != length)
                std::abort();
            colour.onCmdRecv(f.header, f.data);
        }
        if (reader.pending() > 0xFFFF + 4 + qsizetype(chunk))
            std::abort();
    }
    return 0;
}
