#pragma once

#include "CloudSettings.h"
#include "IRegionProvider.h"
#include "VnInstalled.h"

#include <QObject>

#include <memory>
#include <mutex>
#include <shared_mutex>

// Which cloud region the program runs in and which API host every request takes.
// The accessors may be called from any thread; initialize, switchRegion and the
// IP-check handlers run on the GUI thread.
class RegionManager : public QObject {
    Q_OBJECT
public:
    // The process's manager: the one the start-up installed (made over the cloud settings on
    // the first call when make-on-first-use is on); null once the start-up took it down.
    static RegionManager* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<RegionManager>& installed();
    explicit RegionManager(CloudSettings settings, QObject* parent = nullptr);
    ~RegionManager() override;

    // Region from the channel flag, then test host, domestic default or the IP check.
    void initialize();
    void initialize(bool internal, bool releaseMode, bool testUseWan);

    RegionType currentRegion() const;
    // Valid until the next region switch; use at once.
    const IRegionProvider* provider() const;
    QString apiHost() const;
    QString productionApiHost() const;
    QString fileUploadHost() const;
    QString resolvedApiHost() const;
    bool isTestMode() const { return testMode_; }

    void switchRegion(RegionType region);
    void persistRegion(RegionType region) const;
    RegionType loadPersistedRegion() const;
    static RegionType parsePersistedRegion(const QByteArray& json);
    static QString regionFilePath();

    // HMAC-SHA256 of content + decimal timestamp under the key, standard Base64.
    static QString ipCheckSignature(const QByteArray& key, const QString& content, qint64 timestampMs);
    // The success handler of the IP check (its reply body).
    void handleIpCheckReply(const QString& text);

signals:
    void regionWillChange(RegionType from, RegionType to);
    void regionDidChange(RegionType region);
    void apiHostResolved(QString host);

private:
    void applyRegion(RegionType region);
    void applyTestHost();
    void resolveApiHostByIp();
    void setResolvedHost(const QString& host);
    QString providerHost() const;

    const CloudSettings settings_;
    mutable std::shared_mutex regionLock_;
    RegionType region_ = RegionType::Global;
    std::unique_ptr<IRegionProvider> provider_;
    mutable std::shared_mutex hostLock_;
    QString resolvedHost_;
    bool testMode_ = false;  // written once in initialize, before any request
    bool testUseWan_ = true;
    mutable std::mutex logMutex_;
    mutable QString lastLoggedHost_;
    mutable int lastLoggedSource_ = -1;
};
