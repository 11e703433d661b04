// Feedback submission: attachments prepared on a worker, uploads and the report on the
// GUI thread.

#include "AuthManager.h"
#include "FeedbackProto.h"
#include "FileUploader.h"
#include "GlobalViewModel.h"
#include "ImageCompressor.h"
#include "RegionManager.h"
#include "RpcClient.h"
#include "RpcErrorMapper.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <memory>

namespace {

// 2 * 1024 * 1024 bytes, that is 2 MiB. It applies to each image separately; the log archives are
// not measured against it.
constexpr qint64 kImageLimitBytes = 2097152;
// One minute, given to each upload on its own and not to the submission as a whole.
constexpr int kUploadTimeoutMs = 60000;

// Shared by the callbacks of all uploads through a shared_ptr, so it lives until the last of them
// is gone. It has no lock or atomic, which requires those callbacks to run on one thread.
struct FeedbackUploadState {
    QStringList imageUrls;
    QString runtimeLogUrl;
    QString crashLogUrl;
    // Uploads that have not ended yet, whether well or badly.
    unsigned pending = 0;
    QString description;
    QString contact;
    QString runtimeLogPath;
    QString crashLogPath;
    QStringList temporaryImages;
    bool sendDeviceDetails = false;
    qint32 userId = 0;
    QString accessToken;
};

// Deletes what was made for one submission. Empty paths and missing files are skipped, and a
// failed deletion is not reported.
void removeFiles(const QString& runtimeLogPath, const QString& crashLogPath, const QStringList& temporaryImages,
                 bool log)
{
    // log must stay last in the condition: && stops at the first false operand, so testing it
    // earlier would keep the file on disk whenever log is false.
    if (!runtimeLogPath.isEmpty() && QFile::exists(runtimeLogPath) && QFile::remove(runtimeLogPath) && log)
        qInfo() << "[Feedback] Cleaned up temp log zip:" << runtimeLogPath;
    if (!crashLogPath.isEmpty() && QFile::exists(crashLogPath) && QFile::remove(crashLogPath) && log)
        qInfo() << "[Feedback] Cleaned up temp crash log zip:" << crashLogPath;
    // Holds compressed copies alone, so the pictures the user picked are not deleted here.
    for (const QString& image : temporaryImages)
        if (QFile::exists(image) && QFile::remove(image) && log)
            qInfo() << "[Feedback] Cleaned up temp compressed image:" << image;
}

}  // namespace

// Turns a code into text in two steps, first a key and then its translation. A network failure
// gets its own key, and a code unknown to the mapper gives an empty key, replaced by SendFailed.
QString GlobalViewModel::feedbackErrorMessage(int code)
{
    QString key;
    if (RpcClient::isNetworkFailure(code)) {
        key = QStringLiteral("PleaseCheckNetwork");
    } else {
        key = RpcErrorMapper::keyForCode(code);
        if (key.isEmpty())
            key = QStringLiteral("SendFailed");
    }
    // translate() returns its source text when it finds no translation, so a result equal to the
    // key means the key is untranslated. The user then gets the general SendFailed text instead of
    // a raw key.
    const QString text = QCoreApplication::translate("VANTRELSTUDIO", key.toUtf8().constData());
    if (text == key && key != QLatin1String("SendFailed"))
        return QCoreApplication::translate("VANTRELSTUDIO", "SendFailed");
    return text;
}

void GlobalViewModel::submitFeedback(const QString& description, const QString& contact, const QStringList& images,
                                     bool sendDeviceDetails, bool sendLogs, bool sendCrashedLogs)
{
    // Tested and set on the GUI thread before any work starts, so a double click can't start two
    // submissions.
    if (isSubmittingFeedback_)
        return;
    setIsSubmittingFeedback(true);
    QPointer<GlobalViewModel> self = this;
    // The lambda uses just static members of the class, so [=] does not capture this. Calling a
    // non-static member here would give the worker a raw pointer that may dangle.
    QThreadPool::globalInstance()->start([=] {
        qInfo() << "[Feedback] Starting feedback submission (preparing files)...";
        QStringList uploads;
        QStringList temporary;
        for (const QString& url : images) {
            const QString path = QUrl(url).toLocalFile();
            if (path.isEmpty() || !QFile::exists(path))
                continue;
            // Starts false, so an image is dropped unless the compressor confirms that the result
            // fits the limit. The other attachments still go out.
            bool within = false;
            const QString ready = ImageCompressor::compressIfNeeded(path, kImageLimitBytes, &within);
            if (!within) {
                qWarning() << "[Feedback] Skip image (compress failed or still exceeds size limit):" << path;
                continue;
            }
            uploads << ready;
            // A different path means a compressed copy was written. Without this test the user's
            // own picture would be listed for deletion.
            if (ready != path)
                temporary << ready;
        }
        QString runtimeLog;
        QString crashLog;
        if (sendLogs) {
            runtimeLog = createLogZipForFeedback();
            qInfo() << "[Feedback] Runtime log zip:" << runtimeLog;
        }
        if (sendCrashedLogs) {
            crashLog = createCrashLogZipForFeedback();
            qInfo() << "[Feedback] Crash log zip:" << crashLog;
        }
        // Queued on the application object and not on the view model, since Qt drops queued calls
        // to a destroyed receiver and the temporary files would then stay behind. self is tested
        // inside, on the GUI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=] {
                if (self)
                    self->doFeedbackUploadAndSubmit(description, contact, uploads, runtimeLog, crashLog, temporary,
                                                    sendDeviceDetails);
                else
                    removeFiles(runtimeLog, crashLog, temporary, false);
            },
            Qt::QueuedConnection);
    });
}

