#pragma once

#include <QUrl>

// Camera and microphone authorisation as the platform's capture layer reports it, and
// the addresses of the privacy panes that grant them. Stateless; any thread.
class MediaPermissionTool {
public:
    // Not determined and authorised count as permitted; each check logs the status.
    static bool checkCameraPermission();
    static bool checkMicrophonePermission();
    static QUrl cameraPermissionURL();
    static QUrl microphonePermissionURL();

    // The answer and log line for a raw status value of the given media ("video"/"audio").
    static bool permitted(int status, const char* media);
};
