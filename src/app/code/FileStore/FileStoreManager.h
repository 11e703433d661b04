#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <functional>

// Per-user folders and the JSON helpers of the settings files. Static functions; any
// thread. Every folder function creates its folder and returns it with a trailing "/".
// Writes queued with writeJsonDocumentLater run on the file store's own writer thread.
class FileStoreManager {
public:
    FileStoreManager() = default;

    static QString getConfigPath();
    static QString getAppDataPath();
    static QString getCachesPath();
    static QString getLogPath();
    static QString getPicPath();
    static QString getMoviePath();
    // The shipped, read-only configuration folder (no trailing "/"), or "".
    static QString getApplicationConfigPath();

    // Atomic write (temporary file, then rename): false when the file cannot be
    // opened or the write, the flush or the rename fails, or when the path is (or links
    // to) anything but a regular file; the old content then stays and the failure is
    // logged once with the file's name.
    // Waits for the queued writes of `path` first.
    static bool writeJsonDocumentToFile(const QString& path, QJsonDocument document);
    // The same write, queued: returns at once and the writer thread writes the queued
    // documents one at a time, in the order they were queued. `done` (optional) gets the
    // result on the writer thread. Reads and direct writes of the path wait for it.
    static void writeJsonDocumentLater(const QString& path, const QJsonDocument& document,
                                       std::function<void(bool)> done = {});
    // Returns when every write queued before the call is on disk (or failed).
    static void waitForWrites();
    // The same atomic write of raw bytes, at once.
    static bool writeFileAtomically(const QString& path, const QByteArray& bytes);
    // A null document on any failure (missing, unreadable, not a regular file, not JSON).
    static QJsonDocument readJsonDocumentFromFile(const QString& path);

    // The largest settings file read; a larger one counts as damaged.
    static constexpr qint64 kMaxSettingsFileBytes = qint64(16) << 20;

    enum class ReadResult {
        Ok,
        Missing,
        NotRegular,
        Failed
    };
    // Reads a whole regular file of at most `maxBytes` into `out`, after its queued writes. A
    // pipe, a device or a folder is refused without waiting on it; with `noFollow` so is a
    // symbolic link.
    // `error` gets the reason of a failure (a larger file is Failed).
    static ReadResult readRegularFile(const QString& path, QByteArray& out, QString* error = nullptr,
                                      qint64 maxBytes = kMaxSettingsFileBytes, bool noFollow = false);

    enum class SettingsRead {
        Ok,
        Missing,
        Damaged
    };
    // One of our own settings files, through readRegularFile without following a link.
    // Missing: there is none. Damaged: it cannot be read; it was logged and moved aside
    // (setAsideDamaged) and the caller takes its defaults.
    static SettingsRead readSettingsFile(const QString& path, QByteArray& out, qint64 maxBytes = kMaxSettingsFileBytes);
    // readSettingsFile as a JSON object; a file that is not one is set aside as well.
    static SettingsRead readSettingsObject(const QString& path, QJsonObject& out,
                                           qint64 maxBytes = kMaxSettingsFileBytes);
    // For a file another library opens by path: true when it is missing or readable by
    // readSettingsFile, else it was set aside and the library starts without it.
    static bool checkSettingsFile(const QString& path, qint64 maxBytes = kMaxSettingsFileBytes);
    // Logs `path` with `reason` once and renames it to "<name>.bad" (replacing an older
    // one), so that the next write starts a sound file.
    static void setAsideDamaged(const QString& path, const QString& reason);
};
