#pragma once

#include "VnTsanPostedCall.h"
#include "VnTsanUnrecorded.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <type_traits>
#include <utility>

namespace vn {

// A signal from another thread delivered on the receiver's thread, as a queued connection
// would: the arguments are copied on the sender's thread into a call the receiver's thread
// runs, and the race detector sees that hand-over (Qt's own copy and event are made under
// its lock, which the tool cannot see). `slot` is a member of the receiver or a callable.
template <typename Sender, typename Owner, typename... Args, typename Receiver, typename Slot>
QMetaObject::Connection connectHandedOver(Sender* sender, void (Owner::*signal)(Args...), Receiver* receiver, Slot slot)
{
    return QObject::connect(
        sender, signal, receiver,
        [receiver, slot](Args... args) {
            auto call = tsanPosted([receiver, slot, args...] {
                if constexpr (std::is_member_function_pointer_v<Slot>)
                    std::invoke(slot, receiver, args...);
                else
                    std::invoke(slot, args...);
            });
            tsanUnrecorded([&] { QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection); });
        },
        Qt::DirectConnection);
}

}  // namespace vn
