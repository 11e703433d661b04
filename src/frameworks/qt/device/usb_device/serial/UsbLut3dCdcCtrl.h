#pragma once

// Colour-grading data to a camera over its USB serial (CDC) link: 3D LUT cubes, the
// simple six-colour HSL setting (set and get) and a reset, as control frames of a
// UsbUartCtrl at 115,200 baud that runs on a thread of its own. The object lives on
// the caller's thread (the GUI thread).

#include "UsbUartCtrl.h"
#include "VnTaskInbox.h"
#include "VnUsbDevice.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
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
    // Carries the link's signals from its thread into the inbox while the link is this
    // object's; close() cuts it, so a late signal of a link left behind goes nowhere.
    struct LinkRelay {
        explicit LinkRelay(UsbLut3dCdcCtrl* o) : owner(o) {}
        vn::Mutex mutex;
        UsbLut3dCdcCtrl* owner VN_GUARDED_BY(mutex) = nullptr;
        void post(std::function<void(UsbLut3dCdcCtrl&)> task) VN_EXCLUDES(mutex);
        void cut() VN_EXCLUDES(mutex);
    };

    // The link's signals, relayed from its thread.
    void onLinkCreated(quint64 generation, bool sta);
    void onLinkBroken(quint64 generation);
    void onLinkWritten(quint64 generation, int result);

    LinkFactory factory_;
    VnTaskInbox inbox_{this};
    QString key_;
    std::shared_ptr<UsbUartCtrl> link_;
    std::shared_ptr<LinkRelay> relay_;
    QThread* thread_ = nullptr;
    // Set on the worker as its thread finishes: what the worker did is then visible here.
    std::shared_ptr<std::atomic<bool>> threadDone_;
    bool open_ = false;
    // Counts links, so that a signal of a closed link still in the queue is ignored.
    quint64 generation_ = 0;
    int closeTimeoutMs_ = 3000;
};
