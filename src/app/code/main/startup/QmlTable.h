#pragma once

#include <functional>
#include <vector>

class QQmlContext;

namespace vn::startup {

// One root-context property, or one group of QML registrations, of the table that the
// view-model step sets up before the root document loads. Each area's start-up unit
// gives its own entries; the step runs every entry in the order of `place`.
struct QmlEntry {
    int place = 0;
    std::function<void(QQmlContext*)> set;
    // Runs after the event loop, in reverse order of `set`; may be empty.
    std::function<void()> release;
};

using QmlEntries = std::vector<QmlEntry>;

// Row n of the table sits at 10 * n; registrations made right after row n at 10 * n + 5.
constexpr int qmlRow(int row)
{
    return row * 10;
}
constexpr int qmlAfterRow(int row)
{
    return row * 10 + 5;
}

// What a row's `release` does with each object it made: deletes it, then clears the pointer.
template <typename T> void release(T*& p)
{
    delete p;
    p = nullptr;
}

}  // namespace vn::startup
