/*
 * Asks the capture backend for camera access and, on a refusal, queues an alert on the
 * application's thread whose first button opens the privacy settings. The presenter and the opener
 * are process-wide hooks behind one mutex. Each is copied under the lock and called after its
 * release, so a hook may set hooks itself without deadlock. Where none is set, functions that only
 * log stand in.
 */
#include "CameraPermissionHelper.h"

#include "MediaPermissionTool.h"
#include "VnCapturePlatform.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QStringList>

using vn::os::capture::AuthorizationStatus;
using vn::os::capture::captureBackend;

namespace {

QMutex g_mutex;
CameraPermissionHelper::AlertPresenter g_presenter;
std::function<void()> g_opener;

// This platform has no privacy panel and no native alert outside a window: the
// refusal is logged. (With the capture layer granting access, it is not reached.)
void logPresenter(const QString& title, const QString& message, const QStringList&, std::function<void(int)> chosen)
{
    qWarning() << "[CameraPermission] access denied alert:" << title << message;
    // Index 1 is the cancel button, so the settings opener is not run.
    if (chosen)
        chosen(1);
}

void logOpener()
{
    qInfo() << "[CameraPermission] no camera privacy settings on this platform";
}

}  // namespace

void CameraPermissionHelper::setAlertPresenter(AlertPresenter presenter)
{
    QMutexLocker lock(&g_mutex);
    g_presenter = std::move(presenter);
}

void CameraPermissionHelper::setSettingsOpener(std::function<void()> opener)
{
    QMutexLocker lock(&g_mutex);
    g_opener = std::move(opener);
}

void CameraPermissionHelper::showPermissionDeniedAlert(const char* title, const char* message)
{
    // No bundle display name on this platform: the product name.
    const QString t = title ? QString::fromUtf8(title) : QStringLiteral("VANTREL STUDIO");
    const QString m = message ? QString::fromUtf8(message)
                              : QStringLiteral("相机访问已被拒绝。\n请前往「系统设置 > 隐私与安全性 > 相机」，开启访问权限后重启应用。");
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued even when the caller is already on that thread, so the caller never waits for the
    // alert. The texts were copied into QString before, since the caller's char pointers may be
    // gone by then.
    QMetaObject::invokeMethod(
        app,
        [t, m] {
            AlertPresenter presenter;
            {
                QMutexLocker lock(&g_mutex);
                presenter = g_presenter;
            }
            if (!presenter)
                presenter = &logPresenter;
            presenter(t, m, {QStringLiteral("打开系统设置"), QStringLiteral("取消")}, [](int chosen) {
                if (chosen != 0)
                    return;
                // Looked up when the button is chosen, so an opener set while the alert is showing
                // is the one used.
                std::function<void()> opener;
                {
                    QMutexLocker lock(&g_mutex);
                    opener = g_opener;
                }
                (opener ? opener : std::function<void()>(&logOpener))();
            });
        },
        Qt::QueuedConnection);
}

void CameraPermissionHelper::requestCameraPermission(std::function<void(bool)> done)
{
    auto backend = captureBackend();
    switch (backend->cameraAuthorization()) {
    case AuthorizationStatus::NotDetermined:
        // The callback holds its own copy of done because the answer may come after this function
        // has returned. On a refusal the alert is only queued, so done runs without waiting for
        // the user.
        backend->requestCameraAccess([done](bool granted) {
            if (!granted)
                showPermissionDeniedAlert(nullptr, nullptr);
            if (done)
                done(granted);
        });
        return;
    case AuthorizationStatus::Restricted:
    case AuthorizationStatus::Denied:
        showPermissionDeniedAlert(nullptr, nullptr);
        if (done)
            done(false);
        return;
    case AuthorizationStatus::Authorized:
        break;
    }
    if (done)
        done(true);
}

bool MacPermissionUtil::checkMicrophonePermission()
{
    return MediaPermissionTool::checkMicrophonePermission();
}
