#pragma once

// Serial link to one of the maker's USB devices over its USB serial (CDC) interface:
// finds the device's port by USB ids and serial number, opens it and exchanges framed
// control and data-stream frames. The port, the receive buffer and every signal belong
// to the thread the object lives on; the public calls queue their port work there.

#include "UartFrameReader.h"
#include "VnMutex.h"
#include "VnTaskInbox.h"
#include "VnUsbDevice.h"
#include "lib_vlink_ctrl_header.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <atomic>
#include <functional>

Q_DECLARE_METATYPE(VLINK_HEADER_T_CTRL)

// One serial port as the system lists it; ids are 0 when the port has none.
struct UartPortInfo {
    QString portName;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber;
};

class UsbUartCtrl : public QObject {
    Q_OBJECT
public:
    using PortLister = std::function<QList<UartPortInfo>()>;

    UsbUartCtrl(const VnUsbDevice& device, int baudRate);
    ~UsbUartCtrl() override;

    // Any thread. Replaces the list of the system's serial ports for every link (a pty
    // has no USB ids); an empty lister restores the system's list.
    static void setPortLister(PortLister lister);

    // Any thread; each queues its work onto the object's thread and returns at once.
    void createResource();
    void destroyResource();
    // Any thread: after the work queued so far the link takes no more, and the event
    // loop of the object's thread ends.
    void quitThread();
    // Any thread: true when no port is held.
    bool resourceCleanEnd() const { return !portHeld_.load(); }
    // Any thread; called on the object's thread with true for every acknowledgement.
    void setStreamAckRecvCallback(std::function<void(bool)> callback);

    // Any thread. The framed size (body + 4); the outcome arrives as dataWriteRetSig.
    int writeData(const QByteArray& body);
    // Any thread. Fills the length and the checks; -1 when the frame cannot be built.
    int sendCtrlData(VLINK_HEADER_T_CTRL header, const QByteArray& payload);
    // Any thread. 0 for empty data (nothing sent), -1 when the frame cannot be built.
    int sendBatchData(const QByteArray& data);

    // Firmware-upgrade commands (type byte 0x29, cmd 0, subcmd 0 to 5).
    int sendCmdStartUpgradeDevice();
    int sendCmdStartUpgradeTarget(quint8 target);
    int sendCmdStartUpgradePartition(quint8 partition, QString name, quint32 size);
    int sendCmdEndUpgradePartition(quint8 a, quint8 b, QByteArray tail);
    int sendCmdEndUpgradeTarget(quint8 target);
    int sendCmdEndUpgradeDevice();

public slots:
    void createResourceTruly();
    void destroyResourceTruly();
    void onDataReady();
    void onPortError(QSerialPort::SerialPortError error);

signals:
    void cmdRecvSig(VLINK_HEADER_T_CTRL header, QByteArray data);
    void resCreateSig(bool sta);
    void dataWriteRetSig(int err);
    void portBrokenSig();

private:
    int sendUpgradeCmd(quint8 subcmd, const QByteArray& payload);
    void writeFrame(const QByteArray& frame);
    void handleFrame(const QByteArray& frame);

    const VnUsbDevice device_;
    const int baudRate_;
    QSerialPort* serialPort_ = nullptr;
    std::atomic<bool> portHeld_{false};
    UartFrameReader reader_;
    VnTaskInbox inbox_{this};
    vn::Mutex ackMutex_;
    std::function<void(bool)> ackCallback_ VN_GUARDED_BY(ackMutex_);
};
