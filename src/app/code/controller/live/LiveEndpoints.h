#pragma once

#include "VnInstalled.h"

#include <QByteArray>
#include <QString>

namespace LivePlatform {

// The hosts of the live platforms' endpoints: "live_platforms.json" in the
// configuration folder, read once at first use. Origins are "https://host[:port]"; a
// missing or non-HTTPS value keeps its default, a reserved ".invalid" name. The RTMP
// hosts are bare host names.
struct LiveEndpoints {
    QString googleAuthOrigin = QStringLiteral("https://accounts.google.vantrel.invalid");
    QString googleTokenOrigin = QStringLiteral("https://oauth2.google.vantrel.invalid");
    QString googleApiOrigin = QStringLiteral("https://www.googleapis.vantrel.invalid");
    QString twitchIdOrigin = QStringLiteral("https://id.twitch.vantrel.invalid");
    QString twitchApiOrigin = QStringLiteral("https://api.twitch.vantrel.invalid");
    QString twitchIngestOrigin = QStringLiteral("https://ingest.twitch.vantrel.invalid");
    QString twitchRtmpHost = QStringLiteral("live.twitch.vantrel.invalid");
    QString trovoLoginOrigin = QStringLiteral("https://open.trovo.vantrel.invalid");
    QString trovoApiOrigin = QStringLiteral("https://open-api.trovo.vantrel.invalid");
    QString trovoRtmpHost = QStringLiteral("livepush.trovo.vantrel.invalid");
    // The relay portal that takes the platforms' redirects and hands out the codes, and
    // the second one Kuaishou uses.
    QString relayOrigin = QStringLiteral("https://relay.vantrel.invalid");
    QString kuaishouRelayOrigin = QStringLiteral("https://relay2.vantrel.invalid");
    QString douyinOpenOrigin = QStringLiteral("https://open.douyin.vantrel.invalid");
    QString tiktokAuthOrigin = QStringLiteral("https://www.tiktok.vantrel.invalid");
    QString tiktokApiOrigin = QStringLiteral("https://open.tiktokapis.vantrel.invalid");
    QString twitterAuthOrigin = QStringLiteral("https://twitter.vantrel.invalid");
    QString twitterApiOrigin = QStringLiteral("https://api.twitter.vantrel.invalid");
    QString kuaishouOpenOrigin = QStringLiteral("https://open.kuaishou.vantrel.invalid");
    QString kuaishouPushHost = QStringLiteral("push.kuaishou.vantrel.invalid");
    // Facebook's OAuth dialog and Graph API (Facebook and Instagram), and the maker's API
    // server that Facebook's callback goes to outside release mode.
    QString facebookDialogOrigin = QStringLiteral("https://www.facebook.vantrel.invalid");
    QString graphApiOrigin = QStringLiteral("https://graph.facebook.vantrel.invalid");
    QString makerApiOrigin = QStringLiteral("https://api.vantrel.invalid");

    // The process's endpoints: the ones the start-up installed (read on the first call when
    // make-on-first-use is on).
    static const LiveEndpoints& instance();
    // Where the start-up installs the ones it owns.
    static vn::Installed<LiveEndpoints>& installed();
    // Read from the configuration folder.
    static LiveEndpoints read();
    static LiveEndpoints fromJson(const QByteArray& json);
    static QString filePath();
};

}  // namespace LivePlatform
