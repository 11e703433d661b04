/*
 * Finds the device's serial port, opens it, and exchanges frames with it. Calls that send build
 * their frame on the caller's thread and post the write to inbox_, so opening, writing, reading
 * and closing all happen on the object's thread, in posting order. Received bytes pass through
 * reader_ and decodeUartFrame and leave as cmdRecvSig or a call of the acknowledgement callback.
 * createResource has to be queued before the first write, as a write without an open port ends in
 * dataWriteRetSig(-1).
 */
#include "UsbUartCtrl.h"

#include "VnHidChecksum.h"

#include <QDebug>
#include <QSerialPortInfo>
#include <QThread>

#include <mutex>
#include <poll.h>

namespace {

// The device type sits above five bits of function type: 1 << 5 | 9 = 0x29, and 1 << 5 | 31 =
// 0x3F.
constexpr quint8 kUpgradeType = 0x29;  // device type 1, function type 9
constexpr quint8 kStreamType = 0x3F;   // device type 1, function type 31
// The length field of a frame has 16 bits.
constexpr int kMaxBody = 0xFFFF;

// A static inside a function is built on first use, so the lister can be set even while other
// statics are still being initialised.
std::mutex& listerMutex()
{
    static std::mutex m;
    return m;
}

UsbUartCtrl::PortLister& lister()
{
    static UsbUartCtrl::PortLister l;
    return l;
}

QList<UartPortInfo> systemPorts()
{
    QList<UartPortInfo> out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        UartPortInfo p;
        p.portName = info.systemLocation();
        p.vendorId = info.hasVendorIdentifier() ? info.vendorIdentifier() : 0;
        p.productId = info.hasProductIdentifier() ? info.productIdentifier() : 0;
        p.serialNumber = info.serialNumber();
        out.append(p);
    }
    return out;
}

