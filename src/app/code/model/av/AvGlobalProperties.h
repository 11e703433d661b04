#pragma once

#include "VnInstalled.h"

#include <QMap>
#include <QReadWriteLock>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

enum class AvKey : int {
    MonitoringEnabled = 0,  // bool: the user listens to the captured audio
};

// Process-wide AV settings that several threads read (the media controller writes the
// monitoring switch, the audio monitor reads it). Any thread.
class AvGlobalProperties {
public:
    // The process's store: the one the start-up installed (made on the first call when
    // make-on-first-use is on). Not to be asked once the start-up took it down.
    static AvGlobalProperties* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<AvGlobalProperties>& installed();
    static std::unique_ptr<AvGlobalProperties> create();
    ~AvGlobalProperties();
    // Nothing to do; start-up calls it once so the store exists early.
    void init() {}

    void set(AvKey key, const QVariant& value);
    // An invalid QVariant when the key was never set.
    QVariant get(AvKey key) const;
    uint32_t getUint32(AvKey key) const;
    int getInt(AvKey key) const;
    QString getStr(AvKey key) const;
    // The stored value when it converts to bool, else defaultValue.
    bool getBool(AvKey key, bool defaultValue) const;

    AvGlobalProperties(const AvGlobalProperties&) = delete;
    AvGlobalProperties& operator=(const AvGlobalProperties&) = delete;

private:
    AvGlobalProperties() = default;

    mutable QReadWriteLock lock_;
    QMap<AvKey, QVariant> values_;
};
