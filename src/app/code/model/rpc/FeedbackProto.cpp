#include "FeedbackProto.h"

using namespace proto_fields;

namespace FeedbackProto {

QByteArray CreateFeedbackReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendString(out, 1, description);
    appendStrings(out, 2, imgUrls);
    ProtobufCodec::appendString(out, 3, field3, true);
    ProtobufCodec::appendString(out, 4, runtimeLogUrl);
    ProtobufCodec::appendString(out, 5, crashLogUrl);
    ProtobufCodec::appendString(out, 6, deviceInfo);
    ProtobufCodec::appendString(out, 7, email);
    ProtobufCodec::appendString(out, 8, phone);
    ProtobufCodec::appendString(out, 9, serialNumber);
    ProtobufCodec::appendString(out, 10, purchaseChannel);
    return out;
}

}  // namespace FeedbackProto