// The zero time-out makes poll return at once, and POLLHUP is reported whether or not it was asked
// for. A null or closed port does not count as hung up.
bool hungUp(QSerialPort* port)
{
    if (!port || !port->isOpen())
        return false;
    pollfd p{static_cast<int>(port->handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
}

QList<UartPortInfo> availablePorts()
{
    // The lister is copied under the lock and called outside it, so it may be slow or call
    // setPortLister itself without blocking.
    UsbUartCtrl::PortLister l;
    {
        std::lock_guard<std::mutex> lock(listerMutex());
        l = lister();
    }
    return l ? l() : systemPorts();
}

}  // namespace

UsbUartCtrl::UsbUartCtrl(const VnUsbDevice& device, int baudRate) : device_(device), baudRate_(baudRate)
{
    // Queued connections can carry this struct in cmdRecvSig only once its type is registered.
    qRegisterMetaType<VLINK_HEADER_T_CTRL>("VLINK_HEADER_T_CTRL");
}

UsbUartCtrl::~UsbUartCtrl()
{
    // The port is also a child of this object; deleting it here takes it off the child list, so it
    // is not deleted twice.
    delete serialPort_;
}

void UsbUartCtrl::setPortLister(PortLister l)
{
    std::lock_guard<std::mutex> lock(listerMutex());
    lister() = std::move(l);
}

void UsbUartCtrl::createResource()
{
    inbox_.post([this] { createResourceTruly(); });
}

void UsbUartCtrl::destroyResource()
{
    qDebug() << "destroyResource";
    inbox_.post([this] { destroyResourceTruly(); });
}

void UsbUartCtrl::quitThread()
{
    inbox_.post([this] {
        // Detaching first drops whatever was posted after this task, so nothing touches the port
        // once the loop has been told to end.
        inbox_.detach();
        QThread::currentThread()->quit();
    });
}

void UsbUartCtrl::setStreamAckRecvCallback(std::function<void(bool)> callback)
{
    // handleFrame holds the same mutex while it calls back, so once this returns the former
    // callback is neither running nor called again.
    vn::LockGuard<vn::Mutex> lock(ackMutex_);
    ackCallback_ = std::move(callback);
}

// The first port that matches and opens wins; one that fails to open only moves the search on.
// resCreateSig is emitted once per call, and with true straight away if a port is already held.
void UsbUartCtrl::createResourceTruly()
{
    if (serialPort_) {
        emit resCreateSig(true);
        return;
    }
    const QString deviceSn = QString::fromStdString(device_.serialNumber);
    for (const UartPortInfo& info : availablePorts()) {
        if (info.vendorId != device_.vendorId || info.productId != device_.productId)
            continue;
        qDebug() << "deviceSn:" << deviceSn << ", info.serialNumber():" << info.serialNumber;
        // Case is ignored and an underscore in the port's serial number counts as a space: "AB 12"
        // matches "ab_12". A device without a serial number takes a port on its ids alone.
        if (!deviceSn.isEmpty() && deviceSn.toLower() != QString(info.serialNumber).replace('_', ' ').toLower())
            continue;
        auto* port = new QSerialPort(this);
        port->setPortName(info.portName);
        port->setBaudRate(baudRate_);
        port->setDataBits(QSerialPort::Data8);
        port->setStopBits(QSerialPort::OneStop);
        port->setParity(QSerialPort::NoParity);
        if (!port->open(QIODevice::ReadWrite)) {
            delete port;
            qCritical() << "QSerialPort open err" << info.portName;
            continue;
        }
        port->clear();
        // Queued, so the slots run from the event loop and not inside the port's own call, where
        // onPortError would close the port under it. Such a call can arrive after the port is
        // deleted, hence the null checks in both slots.
        connect(port, &QSerialPort::readyRead, this, &UsbUartCtrl::onDataReady, Qt::QueuedConnection);
        connect(port, &QSerialPort::errorOccurred, this, &UsbUartCtrl::onPortError, Qt::QueuedConnection);
        serialPort_ = port;
        // Half a frame left from an earlier port must not be joined to the first bytes of this
        // one.
        reader_.clear();
        portHeld_.store(true);
        emit resCreateSig(true);
        return;
    }
    qCritical() << "resCreateSig err";
    emit resCreateSig(false);
}

void UsbUartCtrl::destroyResourceTruly()
{
    qDebug() << "destroyResourceTruly";
    if (!serialPort_)
        return;
    qDebug() << "Close QSerialPort";
    // Disconnected first, so that closing raises no further signals here. portHeld_ is cleared
    // last: a thread that sees resourceCleanEnd() return true knows the port is already closed and
    // deleted.
    serialPort_->disconnect();
    serialPort_->close();
    delete serialPort_;
    serialPort_ = nullptr;
    portHeld_.store(false);
}

// A body of 3 bytes gives a frame of 7. The size returned says only that the frame was queued.
int UsbUartCtrl::writeData(const QByteArray& body)
{
    QByteArray frame;
    frame.reserve(body.size() + 4);
    frame.append("\xAA\xBB", 2).append(body).append("\xCC\xDD", 2);
    // Through the inbox, like the other queued port work: its hand-off is visible to the
    // thread checker, a Qt queued call's is not.
    inbox_.post([this, frame] { writeFrame(frame); });
    return static_cast<int>(frame.size());
}

void UsbUartCtrl::writeFrame(const QByteArray& frame)
{
    if (!serialPort_ || !serialPort_->isOpen()) {
        qCritical() << "serialPort_ not open";
        emit dataWriteRetSig(-1);
        return;
    }
    // QSerialPort buffers its output, so a full count means the bytes were accepted for sending,
    // not that the device has received them.
    const qint64 written = serialPort_->write(frame);
    if (written != frame.size()) {
        qCritical() << "write size error:" << written << " packet size:" << frame.size();
        emit dataWriteRetSig(-1);
        return;
    }
    emit dataWriteRetSig(static_cast<int>(written));
}

int UsbUartCtrl::sendCtrlData(VLINK_HEADER_T_CTRL header, const QByteArray& payload)
{
    // The length counts the payload plus 7 bytes before it, so 65,528 payload bytes are the most
    // that fit; 3 bytes give length 10.
    if (payload.size() + 7 > kMaxBody) {
        qCritical() << "payload too long for one frame:" << payload.size();
        return -1;
    }
    header.length = static_cast<uint16_t>(payload.size() + 7);
    // Only the low four bits are replaced: 0x50 with a checksum of 0x0A becomes 0x5A. The length
    // is set beforehand so that the header being summed is the one sent.
    header.check = static_cast<uint8_t>((header.check & 0xF0) | uartHeaderXor4(header));
    quint8 x8 = 0;
    // An empty payload skips the call and keeps the checksum 0.
    if (!payload.isEmpty() && lib_uart_device_xor8(&x8, payload.constData(), static_cast<int>(payload.size())) != 0) {
        qCritical() << "xor8 error";
        return -1;
    }
    QByteArray body = uartHeaderBytes(header);
    body.append(static_cast<char>(x8)).append(payload);
    return writeData(body);
}

int UsbUartCtrl::sendBatchData(const QByteArray& data)
{
    if (data.isEmpty())
        return 0;
    if (data.size() + 5 > kMaxBody) {
        qCritical() << "data too long for one frame:" << data.size();
        return -1;
    }
    // The 5 bytes are the length itself (2), the type and the two checksums. With 300 data bytes
    // the length is 305 = 0x0131, sent low byte first as 31 01.
    const int length = static_cast<int>(data.size()) + 5;
    QByteArray body(5, '\0');
    body[0] = static_cast<char>(length & 0xFF);
    body[1] = static_cast<char>(length >> 8);
    body[2] = static_cast<char>(kStreamType);
    quint8 x4 = 0;
    // Taken while body[3] is still 0; the result goes into that byte only afterwards.
    if (lib_uart_device_xor4(&x4, body.constData(), 4) != 0) {
        qCritical() << "EcpFile::WriteData xor4 error";
        return -1;
    }
    quint8 x8 = 0;
    if (lib_uart_device_xor8(&x8, data.constData(), static_cast<int>(data.size())) != 0) {
        qCritical() << "xor8 error";
        return -1;
    }
    body[3] = static_cast<char>(x4 & 0x0F);
    body[4] = static_cast<char>(x8);
    body.append(data);
    return writeData(body);
}

int UsbUartCtrl::sendUpgradeCmd(quint8 subcmd, const QByteArray& payload)
{
    VLINK_HEADER_T_CTRL h{};
    h.type = kUpgradeType;
    h.subcmd = subcmd;
    return sendCtrlData(h, payload);
}

// Subcommands 0 to 5 nest: device, target and partition are started in that order and ended in
// reverse.
int UsbUartCtrl::sendCmdStartUpgradeDevice()
{
    return sendUpgradeCmd(0, {});
}

int UsbUartCtrl::sendCmdStartUpgradeTarget(quint8 target)
{
    return sendUpgradeCmd(1, QByteArray(1, static_cast<char>(target)));
}

int UsbUartCtrl::sendCmdStartUpgradePartition(quint8 partition, QString name, quint32 size)
{
    const QByteArray utf8 = name.toUtf8();
    // The name's length travels in a single byte and counts UTF-8 bytes, not characters.
    if (utf8.size() > 0xFF) {
        qCritical() << "partition name too long:" << utf8.size();
        return -1;
    }
    QByteArray p;
    p.append(static_cast<char>(partition));
    // Low byte first: size 0x00012345 is sent as 45 23 01 00.
    for (int i = 0; i < 4; ++i)
        p.append(static_cast<char>((size >> (8 * i)) & 0xFF));
    p.append(static_cast<char>(utf8.size()));
    p.append(utf8);
    return sendUpgradeCmd(2, p);
}

int UsbUartCtrl::sendCmdEndUpgradePartition(quint8 a, quint8 b, QByteArray tail)
{
    QByteArray p;
    p.append(static_cast<char>(a)).append(static_cast<char>(b)).append(tail);
    return sendUpgradeCmd(3, p);
}

int UsbUartCtrl::sendCmdEndUpgradeTarget(quint8 target)
{
    return sendUpgradeCmd(4, QByteArray(1, static_cast<char>(target)));
}

int UsbUartCtrl::sendCmdEndUpgradeDevice()
{
    return sendUpgradeCmd(5, {});
}

void UsbUartCtrl::onDataReady()
{
    if (!serialPort_ || !serialPort_->isOpen())
        return;
    // One read can end inside a frame or bring several, so the list may be empty or hold more than
    // one.
    QList<QByteArray> frames;
    reader_.feed(serialPort_->readAll(), frames);
    for (const QByteArray& frame : frames)
        handleFrame(frame);
}

void UsbUartCtrl::handleFrame(const QByteArray& frame)
{
    const UartFrame f = decodeUartFrame(frame);
    switch (f.kind) {
    case UartFrame::Kind::Ignored: return;
    case UartFrame::Kind::Bad: qCritical() << f.error; return;
    case UartFrame::Kind::Ack: {
        // The callback runs with the mutex held, so it must not call setStreamAckRecvCallback.
        vn::LockGuard<vn::Mutex> lock(ackMutex_);
        if (ackCallback_)
            ackCallback_(true);
        return;
    }
    case UartFrame::Kind::Control:
        qDebug() << "recv data, cmd:" << f.header.subcmd << " data:" << f.data.toHex();
        emit cmdRecvSig(f.header, f.data);
        return;
    }
}

void UsbUartCtrl::onPortError(QSerialPort::SerialPortError error)
{
    // A port whose device went away reports a resource error, or on Linux a read error
    // on a hung-up line (reads give end of file from then on).
    if (error != QSerialPort::ResourceError && !(error == QSerialPort::ReadError && hungUp(serialPort_)))
        return;
    if (!serialPort_) {
        qCritical() << "serialPort_ is nullptr.";
        return;
    }
    // Only the line is closed: serialPort_ stays set and portHeld_ stays true until
    // destroyResourceTruly runs, and writes until then report -1.
    serialPort_->close();
    emit portBrokenSig();
}
