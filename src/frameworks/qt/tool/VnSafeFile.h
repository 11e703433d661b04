#pragma once

// The one way the program replaces a file it saves, and the one way it reads a file it
// relies on. Any thread; no state shared between calls.

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

namespace vn {

// Writes a new file beside `path` and renames it over the old one only when every write
// and the flush succeeded; on any failure the temporary file is dropped, the old file
// stays and one warning naming the file is logged. A path that is, or links to, anything
// but a regular file (a pipe, a folder, a device) is refused before anything is written.
class SafeFileWriter {
public:
    explicit SafeFileWriter(QString path);
    ~SafeFileWriter();  // drops an uncommitted file
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // `permissions`, when given, are set on the new file before its first byte.
    bool open(QFileDevice::Permissions permissions = {});
    bool write(const QByteArray& bytes);
    bool commit();
    void cancel();

    bool failed() const { return failed_; }
    QString errorString() const { return error_; }
    QString path() const { return path_; }

    // The whole file in one call.
    static bool save(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {});
    // Empty when `path` may be replaced (missing, or a regular file, also through links),
    // else the reason.
    static QString refusal(const QString& path);

private:
    bool fail(const QString& reason);

    QString path_;
    QSaveFile file_;
    QString error_;
    bool failed_ = false;
    bool done_ = false;
};

enum class ReadResult {
    Ok,
    Missing,
    NotRegular,
    Failed
};

// Reads a whole regular file of at most `maxBytes` into `out`. It is opened without
// blocking and checked on its descriptor: a pipe, a device or a folder is refused without
// waiting on it, a larger file is Failed before any byte is read; with `noFollow` a
// symbolic link is refused too. `error` gets the reason of a failure.
ReadResult readRegularFile(const QString& path, QByteArray& out, QString* error, qint64 maxBytes,
                           bool noFollow = false);
// The same checks, leaving `file` open for reading (for a file read in parts).
ReadResult openRegularFile(QFile& file, const QString& path, QString* error, qint64 maxBytes, bool noFollow = false);

}  // namespace vn
