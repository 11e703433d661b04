#pragma once

// Live pushers of the media controller: start on the global pool, the write-error debounce
// and the reconnection runs. Controller's thread.

#include "VnMediaController.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <functional>

struct VnMediaGraph;

class VnMediaControllerPush {
public:
    using UrlEvent = std::function<void(QString url)>;
    struct Events {
        UrlEvent startFailed, reconnectSuccess, reconnectFailed;
        std::function<void(QString url, int event, int errType, int errCode)> eventRecv;
        std::function<void(QString url, qulonglong ms)> timeRecv;
        std::function<void(QString url, int count)> reconnecting;
    };
    VnMediaControllerPush(VnMediaGraph& graph, Events events);

    // At thread start, once the pusher and the bus exist.
    void connectPusher();
    // A stop also ends the URL's reconnection run.
    void enable(const QString& url, bool enable);
    // Starts the push on the global pool: the RTMP connection blocks.
    void add(const QString& url);
    // The last URL takes the pusher's senders off the canvas and the bus.
    void remove(const QString& url);
    VnEncoderParamContext context() const { return context_; }
    void onStartResp(const QString& url, bool success);
    // Debounced, then a reconnection run: kPushMaxAttempts tries with doubling delays.
    void onWriteError(const QString& url);
    void startReconnect(const QString& url);
    void retry(const QString& url);
    void setContext(const VnEncoderParamContext& context);

private:
    VnMediaGraph& graph_;
    Events events_;
    // The context last handed to the pusher: its own is written on pool threads.
    VnEncoderParamContext context_;
    QMap<QString, VnMediaController::PusherReconnectState> reconnectStates_;
    QSet<QString> writeErrorUrls_;
};
