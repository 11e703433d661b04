/*
 * Lets the output view models run without real outputs or live platforms. A test fills the public
 * fields, acts on the view model and then reads the recorded calls. No request completes by
 * itself: starting a recording or asking for stream info only leaves an entry, and the test plays
 * the answer. Platform state is looked up under a normalised name, while recorded calls keep the
 * spelling they were given.
 */
#pragma once

#include "LivePlatformService.h"
#include "OutputPeers.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QStringList>

// Records every request and answers from fields the test sets.
class FakeOutputPeers final : public OutputPeers {
public:
    void enablePusher(const QString& url, bool enable) override
    {
        pushes.append({url, enable});
        // A running balance with no floor: an enable followed by two disables leaves -1, so an
        // unmatched stop shows.
        active += enable ? 1 : -1;
    }
    void enableRecording(bool enable, int segmentSeconds) override { recordings.append({enable, segmentSeconds}); }
    void enableVirtualDevice(bool enable) override { virtualDevice.append(enable); }
    void canvasScreenshot(const QString& dir, const QString& name, const QString& format) override
    {
        screenshots.append({dir, name, format});
    }
    double canvasFps() const override { return fps; }
    std::pair<int, int> outputResolution() const override { return resolution; }
    int recordSegDuration() const override { return segDuration; }
    QString recordFilePath() const override { return recordPath; }
    Reachability reachability() const override { return reach; }
    bool checkExtensionInstalled() override
    {
        ++extensionChecks;
        // With `extensionFoundAt` at 3 the first two checks fail and the third and later ones
        // succeed. The second condition keeps 0 from matching at once.
        return extensionChecks >= extensionFoundAt && extensionFoundAt > 0;
    }
    void openCameraExtensionSetting() override { ++settingOpened; }

    QList<QPair<QString, bool>> pushes;
    int active = 0;
    QList<QPair<bool, int>> recordings;
    QList<bool> virtualDevice;
    QList<QStringList> screenshots;
    double fps = 30;
    std::pair<int, int> resolution{1920, 1080};
    int segDuration = 3600;
    QString recordPath = QStringLiteral("/tmp/rec");
    Reachability reach = Reachability::Online;
    int extensionChecks = 0;
    int extensionFoundAt = 0;  // 0: never
    int settingOpened = 0;
};

// A scripted set of live platforms: signals are emitted by the test.
class FakePlatforms final : public LivePlatform::LivePlatformService {
public:
    // "X" and "Twitter" share the key "twitter"; other names are only lower-cased. Entries a test
    // stores must use this form or the lookups miss them.
    static QString norm(const QString& p)
    {
        const QString l = p.toLower();
        return l == QLatin1String("x") ? QStringLiteral("twitter") : l;
    }
    void login(const QString& platform) override
    {
        calls << "login:" + platform;
        // The list holds "Twitter" but not "X", hence the second condition. The signal is emitted
        // before login() returns; an unsupported name is only recorded.
        if (supportedPlatforms().contains(platform, Qt::CaseInsensitive) || norm(platform) == "twitter")
            emit sigPlatformLoginStarted(platform);
    }
    void logout(const QString& platform) override
    {
        calls << "logout:" + platform;
        // Only the login goes; user name, expiry mark and cached stream info stay until the test
        // removes them.
        loggedIn.remove(norm(platform));
    }
    bool isLoggedIn(const QString& platform) const override { return loggedIn.contains(norm(platform)); }
    QString userName(const QString& platform) const override { return users.value(norm(platform)); }
    bool needsTokenRefresh(const QString& platform) const override { return expired.contains(norm(platform)); }
    // The expiry mark stays, so needsTokenRefresh() remains true until the test clears it.
    void refreshTokenAndRetry(const QString& platform) override { calls << "refresh:" + platform; }
    void requestStreamInfo(const QString& platform) override { calls << "request:" + platform; }
    LivePlatform::StreamInfo getStreamInfo(const QString& platform) const override
    {
        // A platform without an entry gives a default-constructed StreamInfo.
        return cache.value(norm(platform));
    }
    QStringList supportedPlatforms() const override
    {
        return {"YouTube", "Twitch", "Facebook", "Kuaishou", "Douyin", "TikTok", "Instagram", "Twitter", "Trovo"};
    }

    QStringList calls;
    QSet<QString> loggedIn;  // lower case
    QSet<QString> expired;
    QMap<QString, QString> users;
    QMap<QString, LivePlatform::StreamInfo> cache;
};
