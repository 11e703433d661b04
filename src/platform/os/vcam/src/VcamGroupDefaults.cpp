#include "VcamGroupDefaults.h"

#include "VnLockedAccess.h"

#include <cerrno>
#include <cjson/cJSON.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VN_APP_GROUP_ID
#define VN_APP_GROUP_ID "group.vantrel.studio"
#endif

namespace vn::vcam {

const char* appGroupId()
{
    return VN_APP_GROUP_ID;
}

std::string groupContainerPath()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return std::string(data) + "/" + appGroupId();
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.local/share/" + appGroupId();
    return {};
}

std::string groupRuntimePath()
{
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    if (!run || *run != '/')
        return {};
    return std::string(run) + "/" + appGroupId();
}

namespace {

bool mkdirs(const std::string& path, mode_t mode)
{
    if (path.empty())
        return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty())
            continue;
        if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

std::optional<int64_t> integerOf(const cJSON* item)
{
    if (cJSON_IsBool(item))
        return cJSON_IsTrue(item) ? 1 : 0;
    if (cJSON_IsNumber(item)) {
        const double d = item->valuedouble;
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
            return std::nullopt;
        return int64_t(d);
    }
    if (cJSON_IsString(item) && item->valuestring) {
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(item->valuestring, &end, 10);
        if (end != item->valuestring && errno == 0)
            return int64_t(v);
    }
    return std::nullopt;
}

// Opened without waiting on a pipe and refused unless a regular file.
FILE* openRegular(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    FILE* f = ::fdopen(fd, "rb");
    if (!f)
        ::close(fd);
    return f;
}

}  // namespace

std::optional<GroupDefaults::Values> GroupDefaults::parse(std::string_view text)
{
    cJSON* root = cJSON_ParseWithLength(text.data(), text.size());
    if (!root)
        return std::nullopt;
    if (!cJSON_IsObject(root)) {
        cJSON_Delete(root);
        return std::nullopt;
    }
    Values values;
    for (const cJSON* item = root->child; item; item = item->next) {
        if (!item->string)
            continue;
        if (auto v = integerOf(item))
            values[item->string] = *v;
    }
    cJSON_Delete(root);
    return values;
}

std::unique_ptr<GroupDefaults> GroupDefaults::open()
{
    const std::string container = groupContainerPath();
    if (container.empty())
        return nullptr;
    return std::make_unique<GroupDefaults>(container + "/defaults.json");
}

GroupDefaults::GroupDefaults(std::string path) : path_(std::move(path)) {}

void GroupDefaults::reloadIfChanged()
{
    struct stat st {};
    Stamp now;
    if (stat(path_.c_str(), &st) == 0)
        now = {st.st_dev, st.st_ino, st.st_size, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    if (now == stamp_)
        return;
    stamp_ = now;
    values_.clear();
    if (now.size < 0 || now.size > (1 << 20) || !S_ISREG(st.st_mode))
        return;
    FILE* f = openRegular(path_);
    if (!f)
        return;
    std::string text(size_t(now.size), '\0');
    const size_t n = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    text.resize(n);
    if (auto v = parse(text))
        values_ = std::move(*v);
}

int64_t GroupDefaults::integerForKey(const std::string& key)
{
    LockGuard<Mutex> lock(mutex_);
    if (auto it = pending_.find(key); it != pending_.end())
        return it->second.value_or(0);
    reloadIfChanged();
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

bool GroupDefaults::hasKey(const std::string& key)
{
    LockGuard<Mutex> lock(mutex_);
    if (auto it = pending_.find(key); it != pending_.end())
        return it->second.has_value();
    reloadIfChanged();
    return values_.count(key) > 0;
}

VN_LOCKED_DO(GroupDefaults::setInteger(const std::string& key, int64_t value), mutex_, pending_[key] = value)

VN_LOCKED_DO(GroupDefaults::removeObjectForKey(const std::string& key), mutex_, pending_[key] = std::nullopt)

bool GroupDefaults::synchronize()
{
    LockGuard<Mutex> lock(mutex_);
    if (pending_.empty()) {
        reloadIfChanged();
        return true;
    }
    // Merge into what the file holds now: other keys and other writers' changes stay.
    stamp_ = {};
    reloadIfChanged();
    cJSON* root = nullptr;
    {
        FILE* f = openRegular(path_);
        std::string text;
        if (f) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 20))
                text.append(buf, n);
            std::fclose(f);
            root = cJSON_ParseWithLength(text.data(), text.size());
            if (root && !cJSON_IsObject(root)) {
                cJSON_Delete(root);
                root = nullptr;
            }
        }
    }
    if (!root)
        root = cJSON_CreateObject();
    for (const auto& [key, value] : pending_) {
        cJSON_DeleteItemFromObjectCaseSensitive(root, key.c_str());
        if (value)
            cJSON_AddItemToObject(root, key.c_str(), cJSON_CreateNumber(double(*value)));
    }
    char* printed = cJSON_Print(root);
    cJSON_Delete(root);
    if (!printed)
        return false;
    const std::string text = printed;
    cJSON_free(printed);

    const size_t slash = path_.rfind('/');
    if (slash != std::string::npos && !mkdirs(path_.substr(0, slash), 0700))
        return false;
    const std::string tmp = path_ + ".tmp" + std::to_string(getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // Only a regular file is replaced: a pipe, a folder or a device there stays.
    struct stat st {};
    ok = ok && (::lstat(path_.c_str(), &st) != 0 ? errno == ENOENT : S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
    if (!ok || ::rename(tmp.c_str(), path_.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    pending_.clear();
    stamp_ = {};
    reloadIfChanged();
    return true;
}

}  // namespace vn::vcam
