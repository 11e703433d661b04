#pragma once

// Colour-grading data to a camera over its USB serial (CDC) link: 3D LUT cubes, the
// simple six-colour HSL setting (set and get) and a reset, as control frames of a
// UsbUartCtrl at 115,200 baud that runs on a thread of its own. The object lives on
// the caller's thread (the GUI thread).

#include "UsbUartCtrl.h"
#include "VnUsbDevice.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

class UsbLut3dCdcCtrl : public QObject {
    Q_OBJECT
public:
    // Makes the serial link of a device (a UsbUartCtrl by default).
    using LinkFactory = std::function<std::shared_ptr<UsbUartCtrl>(const VnUsbDevice& device, int baudRate)>;

    explicit UsbLut3dCdcCtrl(QObject* parent = nullptr);
    explicit UsbLut3dCdcCtrl(LinkFactory factory, QObject* parent = nullptr);
    ~UsbLut3dCdcCtrl() override;

    // The outcome arrives as sigOpenResult.
    void open(const VnUsbDevice& device);
    // Releases the port and stops the worker; gives up waiting after the close time-out
    // and leaves the link to its thread, which drops it when it finishes.
    void close();
    bool isOpen() const { return open_; }
    void setCloseTimeoutMs(int ms) { closeTimeoutMs_ = ms; }

    // The size of the frame queued for writing, or -1 (not open, or a refused length).
    int sendSimpleHslSet(const QByteArray& data);
    int sendSimpleHslGet();
    int sendCubeSet(const QByteArray& data);
    int sendReset(quint8 what);
    int sendLutCtrlData(quint8 subcmd, const QByteArray& payload);

public slots:
    void onCmdRecv(const VLINK_HEADER_T_CTRL& header, const QByteArray& payload);

signals:
    void sigOpenResult(bool sta);
    void sigSimpleHslRecv(QByteArray data);
    // A queued frame did not reach the port.
    void sigWriteFailed();

private:
    LinkFactory factory_;
    QString key_;
    std::shared_ptr<UsbUartCtrl> link_;
    QThread* thread_ = nullptr;
    bool open_ = false;
    // Counts links, so that a signal of a closed link still in the queue is ignored.
    quint64 generation_ = 0;
    int closeTimeoutMs_ = 3000;
};
