#pragma once

#include <QString>
#include <QtGlobal>

// Re-encodes an image file as JPEG at falling quality, then falling size, until it
// fits a byte limit; writes "<md5 of the path>.jpg" into the temporary folder's
// "VANTREL_STUDIO_CompressedImages". Synchronous (run it off the GUI thread); never
// fails outright: a failure returns the source path with withinLimit false.
class ImageCompressor {
public:
    static QString compressIfNeeded(const QString& path, qint64 limitBytes, bool* withinLimit);
    static QString outputPathFor(const QString& path);

    static constexpr qint64 kDecodeFileLimit = 209715200;
    // The decoded picture may take as much memory as the file limit; a larger one is
    // decoded at reduced size.
    static constexpr qint64 kDecodeMemoryLimit = 209715200;
};
