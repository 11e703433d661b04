#include "UsbLut3dCdcCtrl.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QThread>

namespace {

constexpr int kBaudRate = 115200;
constexpr quint8 kColourType = 0x24;  // device type 1, function type 4
constexpr quint8 kHslSet = 0;
constexpr quint8 kHslGet = 1;
constexpr quint8 kCubeSet = 4;
constexpr quint8 kReset = 6;
constexpr int kCubeBytes = 4374;

}  // namespace

UsbLut3dCdcCtrl::UsbLut3dCdcCtrl(QObject* parent) : UsbLut3dCdcCtrl(LinkFactory{}, parent) {}

UsbLut3dCdcCtrl::UsbLut3dCdcCtrl(LinkFactory factory, QObject* parent) : QObject(parent), factory_(std::move(factory))
{
    if (!factory_) {
        factory_ = [](const VnUsbDevice& device, int baudRate) {
            return std::make_shared<UsbUartCtrl>(device, baudRate);
        };
    }
}

UsbLut3dCdcCtrl::~UsbLut3dCdcCtrl()
{
    close();
}

void UsbLut3dCdcCtrl::open(const VnUsbDevice& device)
{
    const QString key = QStringLiteral("%1_%2_%3")
                            .arg(device.vendorId)
                            .arg(device.productId)
                            .arg(QString::fromStdString(device.serialNumber));
    if (link_ && key == key_ && open_) {
        qInfo() << "[UsbLut3dCdcCtrl] already open:" << key;
        emit sigOpenResult(true);
        return;
    }
    close();
    key_ = key;
    link_ = factory_(device, kBaudRate);
    const quint64 generation = ++generation_;
    UsbUartCtrl* link = link_.get();
    connect(link, &UsbUartCtrl::resCreateSig, this, [this, generation](bool sta) {
        if (generation != generation_)
            return;
        qInfo() << "[UsbLut3dCdcCtrl] open result:" << sta;
        open_ = sta;
        emit sigOpenResult(sta);
    });
    connect(link, &UsbUartCtrl::portBrokenSig, this, [this, generation] {
        if (generation != generation_)
            return;
        qCritical() << "[UsbLut3dCdcCtrl] port broken (device unplugged?):" << key_;
        open_ = false;
        emit sigOpenResult(false);
    });
    connect(link, &UsbUartCtrl::cmdRecvSig, this,
            [this, generation](const VLINK_HEADER_T_CTRL& header, const QByteArray& data) {
                if (generation == generation_)
                    onCmdRecv(header, data);
            });
    connect(link, &UsbUartCtrl::dataWriteRetSig, this, [this, generation](int result) {
        if (generation != generation_ || result >= 0)
            return;
        qCritical() << "[UsbLut3dCdcCtrl] write failed:" << key_;
        emit sigWriteFailed();
    });
    thread_ = new QThread;
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
    link->moveToThread(thread_);
    thread_->start();
    link->createResource();
}

void UsbLut3dCdcCtrl::close()
{
    ++generation_;
    const QDeadlineTimer deadline(closeTimeoutMs_);
    bool released = true;
    if (link_) {
        QObject::disconnect(link_.get(), nullptr, nullptr, nullptr);
        link_->destroyResource();
        while (!link_->resourceCleanEnd()) {
            if (deadline.hasExpired()) {
                released = false;
                break;
            }
            QThread::msleep(1);
        }
    }
    if (thread_) {
        thread_->quit();
        if (released && thread_->wait(deadline)) {
            link_.reset();
        } else {
            qCritical() << "[UsbLut3dCdcCtrl] close timed out after" << closeTimeoutMs_
                        << "ms, the link goes when its thread ends:" << key_;
            // The thread still runs the link: it is dropped once the thread has finished.
            auto* keep = new std::shared_ptr<UsbUartCtrl>(std::move(link_));
            connect(thread_, &QThread::finished, thread_, [keep] { delete keep; });
        }
        thread_ = nullptr;
    }
    link_.reset();
    open_ = false;
    key_.clear();
}

int UsbLut3dCdcCtrl::sendSimpleHslSet(const QByteArray& data)
{
    const qsizetype n = data.size();
    if (!(n == 36 || (n > 36 && (n - 1) % 6 == 0))) {
        qCritical() << "[UsbLut3dCdcCtrl] simple hsl set, invalid len:" << n;
        return -1;
    }
    return sendLutCtrlData(kHslSet, data);
}

int UsbLut3dCdcCtrl::sendSimpleHslGet()
{
    return sendLutCtrlData(kHslGet, {});
}

int UsbLut3dCdcCtrl::sendCubeSet(const QByteArray& data)
{
    if (data.size() != kCubeBytes) {
        qCritical() << "[UsbLut3dCdcCtrl] cube set, invalid len:" << data.size();
        return -1;
    }
    return sendLutCtrlData(kCubeSet, data);
}

int UsbLut3dCdcCtrl::sendReset(quint8 what)
{
    return sendLutCtrlData(kReset, QByteArray(1, static_cast<char>(what)));
}

int UsbLut3dCdcCtrl::sendLutCtrlData(quint8 subcmd, const QByteArray& payload)
{
    if (!link_ || !open_) {
        qCritical() << "[UsbLut3dCdcCtrl] not open, drop cmd:" << subcmd;
        return -1;
    }
    qInfo() << "[UsbLut3dCdcCtrl] send cmd:" << subcmd << "dataLen:" << payload.size();
    VLINK_HEADER_T_CTRL header{};
    header.type = kColourType;
    header.subcmd = subcmd;
    return link_->sendCtrlData(header, payload);
}

void UsbLut3dCdcCtrl::onCmdRecv(const VLINK_HEADER_T_CTRL& header, const QByteArray& payload)
{
    if ((header.type & 0x1F) != 4 || header.cmd != 0)
        return;
    switch (header.subcmd) {
    case kHslSet:
    case kReset:
        qInfo() << "[UsbLut3dCdcCtrl] cmd:" << header.subcmd
                << "status:" << (payload.isEmpty() ? -1 : int(static_cast<qint8>(payload.at(0))));
        return;
    case kHslGet:
        if (payload.size() > 6)
            emit sigSimpleHslRecv(payload);
        else
            qCritical() << "[UsbLut3dCdcCtrl] simple hsl recv, invalid len:" << payload.size();
        return;
    default: return;
    }
}
