#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// What the system knows of the installed camera extension.
struct CameraExtensionProperties {
    QString bundleVersion;       // build version
    QString bundleShortVersion;  // marketing version
    bool isEnabled = false;
};

// An error of the installer: one of its own (code 0 not installed, 1 no usable in-app
// extension) or the service's (code -1, its description).
struct CameraExtensionError {
    enum Code {
        SystemError = -1,
        NotInstalled = 0,
        InvalidEmbeddedExtension = 1
    };
    int code = SystemError;
    QString description;
    static CameraExtensionError make(int code);
};

// The service that installs and removes the camera extension. Each submit is answered
// exactly once, later, on the GUI thread, through the delegate.
class CameraExtensionService {
public:
    struct Delegate {
        std::function<void(const CameraExtensionProperties& installed, const CameraExtensionProperties& replacement)>
            replacing;
        std::function<void(int result)> finished;
        std::function<void(const QString& error)> failed;
        std::function<void(const std::vector<CameraExtensionProperties>& found)> foundProperties;
    };
    virtual ~CameraExtensionService() = default;
    // The build and marketing versions of the extension that comes with the program.
    virtual std::optional<CameraExtensionProperties> embeddedVersions() = 0;
    virtual void submitActivation(std::shared_ptr<Delegate> delegate) = 0;
    virtual void submitDeactivation(std::shared_ptr<Delegate> delegate) = 0;
    virtual void submitProperties(std::shared_ptr<Delegate> delegate) = 0;
};

// One-shot completion: the first complete or fail wakes the waiter; later ones are ignored.
template <typename T> class CameraExtensionWaiter {
public:
    void complete(T value)
    {
        std::lock_guard<std::mutex> g(m_);
        if (done_)
            return;
        value_ = std::move(value);
        done_ = true;
        cv_.notify_all();
    }
    void fail(CameraExtensionError e)
    {
        std::lock_guard<std::mutex> g(m_);
        if (done_)
            return;
        error_ = std::move(e);
        done_ = true;
        cv_.notify_all();
    }
    // Blocks until answered; the error when it failed.
    std::optional<CameraExtensionError> wait(T* out = nullptr)
    {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [&] { return done_; });
        if (out && value_)
            *out = *value_;
        return error_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::optional<T> value_;
    std::optional<CameraExtensionError> error_;
};

// Installs, updates and removes the camera extension through the service, and decides at
// start-up whether an activation is needed. The operations block their caller until the
// service answers: call them from a background job, never from the GUI thread.
class VirtualCameraExtension {
public:
    static constexpr const char* kIdentifier = "com.vantrel.studio.next.mac-camera-extension";

    explicit VirtualCameraExtension(std::shared_ptr<CameraExtensionService> service);

    std::optional<CameraExtensionError> installExtension();
    std::optional<CameraExtensionError> uninstallExtension();
    std::optional<CameraExtensionError> extensionProperties(CameraExtensionProperties* out);
    // True when an activation was requested and succeeded; false when none was needed.
    bool installOrUpdateIfNeeded(std::optional<CameraExtensionError>* error);
    // Fails the requests still waiting and every later one at once, so that the jobs
    // blocked on them end when no event loop will deliver the answers (shutdown).
    void abandonRequests();

    // Compares version texts with runs of digits by value (1.10 after 1.9), as sort -V
    // does; equal values fall back to the text order. <0, 0, >0.
    static int compareVersions(const QString& a, const QString& b);

private:
    struct Slots;
    std::shared_ptr<CameraExtensionService> service_;
    std::shared_ptr<Slots> slots_;
    std::shared_ptr<CameraExtensionService::Delegate> delegate_;
};
