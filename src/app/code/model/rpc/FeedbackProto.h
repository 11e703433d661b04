#pragma once

#include "ProtoFields.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Messages of "feedback.create_v2".
namespace FeedbackProto {

struct CreateFeedbackReq {
    QString description;
    QStringList imgUrls;
    QString field3;  // never filled, always written (key and zero length)
    QString runtimeLogUrl;
    QString crashLogUrl;
    QString deviceInfo;
    QString email;
    QString phone;
    QString serialNumber;
    QString purchaseChannel;
    QByteArray encode() const;
};
struct CreateFeedbackResp : ProtoCommonReply<CreateFeedbackResp> {};

}  // namespace FeedbackProto