// Merges both reports into one compact object. Unreadable system text leaves an empty object, to
// which the device array can still be added.
QString GlobalViewModel::deviceDetailsJson() const
{
    QJsonObject details = QJsonDocument::fromJson(collectSystemInfo().toUtf8()).object();
    const QJsonDocument devices = QJsonDocument::fromJson(collectDeviceInfo().toUtf8());
    if (devices.isArray())
        details.insert(QStringLiteral("connected_device_details"), devices.array());
    return QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact));
}

void GlobalViewModel::doFeedbackUploadAndSubmit(const QString& description, const QString& contact,
                                                const QStringList& imagePaths, const QString& runtimeLogPath,
                                                const QString& crashLogPath, const QStringList& temporaryImages,
                                                bool sendDeviceDetails)
{
    qInfo() << "[Feedback] Starting uploads in main thread...";
    const QString host = RegionManager::Instance()->apiHost();
    auto state = std::make_shared<FeedbackUploadState>();
    state->description = description;
    state->contact = contact;
    state->runtimeLogPath = runtimeLogPath;
    state->crashLogPath = crashLogPath;
    state->temporaryImages = temporaryImages;
    state->sendDeviceDetails = sendDeviceDetails;
    // User and token are read once here, so the uploads and the final report use the same account
    // even if the login changes meanwhile.
    state->userId = AuthManager::Instance()->currentUserId();
    state->accessToken = AuthManager::Instance()->accessToken();
    // The full count is set before the first upload starts; counting up along the way could reach
    // zero early if one ended at once. Two images and a runtime log without a crash log give 2 + 1
    // + 0 = 3.
    state->pending =
        unsigned(imagePaths.size()) + (runtimeLogPath.isEmpty() ? 0u : 1u) + (crashLogPath.isEmpty() ? 0u : 1u);
    qInfo() << "[Feedback] Total files to upload:" << state->pending << "(images:" << imagePaths.size()
            << ", runtimeLog:" << !runtimeLogPath.isEmpty() << ", crashLog:" << !crashLogPath.isEmpty() << ")";
    qInfo() << "[Feedback] Upload base URL:" << host;

    QPointer<GlobalViewModel> self = this;
    auto submit = [self, state] {
        if (!self) {
            removeFiles(state->runtimeLogPath, state->crashLogPath, state->temporaryImages, false);
            return;
        }
        self->finishFeedbackSubmission(
            state->description, state->contact, state->imageUrls, state->runtimeLogUrl, state->crashLogUrl,
            state->runtimeLogPath, state->crashLogPath, state->temporaryImages,
            state->sendDeviceDetails ? self->deviceDetailsJson() : QString(), state->userId, state->accessToken);
    };
    // Without uploads no callback would ever run, so the report has to be sent from here.
    if (state->pending == 0) {
        qInfo() << "[Feedback] No files to upload, proceeding to submit...";
        submit();
        return;
    }
    // Must run exactly once per upload, on success or failure, so a failed file is left out and
    // doesn't block the report. With three uploads pending goes 3, 2, 1, 0, and the last call
    // submits.
    auto ended = [state, submit] {
        --state->pending;
        qInfo() << "[Feedback] Pending uploads:" << state->pending;
        if (state->pending == 0) {
            qInfo() << "[Feedback] All uploads completed, proceeding to submit...";
            submit();
        }
    };
    const QString method = QStringLiteral("user.uploadFile");
    for (int i = 0; i < imagePaths.size(); ++i) {
        const int n = i + 1;
        qInfo() << "[Feedback] Uploading image" << n << "/" << imagePaths.size() << ":" << imagePaths[i];
        FileUploader::upload(
            host, method, state->userId, state->accessToken, imagePaths[i],
            [state, ended, n](const QString& url) {
                qInfo() << "[Feedback] Image" << n << "uploaded successfully:" << url;
                // Added as uploads end, so the order may differ from the user's selection, and a
                // failed image leaves no gap.
                state->imageUrls << url;
                ended();
            },
            [ended, n](const QString& message) {
                qWarning() << "[Feedback] Image" << n << "upload failed (ignored):" << message;
                ended();
            },
            kUploadTimeoutMs);
    }
    // The logs upload alike, each into its own field of the state.
    const auto uploadLog = [&](const QString& path, QString FeedbackUploadState::*field, const char* name,
                               const char* title) {
        // Has to match the count above: an empty path was not counted, and ending an uncounted
        // upload would upset pending.
        if (path.isEmpty())
            return;
        qInfo() << QByteArray("[Feedback] Uploading " + QByteArray(name) + ':').constData() << path;
        // Built as a QByteArray and captured by copy, because the callbacks run after this
        // function's locals may be gone.
        const QByteArray uploaded = "[Feedback] " + QByteArray(title) + " uploaded successfully:";
        const QByteArray failed = "[Feedback] " + QByteArray(title) + " upload failed (ignored):";
        FileUploader::upload(
            host, method, state->userId, state->accessToken, path,
            [state, ended, field, uploaded](const QString& url) {
                (*state).*field = url;
                qInfo() << uploaded.constData() << url;
                ended();
            },
            [ended, failed](const QString& message) {
                qWarning() << failed.constData() << message;
                ended();
            },
            kUploadTimeoutMs);
    };
    uploadLog(runtimeLogPath, &FeedbackUploadState::runtimeLogUrl, "runtime log", "Runtime log");
    uploadLog(crashLogPath, &FeedbackUploadState::crashLogUrl, "crash log", "Crash log");
}

