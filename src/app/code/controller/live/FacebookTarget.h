#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace LivePlatform {

enum FacebookTargetType : qint32 {
    Personal = 0,  // the user's own timeline
    Page = 1,      // a page the user manages
    Group = 2,     // a group of the user
};

// One place a Facebook live video can be created on.
struct FacebookTarget {
    FacebookTargetType type = Personal;
    QString id;
    QString name;         // the Graph API name with " (Personal)", " (Page)" or " (Group)"
    QString accessToken;  // secret: the user's token, or the page's own
};

}  // namespace LivePlatform

Q_DECLARE_METATYPE(LivePlatform::FacebookTarget)
