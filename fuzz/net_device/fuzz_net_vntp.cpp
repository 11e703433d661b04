// The vntp push pieces that take outside input: the start arguments and their payload,
// the camera's reply text, and the reply packet parser. The first byte picks one.

#include "NetDeviceVntp.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The first input byte selects one of three targets, and the rest goes to it: start arguments, a
// JSON reply text, or a raw reply packet. Each target aborts when a result breaks its contract and
// returns quietly when the input is merely refused. Only the packet target keeps state between
// inputs, in one library instance.
quint32 word(const uint8_t* p)
{
    // Copied because the selector byte in front leaves p at no particular alignment, which a
    // direct 32-bit read would need.
    quint32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void startArgs(const uint8_t* data, size_t size)
{
    // Four 4-byte words come before the URL; with exactly 16 bytes the URL is empty.
    if (size < 16)
        return;
    // Modulo 4 keeps zero frequent, so the refusal of each zero argument is reached often: a word
    // of 8 gives 0, 7 gives 3.
    const quint32 fps = word(data) % 4, width = word(data + 4) % 4, height = word(data + 8) % 4,
                  bitrate = word(data + 12) % 4;
    const QString url = QString::fromUtf8(reinterpret_cast<const char*>(data + 16), static_cast<qsizetype>(size - 16));
    if (!vnVntpStartArgsOk(url, fps, width, height, bitrate))
        return;
    if (!fps || !width || !height || !bitrate || !url.startsWith(QLatin1String("vntp:")))
        std::abort();
    // The URL has to survive the trip through JSON unchanged, quotes and other escaped characters
    // included.
    const QJsonObject obj = QJsonDocument::fromJson(vnVntpStartPayload(url, fps, width, height, bitrate)).object();
    if (obj.size() != 7 || obj.value(QLatin1String("vntp_url")).toString() != url)
        std::abort();
}

void replyText(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int rc = vnVntpReplyResult(text, 17);
    if (rc != 0 && rc != -4 && rc != -5)
        std::abort();
    // toInt gives 0 for a missing or non-numeric value, so success needs a real number 32 in the
    // text.
    if (rc == 0 && QJsonDocument::fromJson(text).object().value(QLatin1String("status_code")).toInt() != 32)
        std::abort();
}

void packet(const uint8_t* data, size_t size)
{
    static lib_vlink_t* inst = [] {
        lib_vlink_init_info info{};
        info.user_id = 0x80000000u | 0x7fffffffu;  // no camera: the dispatcher drops the reply
        return lib_vlink_create(&info);
    }();
    auto pkt = std::make_unique<lib_vlink_high_speed_complete_ctrl_packet_s>();
    std::memset(pkt.get(), 0, sizeof *pkt);
    // A 13-byte input gives 10 header bytes and 3 payload bytes; below 10 bytes the rest of the
    // header stays zero. The length field comes from the input and need not match what was copied.
    const size_t head = std::min<size_t>(size, 10);  // the header fields, length to xor8
    std::memcpy(pkt.get(), data, head);
    std::memcpy(pkt->payload, data + head, std::min<size_t>(size - head, LIB_VLINK_MESSAGE_MAX));
    const int rc = vnParseVntpResponse(inst, pkt.get());
    if (rc != 0 && rc != -1)
        std::abort();
    // The length counts the 10 header bytes, hence 10 is the smallest accepted value.
    if (rc == 0 && (pkt->length < 10 || pkt->length > 10 + LIB_VLINK_MESSAGE_MAX))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0: startArgs(data + 1, size - 1); break;
    case 1: replyText(data + 1, size - 1); break;
    default: packet(data + 1, size - 1); break;
    }
    return 0;
}