void GlobalViewModel::finishFeedbackSubmission(const QString& description, const QString& contact,
                                               const QStringList& imageUrls, const QString& runtimeLogUrl,
                                               const QString& crashLogUrl, const QString& runtimeLogPath,
                                               const QString& crashLogPath, const QStringList& temporaryImages,
                                               const QString& deviceDetails, qint32 userId, const QString& accessToken)
{
    qInfo() << "[Feedback] Finishing submission..."
            << "images:" << imageUrls.size() << "runtimeLog:" << !runtimeLogUrl.isEmpty()
            << "crashLog:" << !crashLogUrl.isEmpty();
    if (!deviceDetails.isEmpty())
        qInfo().noquote() << "[Feedback] Device system info:" << deviceDetails;
    // Contact is JSON text. Invalid JSON gives an empty object and so four empty fields, not an
    // error. Values must be strings: " 123 " is sent as 123 without the spaces, while a JSON
    // number becomes empty.
    const QJsonObject c = QJsonDocument::fromJson(contact.toUtf8()).object();
    FeedbackProto::CreateFeedbackReq req;
    req.description = description;
    req.imgUrls = imageUrls;
    req.runtimeLogUrl = runtimeLogUrl;
    req.crashLogUrl = crashLogUrl;
    req.deviceInfo = deviceDetails;
    req.email = c.value(QStringLiteral("email")).toString().trimmed();
    req.phone = c.value(QStringLiteral("phone")).toString().trimmed();
    req.serialNumber = c.value(QStringLiteral("serial_number")).toString().trimmed();
    req.purchaseChannel = c.value(QStringLiteral("purchase_channel")).toString().trimmed();
    qInfo() << "[Feedback] Contact payload:"
            << "contact_info_empty:" << req.field3.isEmpty() << "email_len:" << req.email.size()
            << "phone_len:" << req.phone.size() << "serial_number:" << req.serialNumber
            << "purchase_channel:" << req.purchaseChannel;
    const QString host = RegionManager::Instance()->apiHost();
    qInfo() << "[Feedback] Calling feedback.create_v2 RPC..."
            << "apiHost:" << host << "userid:" << userId << "description:" << description << "imgUrls:" << imageUrls
            << "runtimeLogUrl:" << runtimeLogUrl << "crashLogUrl:" << crashLogUrl;
    QPointer<GlobalViewModel> self = this;
    RpcClient::call(
        host, QStringLiteral("feedback.create_v2"), QString::number(userId), accessToken, req.encode(),
        [self, runtimeLogPath, crashLogPath, temporaryImages](const QByteArray& reply) {
            const auto resp = FeedbackProto::CreateFeedbackResp::decode(reply);
            // Comes before the test of self so that the files go even if the view model is gone.
            // They are deleted whatever the reply says; another attempt prepares its own.
            removeFiles(runtimeLogPath, crashLogPath, temporaryImages, true);
            if (!self)
                return;
            self->setIsSubmittingFeedback(false);
            // An answered call is not yet a success: the server can still refuse the report
            // through the code in its reply.
            if (resp.code == 0) {
                qInfo() << "[Feedback] Feedback submitted successfully!";
                emit self->sigFeedbackSubmitted(true, QString());
            } else {
                qWarning() << "[Feedback] Feedback submission failed:"
                           << "code=" << resp.code << "msg=" << resp.msg;
                emit self->sigFeedbackSubmitted(false, feedbackErrorMessage(resp.code));
            }
        },
        [self, runtimeLogPath, crashLogPath, temporaryImages](int code, const QString& message) {
            qWarning() << "[Feedback] RPC call failed:"
                       << "code=" << code << "msg=" << message;
            removeFiles(runtimeLogPath, crashLogPath, temporaryImages, false);
            if (!self)
                return;
            // Cleared before the signal; the other way round, a handler that submits again at once
            // would be turned away.
            self->setIsSubmittingFeedback(false);
            emit self->sigFeedbackSubmitted(false, feedbackErrorMessage(code));
        });
}
