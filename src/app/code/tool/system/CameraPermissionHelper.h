#pragma once

#include <QString>

#include <functional>

// Camera access asked once at start-up, with an alert when it is refused. The answer
// comes from the platform's capture layer (granted on Linux).
class CameraPermissionHelper {
public:
    // `done` gets true for granted; it runs on the caller's thread when the state is
    // already decided, otherwise on whatever thread the platform answers on. An empty
    // `done` is never called.
    static void requestCameraPermission(std::function<void(bool)> done);
    // Null title or message take their defaults. Returns at once; the alert is shown
    // on the GUI thread.
    static void showPermissionDeniedAlert(const char* title = nullptr, const char* message = nullptr);

    // Shows the alert: title, message, button texts; `chosen` gets the button index.
    using AlertPresenter =
        std::function<void(const QString& title, const QString& message, const QStringList& buttons,
                           std::function<void(int chosen)> chosen)>;
    // Replaces the presenter (empty restores the platform's own); tests record with it.
    static void setAlertPresenter(AlertPresenter presenter);
    // Opens the platform's camera privacy settings (first alert button).
    static void setSettingsOpener(std::function<void()> opener);
};

class MacPermissionUtil {
public:
    // True when microphone access is authorised or not yet decided. Any thread.
    static bool checkMicrophonePermission();
};
