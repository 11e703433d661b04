#include "VnHidReplyRouter.h"

#include "VnTsanPostedCall.h"
#include "VnTsanUnrecorded.h"

#include <algorithm>

VnHidReplyRouter::VnHidReplyRouter() : state_(std::make_shared<State>()) {}

void VnHidReplyRouter::subscribe(QObject* receiver, Handler handler)
{
    add(receiver, {}, std::move(handler));
}

void VnHidReplyRouter::subscribe(QObject* receiver, std::initializer_list<VnHidCmdV2Head> heads, Handler handler)
{
    add(receiver, std::vector<VnHidCmdV2Head>(heads), std::move(handler));
}

void VnHidReplyRouter::add(QObject* receiver, std::vector<VnHidCmdV2Head> heads, Handler handler)
{
    if (!receiver || !handler)
        return;
    quint64 id = 0;
    {
        vn::LockGuard<vn::Mutex> lock(state_->mutex);
        id = state_->nextId++;
        state_->consumers.push_back(Consumer{id, receiver, std::move(heads), std::move(handler)});
    }
    // Emitted before the receiver's posted calls are dropped: nothing is queued to it after.
    QObject::connect(receiver, &QObject::destroyed, [weak = std::weak_ptr<State>(state_), id] {
        if (const auto state = weak.lock()) {
            vn::LockGuard<vn::Mutex> lock(state->mutex);
            std::erase_if(state->consumers, [id](const Consumer& c) { return c.id == id; });
        }
    });
}

void VnHidReplyRouter::route(const VnHidReport& report) const
{
    vn::LockGuard<vn::Mutex> lock(state_->mutex);
    for (const Consumer& c : state_->consumers) {
        if (!c.heads.empty() &&
            std::none_of(c.heads.begin(), c.heads.end(), [&](const VnHidCmdV2Head& h) { return report.reply.is(h); }))
            continue;
        auto deliver = vn::tsanPosted([handler = c.handler, report] { handler(report); });
        vn::tsanUnrecorded([&] { QMetaObject::invokeMethod(c.receiver, std::move(deliver), Qt::QueuedConnection); });
    }
}

int VnHidReplyRouter::consumerCount() const
{
    vn::LockGuard<vn::Mutex> lock(state_->mutex);
    return int(state_->consumers.size());
}
