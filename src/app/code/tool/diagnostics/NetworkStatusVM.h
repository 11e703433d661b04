#pragma once

#include "VnInstalled.h"

#include <QObject>

// View model of the network overlay: the link figures of whichever wireless camera
// reported last, over RIST or vntp. Lives on the GUI thread; reports reach it queued.
class NetworkStatusVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint32 flowId READ flowId NOTIFY flowIdChanged)
    Q_PROPERTY(qint64 camIndex READ camIndex NOTIFY camIndexChanged)
    Q_PROPERTY(bool isVntp READ isVntp NOTIFY isVntpChanged)
    Q_PROPERTY(double bandwidthKbps READ bandwidthKbps NOTIFY bandwidthKbpsChanged)
    Q_PROPERTY(double lossRawPct READ lossRawPct NOTIFY lossRawPctChanged)
    Q_PROPERTY(double lossResPct READ lossResPct NOTIFY lossResPctChanged)
    Q_PROPERTY(double jitterRangeMs READ jitterRangeMs NOTIFY jitterRangeMsChanged)
    Q_PROPERTY(double jitterRfcMs READ jitterRfcMs NOTIFY jitterRfcMsChanged)
    Q_PROPERTY(int rttMs READ rttMs NOTIFY rttMsChanged)
    Q_PROPERTY(int dropLate READ dropLate NOTIFY dropLateChanged)
    Q_PROPERTY(int dropFull READ dropFull NOTIFY dropFullChanged)
    Q_PROPERTY(int bufMs READ bufMs NOTIFY bufMsChanged)

public:
    // The process's view model: the one the start-up installed, or with make-on-first-use
    // on the one made on (or moved to) the application's thread, whoever asks first; null
    // once the start-up took it down.
    static NetworkStatusVM* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<NetworkStatusVM>& installed();

    explicit NetworkStatusVM(QObject* parent = nullptr);

    quint32 flowId() const { return flowId_; }
    qint64 camIndex() const { return camIndex_; }
    bool isVntp() const { return isVntp_; }
    double bandwidthKbps() const { return bandwidthKbps_; }
    double lossRawPct() const { return lossRawPct_; }
    double lossResPct() const { return lossResPct_; }
    double jitterRangeMs() const { return jitterRangeMs_; }
    double jitterRfcMs() const { return jitterRfcMs_; }
    int rttMs() const { return rttMs_; }
    int dropLate() const { return dropLate_; }
    int dropFull() const { return dropFull_; }
    int bufMs() const { return bufMs_; }

public slots:
    void onStatsUpdated(uint flowId, qint64 camIndex);
    void onVntpStatistics(quint32 index, int lossPermille, int rttMs, int bufferMs, bool live);

signals:
    void flowIdChanged();
    void camIndexChanged();
    void isVntpChanged();
    void bandwidthKbpsChanged();
    void lossRawPctChanged();
    void lossResPctChanged();
    void jitterRangeMsChanged();
    void jitterRfcMsChanged();
    void rttMsChanged();
    void dropLateChanged();
    void dropFullChanged();
    void bufMsChanged();

private:
    template <class T> void set(T& field, T v, void (NetworkStatusVM::*changed)());

    quint32 flowId_ = 0;
    qint64 camIndex_ = -1;
    bool isVntp_ = false;
    double bandwidthKbps_ = 0;
    double lossRawPct_ = 0;
    double lossResPct_ = 0;
    double jitterRangeMs_ = 0;
    double jitterRfcMs_ = 0;
    int rttMs_ = 0;
    int dropLate_ = 0;
    int dropFull_ = 0;
    int bufMs_ = 0;
};
