/*
 * Brings an image file under a byte limit by decoding it once and encoding it as JPEG repeatedly
 * in memory. compressIfNeeded() first returns small files untouched and refuses very large ones,
 * then decodes, flattens transparency, lowers the quality and finally shrinks the picture. Only
 * the last encoding is written, to the path outputPathFor() derives. Callers need both the
 * returned path and withinLimit, since a new file may still be over the limit.
 */
#include "ImageCompressor.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cmath>
#include <mutex>

namespace {

// An empty array is the failure signal, and both loops in compressIfNeeded() stop on it.
QByteArray encodeJpeg(const QImage& image, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return out;
}

void setWithin(bool* withinLimit, bool value)
{
    if (withinLimit)
        *withinLimit = value;
}

}  // namespace

QString ImageCompressor::outputPathFor(const QString& path)
{
    // The name depends on the path text alone, not on the contents, so compressing the same path
    // again overwrites the earlier result.
    const QByteArray md5 = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex();
    return QDir::tempPath() + QStringLiteral("/VANTREL_STUDIO_CompressedImages/") + QString::fromLatin1(md5) +
           QStringLiteral(".jpg");
}

QString ImageCompressor::compressIfNeeded(const QString& path, qint64 limitBytes, bool* withinLimit)
{
    const qint64 size = QFileInfo(path).size();
    // A file that does not exist has size 0, so under a non-negative limit its path comes back
    // marked as within the limit.
    if (size <= limitBytes) {
        setWithin(withinLimit, true);
        return path;
    }
    qInfo().noquote() << "[ImageCompressor] file exceeds limit, compressing:" << path << "size:" << size
                      << "limit:" << limitBytes;
    if (size > kDecodeFileLimit) {
        qWarning().noquote() << "[ImageCompressor] file too large to attempt decode:" << path << "size:" << size
                             << "decodeLimit:" << kDecodeFileLimit;
        setWithin(withinLimit, false);
        return path;
    }

    // Qt's default allocation limit (128 MB) refuses pictures well below the file
    // limit: it is raised once, process-wide, to the file limit; a picture that needs
    // more is read at reduced size where its format can do that.
    static std::once_flag raised;
    std::call_once(raised, [] {
        const int mb = static_cast<int>(kDecodeMemoryLimit / (1024 * 1024));
        // Qt takes 0 as "no limit", so that setting is left alone, and a higher limit set
        // elsewhere is not lowered. The value here works out at 200 MB.
        if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < mb)
            QImageReader::setAllocationLimit(mb);
    });
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const qint64 pixels = qint64(stored.width()) * stored.height();
    // Counts 4 bytes per pixel. A 20000 x 10000 picture would need 800000000 bytes, so the scale
    // is about 0.5115 and it is read at 10229 x 5114, just under the limit; the factor 0.999
    // leaves room for rounding. Formats that report no size or cannot scale are read in full.
    if (stored.isValid() && pixels * 4 > kDecodeMemoryLimit && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const double scale = std::sqrt(double(kDecodeMemoryLimit) / 4.0 / double(pixels)) * 0.999;
        reader.setScaledSize(
            QSize(std::max(1, int(stored.width() * scale)), std::max(1, int(stored.height() * scale))));
        qInfo().noquote() << "[ImageCompressor] decoding at reduced size:" << reader.scaledSize().width() << "x"
                          << reader.scaledSize().height();
    }
    QImage image = reader.read();
    if (image.isNull()) {
        qWarning().noquote() << "[ImageCompressor] decode failed:" << path << "error:" << reader.errorString();
        setWithin(withinLimit, false);
        return path;
    }
    // JPEG has no alpha channel, so the picture is painted on white to give transparent areas a
    // defined colour.
    if (image.hasAlphaChannel()) {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        painter.end();
        image = opaque;
    }

    int quality = 90;
    QByteArray encoded = encodeJpeg(image, quality);
    // Quality goes 90, 80 and so on down to 40, where the test for 41 ends the loop. Each pass
    // encodes the decoded picture, so losses do not add up.
    while (!encoded.isEmpty() && quality >= 41 && encoded.size() > limitBytes) {
        quality -= 10;
        encoded = encodeJpeg(image, quality);
    }
    while (!encoded.isEmpty() && encoded.size() > limitBytes) {
        // Quality stays at 40 here while both sides shrink to four fifths. For example, 1000 x 400
        // becomes 800 x 320 and then stops, because one side is below 321.
        if (image.width() < 321 || image.height() < 321)
            break;
        image =
            image.scaled(image.width() * 4 / 5, image.height() * 4 / 5, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        encoded = encodeJpeg(image, quality);
    }
    if (encoded.isEmpty()) {
        qWarning().noquote() << "[ImageCompressor] JPEG encode failed:" << path;
        setWithin(withinLimit, false);
        return path;
    }
    if (encoded.size() > limitBytes)
        qWarning().noquote() << "[ImageCompressor] still exceeds limit after compression:" << path
                             << "size:" << encoded.size();

    const QString out = outputPathFor(path);
    QDir().mkpath(QFileInfo(out).absolutePath());
    QFile file(out);
    // A short write counts as a failure too, so a truncated JPEG is not returned as the result.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(encoded) < encoded.size()) {
        qWarning().noquote() << "[ImageCompressor] write output file failed:" << out << "error:" << file.errorString();
        setWithin(withinLimit, false);
        return path;
    }
    file.close();
    qInfo().noquote() << "[ImageCompressor] compressed:" << path << "->" << out << "size:" << encoded.size()
                      << "quality:" << quality << "resolution:" << image.width() << "x" << image.height();
    // A result that is still too large is returned as the new file with false, unlike the failures
    // above, which return the source path.
    setWithin(withinLimit, encoded.size() <= limitBytes);
    return out;
}
