#pragma once

// The app-group's shared folders and its shared defaults. The defaults are a JSON
// object in "<group container>/defaults.json": written atomically (a temporary file
// renamed over it) by synchronize(), read again whenever the file changes.

#include "VnMutex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vn::vcam {

// The app-group identifier of the build.
const char* appGroupId();
// "$XDG_DATA_HOME/<group>" (or "$HOME/.local/share/<group>"); "" when neither is set.
std::string groupContainerPath();
// "$XDG_RUNTIME_DIR/<group>"; "" when XDG_RUNTIME_DIR is not set.
std::string groupRuntimePath();

class GroupDefaults {
public:
    using Values = std::map<std::string, int64_t>;

    // Null when there is no group container.
    static std::unique_ptr<GroupDefaults> open();
    // Over a file of the caller's choice.
    explicit GroupDefaults(std::string path);

    const std::string& path() const { return path_; }
    // 0 when missing or not a number (numbers are truncated, booleans are 0 or 1,
    // numeric texts are read as numbers).
    int64_t integerForKey(const std::string& key) VN_EXCLUDES(mutex_);
    bool hasKey(const std::string& key) VN_EXCLUDES(mutex_);
    void setInteger(const std::string& key, int64_t value) VN_EXCLUDES(mutex_);
    void removeObjectForKey(const std::string& key) VN_EXCLUDES(mutex_);
    // Writes pending changes (atomically) and reads the file again; false when the
    // write failed.
    bool synchronize() VN_EXCLUDES(mutex_);

    // The integer values of a defaults file's text; nullopt when it is not a JSON object.
    static std::optional<Values> parse(std::string_view text);

private:
    void reloadIfChanged() VN_REQUIRES(mutex_);

    const std::string path_;
    Mutex mutex_;
    Values values_ VN_GUARDED_BY(mutex_);
    std::map<std::string, std::optional<int64_t>> pending_ VN_GUARDED_BY(mutex_);
    struct Stamp {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = -1;
        int64_t mtimeNs = -1;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp_ VN_GUARDED_BY(mutex_);
};

}  // namespace vn::vcam
