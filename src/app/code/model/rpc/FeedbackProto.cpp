/*
 * Serialises the feedback request in field order, with KeptEmpty marking the one member written
 * even when empty.
 */
#include "FeedbackProto.h"

using namespace proto_fields;

namespace FeedbackProto {

QByteArray CreateFeedbackReq::encode() const
{
    return fieldsInOrder(description, imgUrls, KeptEmpty{field3}, runtimeLogUrl, crashLogUrl, deviceInfo, email, phone,
                         serialNumber, purchaseChannel);
}

}  // namespace FeedbackProto
