#pragma once

#include <functional>
#include <memory>

namespace vn {

// Non-owning handle to an object held by std::shared_ptr (weak semantics). Hash and
// equality use the locked pointer, so expired handles are all equal.
template <typename T>
class strong_ptr {
public:
    strong_ptr() = default;
    template <typename U>
    strong_ptr(const std::shared_ptr<U>& p) : weak_(std::shared_ptr<T>(p)) {}

    bool expired() const { return weak_.expired(); }
    std::shared_ptr<T> lock() const { return weak_.lock(); }

    // Same object as o, by the ownership captured at construction: stays true after
    // the object is gone, unlike operator== and the hash, which use the locked pointer.
    bool sameOwner(const strong_ptr& o) const { return !weak_.owner_before(o.weak_) && !o.weak_.owner_before(weak_); }

    bool operator==(const strong_ptr& o) const { return lock() == o.lock(); }
    bool operator!=(const strong_ptr& o) const { return !(*this == o); }

private:
    std::weak_ptr<T> weak_;
};

}  // namespace vn

template <typename T>
struct std::hash<vn::strong_ptr<T>> {
    size_t operator()(const vn::strong_ptr<T>& p) const noexcept { return std::hash<T*>()(p.lock().get()); }
};
