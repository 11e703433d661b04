/*
 * Encodes the analytics report as a user id followed by one embedded message per log entry.
 */
#include "LogReportProto.h"

using namespace proto_fields;

namespace LogReportProto {

QByteArray LogInfo::encode() const
{
    return fieldsInOrder(eventTime, eventName, deviceId, appName, appVersion, osVersion, platform, properties, field9,
                         field10, field11, result);
}

QByteArray LogReportReq::encode() const
{
    QByteArray out = fieldsInOrder(userId);
    // Each entry becomes its own occurrence of field 2; one that encodes to no bytes is left out.
    for (const LogInfo& info : logs) {
        const QByteArray one = info.encode();
        if (!one.isEmpty())
            ProtobufCodec::appendBytes(out, 2, one);
    }
    return out;
}

}  // namespace LogReportProto
