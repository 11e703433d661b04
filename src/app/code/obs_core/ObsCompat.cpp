/*
 * Gives a libobs source a lasting identifier, resolves input type ids and runs hooks once per
 * video frame. The identifier is a string in the source's private settings: sourceUuid writes it
 * on first use, and sourceByUuid walks the sources and compares that string to find the source
 * again. Hooks sit in a list guarded by a mutex, and the address of a list node is the context
 * libobs hands back, so a node is unregistered before it is erased.
 */
#include "ObsCompat.h"

#include <QUuid>

#include <cstring>
#include <list>
#include <mutex>

namespace vn::obs {

namespace {

constexpr const char* kUuidKey = "vn_uuid";

std::string storedUuid(obs_source_t* source)
{
    obs_data_t* priv = obs_source_get_private_settings(source);
    if (!priv)
        return {};
    // The text belongs to the settings object, so it is copied before the release below.
    const char* text = obs_data_get_string(priv, kUuidKey);
    std::string uuid = text ? text : "";
    obs_data_release(priv);
    return uuid;
}

struct Search {
    const std::string* uuid;
    obs_source_t* found = nullptr;
};

bool matchUuid(void* param, obs_source_t* source)
{
    auto* search = static_cast<Search*>(param);
    // A removed source is gone for the application even while references keep it.
    if (obs_source_removed(source) || storedUuid(source) != *search->uuid)
        return true;
    // True tells libobs to go on enumerating. A source already being destroyed yields no
    // reference, so the search continues; otherwise the first match ends it and the reference
    // passes to the caller of sourceByUuid.
    search->found = obs_source_get_ref(source);
    return search->found == nullptr;
}

}  // namespace

const char* latestInputTypeId(const char* unversionedId)
{
    if (!unversionedId)
        return nullptr;
    const char* id = nullptr;
    const char* unversioned = nullptr;
    for (size_t i = 0; obs_enum_input_types2(i, &id, &unversioned); ++i) {
        if (unversioned && strcmp(unversioned, unversionedId) == 0)
            return obs_get_latest_input_type_id(unversionedId);
    }
    return nullptr;
}

std::string sourceUuid(obs_source_t* source)
{
    if (!source)
        return {};
    std::string uuid = storedUuid(source);
    if (!uuid.empty())
        return uuid;
    uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    obs_data_t* priv = obs_source_get_private_settings(source);
    if (!priv)
        return {};
    obs_data_set_string(priv, kUuidKey, uuid.c_str());
    obs_data_release(priv);
    return uuid;
}

obs_source_t* sourceByUuid(const std::string& uuid)
{
    if (uuid.empty())
        return nullptr;
    Search search{&uuid};
    // Inputs, scenes and transitions alike.
    obs_enum_all_sources(matchUuid, &search);
    return search.found;
}

namespace {

struct RenderedHook {
    void (*callback)(void*);
    void* param;
};

// Never destroyed: libobs's graphics thread may still run a hook while the process exits.
std::mutex& hooksMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
std::list<RenderedHook>& hooks()  // stable addresses: libobs holds them
{
    static auto* l = new std::list<RenderedHook>;
    return *l;
}

void tickTrampoline(void* data, float)
{
    auto* hook = static_cast<RenderedHook*>(data);
    hook->callback(hook->param);
}

}  // namespace

void addMainRenderedCallback(void (*callback)(void* param), void* param)
{
    std::lock_guard lock(hooksMutex());
    RenderedHook& hook = hooks().emplace_back(RenderedHook{callback, param});
    // All hooks share one trampoline, so the node address is what tells their registrations apart.
    // Adding the same pair twice makes two nodes and two calls per frame.
    obs_add_tick_callback(&tickTrampoline, &hook);
}

void removeMainRenderedCallback(void (*callback)(void* param), void* param)
{
    std::lock_guard lock(hooksMutex());
    for (auto it = hooks().begin(); it != hooks().end(); ++it) {
        // Stops at the first match, so a pair that was added twice needs two removals.
        if (it->callback == callback && it->param == param) {
            // After obs_shutdown libobs holds no callback to remove.
            if (obs_initialized())
                obs_remove_tick_callback(&tickTrampoline, &*it);
            hooks().erase(it);
            return;
        }
    }
}

}  // namespace vn::obs
