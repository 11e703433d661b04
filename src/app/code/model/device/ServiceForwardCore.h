#pragma once

#include <QPointer>

#include <utility>

// Hands calls on to one service object, and drops them once that object is gone.
namespace vn::device {

template <typename Service> class ServiceForward {
protected:
    explicit ServiceForward(Service* service) : service_(service) {}

    // `method` on the service with `args`, if the service is still there.
    template <typename Method, typename... Args> void call(Method method, Args&&... args) const
    {
        if (service_)
            (service_.data()->*method)(std::forward<Args>(args)...);
    }
    // The same for a query: false once the service is gone.
    template <typename Method, typename... Args> bool ask(Method method, Args&&... args) const
    {
        return service_ && (service_.data()->*method)(std::forward<Args>(args)...);
    }

    QPointer<Service> service_;
};

// A function that calls `method` on `service` with its arguments while the service is there.
template <typename Service, typename Method> auto guarded(Service* service, Method method)
{
    return [guard = QPointer<Service>(service), method](auto&&... args) {
        if (guard)
            (guard.data()->*method)(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace vn::device
