#pragma once

#include "VnClockTimer.h"
#include "VnInstalled.h"

#include <QObject>
#include <QString>

#include <functional>

// The computer's own network: its Wi-Fi name, whether it is on Wi-Fi and whether that
// network is encrypted. Asks again every 5000 ms; the answers come back through the
// signal hub's wifiNameReady / wifiEncryptReady. Lives on the GUI thread.
class NetworkManage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString hostWifiName READ hostWifiName WRITE setHostWifiName NOTIFY hostWifiNameChanged)
    Q_PROPERTY(bool isComputerUseWifi READ isComputerUseWifi WRITE setIsComputerUseWifi NOTIFY isComputerUseWifiChanged)
    Q_PROPERTY(bool isComputerWifiEncrypt READ isComputerWifiEncrypt WRITE setIsComputerWifiEncrypt NOTIFY
                   isComputerWifiEncryptChanged)
public:
    struct Options {
        vn::Clock clock;
        // Starts the look-up; by default the two Wi-Fi queries on the thread pool.
        std::function<void()> query;
    };

    // The process's monitor: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static NetworkManage* Instance();
    // Where the start-up installs the monitor it owns.
    static vn::Installed<NetworkManage>& installed();
    explicit NetworkManage(Options options, QObject* parent = nullptr);

    QString hostWifiName() const { return hostWifiName_; }
    bool isComputerUseWifi() const { return isComputerUseWifi_; }
    bool isComputerWifiEncrypt() const { return isComputerWifiEncrypt_; }
    void setHostWifiName(const QString& name);
    void setIsComputerUseWifi(bool use);
    void setIsComputerWifiEncrypt(bool encrypted);

    // Asks for the Wi-Fi name and encryption; returns at once.
    void getHostNetwork();

signals:
    void hostWifiNameChanged(QString value);
    void isComputerUseWifiChanged(bool value);
    void isComputerWifiEncryptChanged(bool value);

private:
    Options options_;
    vn::ClockTimer pollTimer_;
    QString hostWifiName_;
    bool isComputerUseWifi_ = false;
    bool isComputerWifiEncrypt_ = true;
};
