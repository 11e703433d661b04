#pragma once

// Hands each received HID message, decoded once, to the consumers that asked for its
// head or for every message. A consumer is a QObject: the message reaches it as a
// queued call on its own thread, as a queued signal connection would, in the order the
// consumers subscribed. A subscription ends with its QObject.

#include "VnHidReport.h"
#include "VnHidWire.h"
#include "VnMutex.h"
#include "vn_thread_annotations.h"

#include <QObject>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class VnHidReplyRouter {
public:
    using Handler = std::function<void(const VnHidReport&)>;

    VnHidReplyRouter();
    VnHidReplyRouter(const VnHidReplyRouter&) = delete;
    VnHidReplyRouter& operator=(const VnHidReplyRouter&) = delete;

    // Every message. Any thread.
    void subscribe(QObject* receiver, Handler handler);
    // Messages whose four head bytes equal one of heads (type byte whole). Any thread.
    void subscribe(QObject* receiver, std::initializer_list<VnHidCmdV2Head> heads, Handler handler);

    // Queues the message to every consumer it concerns; the caller's thread.
    void route(const VnHidReport& report) const;

    int consumerCount() const;

private:
    struct Consumer {
        quint64 id = 0;
        QObject* receiver = nullptr;
        std::vector<VnHidCmdV2Head> heads;  // empty: every message
        Handler handler;
    };
    struct State {
        mutable vn::Mutex mutex;
        quint64 nextId VN_GUARDED_BY(mutex) = 1;
        std::vector<Consumer> consumers VN_GUARDED_BY(mutex);
    };

    void add(QObject* receiver, std::vector<VnHidCmdV2Head> heads, Handler handler);

    std::shared_ptr<State> state_;
};
