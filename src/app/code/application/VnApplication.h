#pragma once

#include "ServerVersionInfo.h"
#include "VnClock.h"
#include "VnNtpServer.h"

#include <QGuiApplication>
#include <QList>
#include <QString>

#include <functional>

// The process's application object: owns the local time server, reads the edition
// flag from "internal.json" in the shipped configuration folder, runs the one
// application-version check of the run and logs event deliveries of 50 ms or more.
// GUI thread, except notify, which every thread with an event loop enters.
class VnApplication : public QGuiApplication {
    Q_OBJECT
public:
    // The program's: makes the developer switches before the version check, where the
    // two-argument form asks their accessor.
    struct Makers {
        std::function<void()> signalHub;
        std::function<void()> developerSwitches;
    };
    VnApplication(int& argc, char** argv);
    VnApplication(int& argc, char** argv, const Makers& makers);
    ~VnApplication() override;

    static VnApplication* Instance();

    quint16 getNtpPort() const { return ntpServer_.localPort_; }
    VnNtpServer& ntpServer() { return ntpServer_; }
    bool getInternal() const { return internal_; }
    bool isInternalLoaded() const { return internalLoaded_; }
    ServerVersionInfo getServerVersionInfo() const { return serverVersionInfo_; }

    bool notify(QObject* receiver, QEvent* event) override;

    // Work that must run before the process leaves (pending saves, releases); run in
    // registration order by the queued part of quitLater and by the destructor.
    void addQuitFlush(std::function<void()> flush);
    // Runs them now; also for an exit that skips the destructor.
    void runQuitFlushes();

    // --- version check ---
    void checkAppVersion();
    // Issues the manifest GET to `url` and handles its reply.
    void startVersionRequest(const QString& url);
    static bool parseVersionJson(const QString& text, ServerVersionInfo& record);
    static bool versionAppGreaterThan(const QString& a, const QString& b);
    static bool versionSuffixAppGreaterThan(const QString& a, const QString& b);
    bool isCurrentVersionBelow(const QString& v) const;
    static bool isVersionBelow(const QString& v, const QString& running);
    // Applies the offer rules to a parsed record for the given edition and running
    // version; true when a newer version is offered (need_upgrade is then set).
    static bool evaluateOffer(ServerVersionInfo& record, bool internal, const QString& running);
    // The manifest address: HTTPS in both modes.
    static QString manifestUrl(bool releaseMode, const QString& releaseHost, const QString& testHost);
    QString releaseHost() const { return releaseHost_; }
    QString testHost() const { return testHost_; }

    // Reads an edition file: the flags as readInternal sets them.
    struct InternalFile {
        bool internal = true;
        bool loaded = false;
        QString releaseHost;
        QString testHost;
    };
    static InternalFile readInternalFile(const QString& path);

    // Clock of notify's slow-event warning; vn::Clock() restores the monotonic clock.
    static void setEventClockForTest(vn::Clock clock);

    // The running build counts as this pre-release when the offer is a pre-release.
    static constexpr const char* kRunningBetaSuffix = "-Beta.6";

signals:
    void serverVersion(ServerVersionInfo info);
    void readyQuit();

public slots:
    void quitLater();

private:
    void readInternal();

    VnNtpServer ntpServer_;
    bool internal_ = true;
    bool internalLoaded_ = false;
    ServerVersionInfo serverVersionInfo_;
    QString releaseHost_;
    QString testHost_;
    QList<std::function<void()>> quitFlushes_;
};
