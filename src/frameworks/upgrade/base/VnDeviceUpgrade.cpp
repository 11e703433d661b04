/*
 * Holds the helpers behind firmware upgrades: comparing versions, hashing files, signing queries
 * and judging URLs and file names. Both version comparisons share compareComponents and differ in
 * how they treat a missing part, and the range checks build on the single-version one.
 * isLocalFileNewest relies on calFileMd5 and turns its empty result into a mismatch.
 */
#include "VnDeviceUpgrade.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <openssl/evp.h>

namespace VnDeviceUpgrade {

namespace {

// Text that is not a whole int, such as 3a, an empty part or a number too large, counts as 0.
int componentValue(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

// Compares as numbers, so 10 is above 9. count decides what missing parts mean: with the larger
// size they are read as 0, with the smaller one they are never reached.
int compareComponents(const QStringList& a, const QStringList& b, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        const int x = componentValue(i < a.size() ? a.at(i) : QStringLiteral("0"));
        const int y = componentValue(i < b.size() ? b.at(i) : QStringLiteral("0"));
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

}  // namespace

// 1.2/3 against 1.2.0/3.1: the first groups are equal because the missing part is 0, then 3
// against 3.1 ends at 0 < 1 and gives -1. An earlier group outweighs the later ones.
int compareVersionString(QString verStr1, QString verStr2)
{
    qInfo() << "verStr1:" << verStr1 << ", verStr2:" << verStr2;
    const QStringList g1 = verStr1.split(QLatin1Char('/'));
    const QStringList g2 = verStr2.split(QLatin1Char('/'));
    const qsizetype groups = qMax(g1.size(), g2.size());
    for (qsizetype i = 0; i < groups; ++i) {
        const QStringList c1 = (i < g1.size() ? g1.at(i) : QStringLiteral("0")).split(QLatin1Char('.'));
        const QStringList c2 = (i < g2.size() ? g2.at(i) : QStringLiteral("0")).split(QLatin1Char('.'));
        const int r = compareComponents(c1, c2, qMax(c1.size(), c2.size()));
        if (r != 0)
            return r;
    }
    return 0;
}

int compareSingleVersion(const QString& a, const QString& b)
{
    const QStringList ca = a.split(QLatin1Char('.'));
    const QStringList cb = b.split(QLatin1Char('.'));
    // Only the common parts are compared here; the length decides afterwards. So 1.2 against 1.2.0
    // gives -1, while 2.0 against 1.9.9 is 1 at the first part.
    const int r = compareComponents(ca, cb, qMin(ca.size(), cb.size()));
    if (r != 0)
        return r;
    if (ca.size() != cb.size())
        return ca.size() > cb.size() ? 1 : -1;
    return 0;
}

QString calFileMd5(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // OpenSSL's MD5: the firmware images are large and this runs on the GUI thread.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        return {};
    qint64 expected = file.size();
    // Large reads: fewer system calls per image.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    // Reads no further than the size taken at the start, so a file still growing cannot prolong
    // the loop. An empty file skips it and yields the MD5 of no bytes, not an empty string.
    while (expected > 0) {
        const qint64 n = file.read(buffer.data(), qMin<qint64>(buffer.size(), expected));
        if (n < 1)
            break;
        EVP_DigestUpdate(ctx.get(), buffer.constData(), size_t(n));
        expected -= n;
    }
    file.close();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

qint64 genTimestamp()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QByteArray genRandomContent()
{
    QByteArray content(16, '0');
    for (char& c : content)
        c = static_cast<char>('0' + QRandomGenerator::global()->bounded(10));
    return content;
}

// Content 0123 with timestamp 1700 signs the text 01231700, with no separator. hash takes the
// message first and the key second.
QByteArray hmacSha256Base64(const QByteArray& key, const QByteArray& content, qint64 timestamp)
{
    const QByteArray message = content + QByteArray::number(timestamp, 10);
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toBase64();
}

qint64 getMsNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool isLocalFileNewest(QString path, QString md5)
{
    if (!QFileInfo::exists(path))
        return false;
    const QString calculated = calFileMd5(path).toLower();
    const QString expected = md5.toLower();
    qDebug() << "md5Cal:" << calculated << ", md5Get:" << expected;
    // A file that cannot be read, or an answer without an MD5, proves nothing.
    if (calculated.isEmpty() || expected.isEmpty())
        return false;
    return calculated == expected;
}

// Equal bounds are valid, and an open side needs no check. 2.0.0 to 2.0 is refused, because the
// longer text is the larger.
bool isVerRangeValid(QString& lower, QString& upper)
{
    if (lower.isEmpty() || upper.isEmpty())
        return true;
    return compareSingleVersion(lower, upper) != 1;
}

// Both bounds belong to the range. Length counts: a maximum of 2.1 leaves out 2.1.0, a maximum of
// 2.1.0 includes it.
bool isInVerRange(const VnDeviceVerRange& range, QString& version)
{
    if (!range.minVer.isEmpty() && compareSingleVersion(range.minVer, version) == 1)
        return false;
    if (!range.maxVer.isEmpty() && compareSingleVersion(range.maxVer, version) == -1)
        return false;
    return true;
}

bool isAppVerValid(QString& version)
{
    static const QRegularExpression re(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"));
    return re.match(version).hasMatch();
}

QString getFileNameFromUrl(QString url)
{
    // Decoding comes before the checks, so that a%5Cb.bin is seen with its backslash and refused.
    // A URL ending in a slash has no name.
    const QString name = QUrl(url).fileName(QUrl::FullyDecoded);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return {};
    return name;
}

int getFileSizeFromPath(QString path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return -1;
    return static_cast<int>(info.size());
}

QString resolveLocalUpgradeJsonPath(const QString& dir, const QString& jsonName)
{
    const QDir d(dir);
    if (!d.exists()) {
        qCritical() << "local upgrade dir not exist:" << dir;
        return {};
    }
    // A given name is binding: when it is missing, no other JSON file is tried.
    if (!jsonName.isEmpty()) {
        const QString path = d.filePath(jsonName);
        if (QFileInfo::exists(path))
            return path;
        qCritical() << "local upgrade json file not exist:" << path;
        return {};
    }
    // Sorted by name without regard to case, so the choice among several files does not hang on
    // directory order.
    const QStringList list =
        d.entryList(QStringList{QStringLiteral("*.json")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (list.isEmpty()) {
        qCritical() << "no json file found in local upgrade dir:" << dir;
        return {};
    }
    if (list.size() > 1)
        qWarning() << "multiple json files found in local upgrade dir, use the first one:" << list;
    return d.filePath(list.first());
}

bool isAllowedFirmwareUrl(const QString& url)
{
    const QUrl u(url);
    // QUrl stores the scheme in lower case, so HTTPS passes as well.
    if (u.isValid() && u.scheme() == QLatin1String("https") && !u.host().isEmpty())
        return true;
    qWarning().noquote() << "[UPGRADE] refused firmware address without https:"
                         << u.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    return false;
}

}  // namespace VnDeviceUpgrade
