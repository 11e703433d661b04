#include "VnStreamPusher.h"

#include <QtDebug>

namespace {

// A recording's audio flags (the silence check, counted samples) and the shared origin.
constexpr unsigned kPushAudioFlags = 2u | 4u | 8u;

// Stream keys stay out of the log.
QString logUrl(const QString& url)
{
    return QString::fromStdString(vnLogUrl(url.toStdString()));
}

}  // namespace

VnStreamPusher::VnStreamPusher(QObject* parent) : VnSyncerSink("VnStreamPusher", parent) {}

VnStreamPusher::~VnStreamPusher()
{
    shutDown();
}

void VnStreamPusher::releaseLocked()
{
    urls_.clear();
    VnSyncerSink::releaseLocked();
}

QSet<QString> VnStreamPusher::getUrlSet() const
{
    vn::LockGuard lock(mutex_);
    return urls_;
}

void VnStreamPusher::startWork() {}

void VnStreamPusher::stopWork()
{
    const QSet<QString> urls = getUrlSet();
    for (const QString& url : urls)
        removePusher(url);
}

bool VnStreamPusher::addPusher(QString url)
{
    if (url.isEmpty())
        return false;
    std::shared_ptr<VnSyncer> syncer;
    VnEncoderParamContext context;
    quint64 attempt = 0;
    {
        vn::LockGuard lock(mutex_);
        if (urls_.contains(url)) {
            qDebug() << "Url contains:" << logUrl(url);
            return false;
        }
        if (urls_.isEmpty()) {
            // Pictures and sound on their capture times' one clock (the shared origin), as a
            // recording has them: the stream carries the scene's own offset.
            syncer_ = std::make_shared<VnSyncer>(false, kPushAudioFlags, std::string());
            watchSyncer(this);
            createStreams();
            startStreams();
        }
        qInfo() << "push path:" << logUrl(url) << ", push frame res" << qMakePair(context_.width, context_.height);
        urls_.insert(url);
        attempt = ++lastAttempt_;
        attempts_.insert(url, attempt);
        syncer = syncer_;
        context = context_;
    }
    // The connect may take the whole RTMP time-out: no lock is held meanwhile, so the
    // other calls go on and removePusher interrupts it.
    PusherErrInfo_T err;
    const bool connected = syncer->addSender(url.toStdString(), &context, err, 0);
    bool withdrawn = false;
    {
        vn::LockGuard lock(mutex_);
        withdrawn = attempts_.value(url) != attempt || syncer_ != syncer;
        if (!withdrawn && !connected) {
            // A failed URL stays held until the owner removes it.
            attempts_.remove(url);
        }
    }
    if (withdrawn) {
        // Removed while connecting: an output that got through anyway is taken down.
        qInfo() << "push withdrawn while connecting, path:" << logUrl(url);
        if (connected)
            syncer->removeSender(url.toStdString());
        return false;
    }
    if (connected) {
        emit sigStartResp(url, true, 0);
    } else {
        qInfo() << "push error, path:" << logUrl(url) << ", error code:" << err.code;
        syncer->removeSender(url.toStdString());
        emit sigStartResp(url, false, err.code);
    }
    return connected;
}

bool VnStreamPusher::removePusher(QString url)
{
    vn::LockGuard lock(mutex_);
    if (!urls_.contains(url))
        return false;
    urls_.remove(url);
    attempts_.remove(url);
    if (urls_.isEmpty()) {
        if (syncer_)
            syncer_->interruptAllEncoders();
        if (audioStream_)
            audioStream_->stop();
        if (videoStream_)
            videoStream_->stop();
        emit sigResEmpty();
    }
    if (syncer_)
        syncer_->removeSender(url.toStdString());
    emit sigStopResp(url);
    return true;
}
