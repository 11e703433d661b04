#pragma once

#include "VnInstalled.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QString>

// Questions about the computer's own network. No state; process-wide singleton. The
// Wi-Fi queries block (an outside program with a time limit); the async forms run a
// NetworkTask on the global thread pool.
class NetworkUtils : public QObject {
    Q_OBJECT
public:
    // The process's one: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static NetworkUtils* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<NetworkUtils>& installed();
    NetworkUtils() = default;

    // Whether any usable interface (wired or Wi-Fi) is up.
    bool isWiredConnected();
    // "" when the computer is on no Wi-Fi network.
    QString connectedWifiName();
    // false when there is no Wi-Fi name.
    bool isWifiEncrypt();

    Q_INVOKABLE void asyncGetWifiName();
    Q_INVOKABLE void asyncCheckWifiEncrypt();

    // One interface as the connectivity test sees it.
    struct InterfaceInfo {
        QString name;
        QString hardwareAddress;
        bool up = false;
        bool running = false;
        bool loopback = false;
        QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
        QList<QHostAddress> addresses;
    };
    static bool interfaceCounts(const InterfaceInfo& info);
    static InterfaceInfo describe(const QNetworkInterface& iface);
};
