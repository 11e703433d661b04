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
    relay_ = std::make_shared<LinkRelay>(this);
    // The link emits on its own thread; its signals come back through the relay and the
    // inbox. The connections live as long as the link.
    auto relay = relay_;
    connect(
        link, &UsbUartCtrl::resCreateSig, link,
        [relay, generation](bool sta) { relay->post([=](UsbLut3dCdcCtrl& c) { c.onLinkCreated(generation, sta); }); },
        Qt::DirectConnection);
    connect(
        link, &UsbUartCtrl::portBrokenSig, link,
        [relay, generation] { relay->post([=](UsbLut3dCdcCtrl& c) { c.onLinkBroken(generation); }); },
        Qt::DirectConnection);
    connect(
        link, &UsbUartCtrl::cmdRecvSig, link,
        [relay, generation](VLINK_HEADER_T_CTRL header, QByteArray data) {
            relay->post([=](UsbLut3dCdcCtrl& c) {
                if (generation == c.generation_)
                    c.onCmdRecv(header, data);
            });
        },
        Qt::DirectConnection);
    connect(
        link, &UsbUartCtrl::dataWriteRetSig, link,
        [relay, generation](int result) {
            relay->post([=](UsbLut3dCdcCtrl& c) { c.onLinkWritten(generation, result); });
        },
        Qt::DirectConnection);
    thread_ = new QThread;
    threadDone_ = std::make_shared<std::atomic<bool>>(false);
    connect(
        thread_, &QThread::finished, thread_, [done = threadDone_] { done->store(true, std::memory_order_release); },
        Qt::DirectConnection);
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
    link->moveToThread(thread_);
    thread_->start();
    link->createResource();
}

void UsbLut3dCdcCtrl::LinkRelay::post(std::function<void(UsbLut3dCdcCtrl&)> task)
{
    vn::LockGuard<vn::Mutex> lock(mutex);
    if (!owner)
        return;
    UsbLut3dCdcCtrl* o = owner;
    o->inbox_.post([o, task = std::move(task)] { task(*o); });
}

void UsbLut3dCdcCtrl::LinkRelay::cut()
{
    vn::LockGuard<vn::Mutex> lock(mutex);
    owner = nullptr;
}

void UsbLut3dCdcCtrl::onLinkCreated(quint64 generation, bool sta)
{
    if (generation != generation_)
        return;
    qInfo() << "[UsbLut3dCdcCtrl] open result:" << sta;
    open_ = sta;
    emit sigOpenResult(sta);
}

void UsbLut3dCdcCtrl::onLinkBroken(quint64 generation)
{
    if (generation != generation_)
        return;
    qCritical() << "[UsbLut3dCdcCtrl] port broken (device unplugged?):" << key_;
    open_ = false;
    emit sigOpenResult(false);
}

void UsbLut3dCdcCtrl::onLinkWritten(quint64 generation, int result)
{
    if (generation != generation_ || result >= 0)
        return;
    qCritical() << "[UsbLut3dCdcCtrl] write failed:" << key_;
    emit sigWriteFailed();
}

void UsbLut3dCdcCtrl::close()
{
    ++generation_;
    const QDeadlineTimer deadline(closeTimeoutMs_);
    bool released = true;
    if (relay_)
        relay_->cut();
    relay_.reset();
    if (link_) {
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
        if (link_)
            link_->quitThread();
        else
            thread_->quit();
        if (released && thread_->wait(deadline) && threadDone_->load(std::memory_order_acquire)) {
            link_.reset();
        } else {
            qCritical() << "[UsbLut3dCdcCtrl] close timed out after" << closeTimeoutMs_
                        << "ms, the link goes when its thread ends:" << key_;
            // The thread still runs the link: it is dropped once the thread has finished.
            auto* keep = new std::shared_ptr<UsbUartCtrl>(std::move(link_));
            connect(thread_, &QThread::finished, thread_, [keep, done = threadDone_] {
                done->load(std::memory_order_acquire);
                delete keep;
            });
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
