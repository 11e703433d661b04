#include "VnSafeFile.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vn {

namespace {

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

}  // namespace

SafeFileWriter::SafeFileWriter(QString path) : path_(std::move(path)), file_(path_) {}

SafeFileWriter::~SafeFileWriter()
{
    if (!done_)
        file_.cancelWriting();
}

QString SafeFileWriter::refusal(const QString& path)
{
    struct stat st {};
    // stat follows links: what a link names is what the rename would replace.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QString() : qt_error_string(errno);
    if (S_ISREG(st.st_mode))
        return {};
    return QStringLiteral("it is %1").arg(QLatin1String(kindOf(st.st_mode)));
}

bool SafeFileWriter::fail(const QString& reason)
{
    if (!failed_) {
        failed_ = true;
        error_ = reason;
        qWarning().noquote() << QStringLiteral("Saving %1 failed (%2), the old file is kept").arg(path_, reason);
    }
    file_.cancelWriting();
    return false;
}

bool SafeFileWriter::open(QFileDevice::Permissions permissions)
{
    if (failed_)
        return false;
    const QString refused = refusal(path_);
    if (!refused.isEmpty())
        return fail(refused);
    // Unbuffered: each write reaches the file at once, so a full disk fails the write
    // itself instead of a flush whose error the commit would not report.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file_.errorString());
    if (permissions && !file_.setPermissions(permissions))
        return fail(file_.errorString());
    return true;
}

bool SafeFileWriter::write(const QByteArray& bytes)
{
    if (failed_ || !file_.isOpen())
        return failed_ ? false : fail(QStringLiteral("not open"));
    const qint64 written = file_.write(bytes);
    if (written < 0 || file_.error() != QFileDevice::NoError)
        return fail(file_.errorString());
    // Qt reports a write that stopped part-way (a disk that filled) by its count alone.
    if (written != bytes.size())
        return fail(QStringLiteral("short write: %1 of %2 bytes").arg(written).arg(bytes.size()));
    return true;
}

bool SafeFileWriter::commit()
{
    if (failed_ || !file_.isOpen())
        return failed_ ? false : fail(QStringLiteral("not open"));
    if (!file_.flush() || file_.error() != QFileDevice::NoError)
        return fail(file_.errorString());
    // The target may have been swapped since open.
    const QString refused = refusal(path_);
    if (!refused.isEmpty())
        return fail(refused);
    done_ = true;
    if (!file_.commit()) {
        done_ = false;
        return fail(file_.errorString());
    }
    return true;
}

void SafeFileWriter::cancel()
{
    done_ = true;
    file_.cancelWriting();
}

bool SafeFileWriter::save(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    SafeFileWriter w(path);
    return w.open(permissions) && w.write(bytes) && w.commit();
}

ReadResult openRegularFile(QFile& file, const QString& path, QString* error, qint64 maxBytes, bool noFollow)
{
    // Non-blocking, so that opening a named pipe does not wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
    if (fd < 0) {
        const int e = errno;
        if (error)
            *error = e == ELOOP && noFollow ? QStringLiteral("%1 is a symbolic link").arg(path) : qt_error_string(e);
        return e == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("%1 is not a regular file").arg(path);
        return ReadResult::NotRegular;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("%1 has %2 bytes, more than %3").arg(path).arg(qint64(st.st_size)).arg(maxBytes);
        return ReadResult::Failed;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return ReadResult::Failed;
    }
    return ReadResult::Ok;
}

ReadResult readRegularFile(const QString& path, QByteArray& out, QString* error, qint64 maxBytes, bool noFollow)
{
    out.clear();
    QFile file;
    const ReadResult opened = openRegularFile(file, path, error, maxBytes, noFollow);
    if (opened != ReadResult::Ok)
        return opened;
    // Read in pieces up to one byte more than allowed, which tells a file that grew after
    // fstat: a read of the whole limit at once would reserve all of it for a small file.
    out.reserve(qsizetype(std::clamp<qint64>(file.size(), 0, maxBytes) + 1));
    for (qint64 room = maxBytes + 1; room > 0; room = maxBytes + 1 - out.size()) {
        const QByteArray piece = file.read(std::min<qint64>(room, qint64(1) << 16));
        if (piece.isEmpty())
            break;
        out += piece;
    }
    if (file.error() != QFileDevice::NoError || out.size() > maxBytes) {
        if (error)
            *error = out.size() > maxBytes ? QStringLiteral("%1 grew past %2 bytes").arg(path).arg(maxBytes)
                                           : file.errorString();
        out.clear();
        return ReadResult::Failed;
    }
    return ReadResult::Ok;
}

}  // namespace vn
