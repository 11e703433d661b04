#pragma once

#include <QCoreApplication>

#include <functional>
#include <utility>
#include <vector>

namespace vn::startup {

namespace application_end_detail {

// Never destroyed: emptied by the post routines.
inline std::vector<std::function<void()>>& pending()
{
    static auto* list = new std::vector<std::function<void()>>;
    return *list;
}

// Qt runs post routines in reverse order of registration: each run takes the latest.
inline void runLatest()
{
    std::vector<std::function<void()>>& list = pending();
    if (list.empty())
        return;
    std::function<void()> takeDown = std::move(list.back());
    list.pop_back();
    takeDown();
}

}  // namespace application_end_detail

// Runs `takeDown` inside the application object's destructor, as one of its post routines
// (in reverse order of registration with the others): after the application's own
// destructor body (its quit flushes), while its event dispatcher still runs, before its
// children are deleted. For a service that went there before it was owned by the
// composition root. GUI thread, once the application object exists.
inline void atApplicationEnd(std::function<void()> takeDown)
{
    application_end_detail::pending().push_back(std::move(takeDown));
    qAddPostRoutine(&application_end_detail::runLatest);
}

}  // namespace vn::startup
