#pragma once

#include <QJsonDocument>
#include <QString>

// Per-user folders and the JSON helpers of the settings files. Static functions, no
// state; any thread. Every folder function creates its folder and returns it with a
// trailing "/".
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
    // opened or the write or the rename fails; the old content then stays.
    static bool writeJsonDocumentToFile(const QString& path, QJsonDocument document);
    // A null document on any failure (missing, unreadable, not a regular file, not JSON).
    static QJsonDocument readJsonDocumentFromFile(const QString& path);

    enum class ReadResult { Ok, Missing, NotRegular, Failed };
    // Reads a whole regular file into `out`. A pipe, a device or a folder is refused
    // without waiting on it. `error` gets the reason of a failure.
    static ReadResult readRegularFile(const QString& path, QByteArray& out, QString* error = nullptr);
};
