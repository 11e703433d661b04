/*
 * Reads the camera and microphone authorisation from the capture backend and reduces it to yes or
 * no through permitted. The checks only read the status, while the two URL methods supply the
 * settings page to open after a refusal.
 */
#include "MediaPermissionTool.h"

#include "VnCapturePlatform.h"

#include <QDebug>

using vn::os::capture::captureBackend;

bool MediaPermissionTool::permitted(int status, const char* media)
{
    switch (status) {
    case 0: qInfo().noquote() << media << "notDetermined"; return true;
    case 1: qInfo().noquote() << media << "restricted"; return false;
    case 2: qInfo().noquote() << media << "denied"; return false;
    case 3: qInfo().noquote() << media << "authorized"; return true;
    // A status outside 0 to 3 is refused.
    default: qInfo() << "unknown"; return false;
    }
}

bool MediaPermissionTool::checkCameraPermission()
{
    // The cast relies on the backend's enumeration using the same numbers as the switch in
    // permitted.
    return permitted(static_cast<int>(captureBackend()->cameraAuthorization()), "video");
}

bool MediaPermissionTool::checkMicrophonePermission()
{
    return permitted(static_cast<int>(captureBackend()->microphoneAuthorization()), "audio");
}

QUrl MediaPermissionTool::cameraPermissionURL()
{
    // Built on the first call and then reused; callers receive their own copy.
    static const QUrl url(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Camera"));
    return url;
}

QUrl MediaPermissionTool::microphonePermissionURL()
{
    static const QUrl url(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone"));
    return url;
}
