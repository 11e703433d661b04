#pragma once

#include "QmlTable.h"
#include "VnInstalled.h"

#include <QQmlContext>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Rows of the root-context table whose view models the row makes and its release deletes.
namespace vn::startup {

// A view model and the peers it was made with, both the row's to delete.
template <typename Vm, typename Peers> struct PeeredVm {
    Peers* peers = nullptr;
    Vm* vm = nullptr;
};

// Runs `before` (when given), makes the peers, then the view model on `registry()` and
// the peers, and sets it as the root-context property `name`. The release deletes the
// view model, then the peers.
template <typename Vm, typename Peers, typename Registry>
QmlEntry peeredVmRow(int place, QString name, PeeredVm<Vm, Peers>& held, Registry registry,
                     std::function<void()> before = {})
{
    return {place,
            [&held, name = std::move(name), registry, before = std::move(before)](QQmlContext* root) {
                if (before)
                    before();
                held.peers = new Peers();
                held.vm = new Vm(registry(), held.peers);
                root->setContextProperty(name, held.vm);
            },
            [&held] {
                release(held.vm);
                release(held.peers);
            }};
}

// Sets what `make()` returns as the root-context property `name`, kept in `slot()`. The
// release deletes it, then runs `after` (when given).
template <typename Slot, typename Make>
QmlEntry madeRowIn(int place, QString name, Slot slot, Make make, std::function<void()> after)
{
    return {place,
            [slot, name = std::move(name), make = std::move(make)](QQmlContext* root) {
                slot() = make();
                root->setContextProperty(name, slot());
            },
            [slot, after = std::move(after)] {
                release(slot());
                if (after)
                    after();
            }};
}

// madeRowIn, kept in `held` where other rows find it.
template <typename T, typename Make>
QmlEntry madeRow(int place, QString name, T*& held, Make make, std::function<void()> after = {})
{
    return madeRowIn(
        place, std::move(name), [&held]() -> T*& { return held; }, std::move(make), std::move(after));
}

// madeRowIn, kept by the row itself.
template <typename Make> QmlEntry madeRow(int place, QString name, Make make, std::function<void()> after = {})
{
    using T = std::remove_pointer_t<std::invoke_result_t<Make&>>;
    auto held = std::make_shared<T*>(nullptr);
    return madeRowIn(
        place, std::move(name), [held]() -> T*& { return *held; }, std::move(make), std::move(after));
}

// Installs what `make()` answers (a std::unique_ptr) behind its class's accessor, kept by
// the entry, and sets it as the root-context property `name` unless that is empty. The
// release uninstalls and destroys it.
template <typename Make> QmlEntry installedRow(int place, QString name, Make make)
{
    using T = typename std::invoke_result_t<Make&>::element_type;
    auto held = std::make_shared<std::unique_ptr<T>>();
    return {place,
            [held, name = std::move(name), make = std::move(make)](QQmlContext* root) {
                vn::installOwned(*held, make());
                if (!name.isEmpty())
                    root->setContextProperty(name, held->get());
            },
            [held] { vn::uninstallOwned(*held); }};
}

}  // namespace vn::startup
