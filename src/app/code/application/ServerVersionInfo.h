#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

// What the update server offers on one platform for one edition channel.
struct ChannelVersionInfo {
    bool force_update = false;
    QString force_update_below_version;
    QString version;
    QString url;
    QString md5;
    QMap<QString, QString> release_notes_i18n;
};

// The application-version manifest as the application object keeps it. Only the
// macOS leaves take part in decisions; the Windows ones are parsed and logged.
struct ServerVersionInfo {
    bool need_upgrade = false;
    struct Platform {
        ChannelVersionInfo cn;
        ChannelVersionInfo intl;
    };
    // The Linux leaves ("linux") decide here; the macOS and Windows ones are parsed and
    // logged only.
    Platform lnx;
    Platform mac;
    Platform win;

    // "need_upgrade:%1 | mac.cn: force_update:..." without the release notes.
    QString summary() const;
};

Q_DECLARE_METATYPE(ServerVersionInfo)
