#pragma once

#include <atomic>
#include <cassert>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vn {

class InstalledSlot;

namespace installed_detail {
inline constinit std::atomic<bool> g_makeOnFirstUse{true};
// The slots that hold an object now.
inline constinit std::mutex g_heldLock;
inline constinit InstalledSlot* g_held = nullptr;
}  // namespace installed_detail

// What every Installed<T> shares: its name, and its place in the list of the slots that
// hold an object now.
class InstalledSlot {
public:
    InstalledSlot(const InstalledSlot&) = delete;
    InstalledSlot& operator=(const InstalledSlot&) = delete;

protected:
    constexpr explicit InstalledSlot(const char* name) : name_(name) {}
    ~InstalledSlot() { setHeld(false); }

    void setHeld(bool held)
    {
        std::lock_guard lock(installed_detail::g_heldLock);
        if (held == held_)
            return;
        held_ = held;
        if (held) {
            next_ = installed_detail::g_held;
            if (next_)
                next_->prev_ = this;
            installed_detail::g_held = this;
            return;
        }
        (prev_ ? prev_->next_ : installed_detail::g_held) = next_;
        if (next_)
            next_->prev_ = prev_;
        prev_ = next_ = nullptr;
    }

    const char* name_;

private:
    friend std::vector<const char*> installedServices();

    // Guarded by g_heldLock.
    bool held_ = false;
    InstalledSlot* prev_ = nullptr;
    InstalledSlot* next_ = nullptr;
};

// The names of the slots that hold an object now, installed or made on first use. Empty
// once a composition root has taken down everything it installed.
inline std::vector<const char*> installedServices()
{
    std::lock_guard lock(installed_detail::g_heldLock);
    std::vector<const char*> names;
    for (InstalledSlot* s = installed_detail::g_held; s; s = s->next_)
        names.push_back(s->name_);
    return names;
}

// Process-wide. When on (the default), an accessor whose object is not installed makes
// it with the class's maker on first use; when off, such a use is refused. The program
// turns it off before anything else.
inline void setMakeOnFirstUse(bool on)
{
    installed_detail::g_makeOnFirstUse.store(on, std::memory_order_release);
}
inline bool makeOnFirstUse()
{
    return installed_detail::g_makeOnFirstUse.load(std::memory_order_acquire);
}

// The process's one T, as its accessor answers it: the object the composition root
// installed or, with make-on-first-use on, the one the maker made on the first get().
// Constant-initialised: define it at namespace scope with constinit. Any thread.
template <typename T> class Installed : public InstalledSlot {
public:
    using Maker = T* (*)();

    constexpr Installed(const char* name, Maker maker) : InstalledSlot(name), maker_(maker) {}

    // The installed object. With nothing installed: the maker's object (made once, by the
    // first caller) when make-on-first-use is on, else refused: an assertion, and in a
    // release build one critical line and null. Null once uninstall() ran.
    T* get()
    {
        if (T* object = object_.load(std::memory_order_acquire))
            return object;
        if (retired_.load(std::memory_order_acquire))
            return nullptr;
        if (!makeOnFirstUse()) {
            refuse();
            return nullptr;
        }
        std::call_once(made_, [this] {
            if (retired_.load(std::memory_order_acquire))
                return;
            T* object = maker_();
            owned_.store(object, std::memory_order_release);
            object_.store(object, std::memory_order_release);
            setHeld(object != nullptr);
        });
        return object_.load(std::memory_order_acquire);
    }

    // The caller keeps ownership and uninstalls it before destroying it.
    void install(T* object)
    {
        assert(object && !object_.load(std::memory_order_acquire));
        retired_.store(false, std::memory_order_release);
        object_.store(object, std::memory_order_release);
        setHeld(true);
    }

    // Later callers get null and nothing is made. Answers the object when the maker made
    // it (the caller destroys it), else null (the installer owns it).
    std::unique_ptr<T> uninstall()
    {
        retired_.store(true, std::memory_order_release);
        T* object = object_.exchange(nullptr, std::memory_order_acq_rel);
        T* made = owned_.exchange(nullptr, std::memory_order_acq_rel);
        setHeld(false);
        return std::unique_ptr<T>(object == made ? object : nullptr);
    }

    bool installed() const { return object_.load(std::memory_order_acquire) != nullptr; }

private:
    void refuse()
    {
        if (!refusedLogged_.exchange(true))
            std::fprintf(stderr, "critical: %s used before it was installed\n", name_);
        assert(!"service used before it was installed");
    }

    Maker maker_;
    std::atomic<T*> object_{nullptr};
    std::atomic<bool> retired_{false};
    std::atomic<bool> refusedLogged_{false};
    // What the maker made; the slot owns it until uninstall().
    std::atomic<T*> owned_{nullptr};
    std::once_flag made_;
};

// A composition root's owned service: kept in `slot` and installed behind T's accessor
// (T::installed()); uninstallOwned() uninstalls it, then destroys it.
template <typename T> void installOwned(std::unique_ptr<T>& slot, std::unique_ptr<T> made)
{
    slot = std::move(made);
    T::installed().install(slot.get());
}

template <typename T> void uninstallOwned(std::unique_ptr<T>& slot)
{
    T::installed().uninstall();
    slot.reset();
}

}  // namespace vn
