#include "LogReportProto.h"

using namespace proto_fields;

namespace LogReportProto {

QByteArray LogInfo::encode() const
{
    QByteArray out;
    ProtobufCodec::appendInt64(out, 1, eventTime);
    ProtobufCodec::appendString(out, 2, eventName);
    ProtobufCodec::appendString(out, 3, deviceId);
    ProtobufCodec::appendString(out, 4, appName);
    ProtobufCodec::appendString(out, 5, appVersion);
    ProtobufCodec::appendString(out, 6, osVersion);
    ProtobufCodec::appendString(out, 7, platform);
    ProtobufCodec::appendString(out, 8, properties);
    ProtobufCodec::appendString(out, 9, field9);
    ProtobufCodec::appendString(out, 10, field10);
    ProtobufCodec::appendString(out, 11, field11);
    ProtobufCodec::appendString(out, 12, result);
    return out;
}

QByteArray LogReportReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendInt32(out, 1, userId);
    for (const LogInfo& info : logs) {
        const QByteArray one = info.encode();
        if (!one.isEmpty())
            ProtobufCodec::appendBytes(out, 2, one);
    }
    return out;
}

}  // namespace LogReportProto
