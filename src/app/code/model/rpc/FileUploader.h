#pragma once

#include "VnClock.h"

#include <QString>

#include <functional>

// One signed multipart upload to "<host>/api/v1/file_upload". Runs on a thread with
// an event loop; exactly one callback runs, later on that thread, except for a file
// that cannot be opened, whose error comes before upload returns. timeoutMs is the
// transfer timeout (no data moved); the whole upload ends after timeoutMs + 5000 ms.
class FileUploader {
public:
    using SuccessCallback = std::function<void(const QString& url)>;
    using ErrorCallback = std::function<void(const QString& message)>;

    static void upload(const QString& host, const QString& method, qint32 userId, const QString& token,
                       const QString& filePath, SuccessCallback success, ErrorCallback error, int timeoutMs);
    // The same with the clock of the hard timeout (tests).
    static void upload(const QString& host, const QString& method, qint32 userId, const QString& token,
                       const QString& filePath, SuccessCallback success, ErrorCallback error, int timeoutMs,
                       vn::Clock hardTimeoutClock);

    // HMAC-SHA256 (standard Base64) of the signed text of the five values.
    static QString signature(const QByteArray& key, const QString& version, const QString& deviceName, qint64 timestamp,
                             const QString& token);
    // The reply handler's reading of a body; true with the URL, else false with the message.
    static bool parseReply(const QByteArray& body, QString* urlOrMessage);

    static constexpr int kHardTimeoutExtraMs = 5000;
};
