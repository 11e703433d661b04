#pragma once

#include "VirtualCameraExtension.h"

#include <QString>

#include <functional>
#include <memory>

// The camera extension as a program of this package: activation records it in the app
// group's container (versions, program, enabled) and starts it detached unless its
// socket answers; it is enabled while recorded and answering. Deactivation asks the
// running program to quit and removes the record. There is no approval step.
class CameraExtensionProgram final : public CameraExtensionService,
                                     public std::enable_shared_from_this<CameraExtensionProgram> {
public:
    struct Config {
        QString program;     // the extension program
        QString infoPath;    // its versions; "<program>.info" when empty
        QString recordPath;  // "<group container>/camera-extension.json" when empty
        int answerTimeoutMs = 5000;
        // Activation may start the program; otherwise only a running one is recorded.
        bool mayStartProgram = true;
        // The extension's socket answers; a connection attempt when unset.
        std::function<bool()> answering;
        // Runs an answer on the GUI thread; queued to the application object when unset.
        std::function<void(std::function<void()>)> post;
    };
    // The program beside the application, else the one of the build tree.
    static QString defaultProgram();
    static std::shared_ptr<CameraExtensionProgram> create();
    // The process's service: it starts the program only in the user's login session
    // (XDG_RUNTIME_DIR is /run/user/<uid>), so that a program run with a private runtime
    // folder (tests) leaves no extension behind.
    static std::shared_ptr<CameraExtensionProgram> createForSession();
    static std::shared_ptr<CameraExtensionProgram> create(Config config);
    // Runs f on the GUI thread, handed over under a standard lock (no Qt event crosses
    // threads, whose locks the thread checker cannot see); the hand-over is made by the
    // first call on that thread or with the application object, a queued call until then.
    // What comes before the application object waits for its event loop.
    static void postToGui(std::function<void()> f);

    std::optional<CameraExtensionProperties> embeddedVersions() override;
    void submitActivation(std::shared_ptr<Delegate> delegate) override;
    void submitDeactivation(std::shared_ptr<Delegate> delegate) override;
    void submitProperties(std::shared_ptr<Delegate> delegate) override;

    const Config& config() const { return config_; }

private:
    explicit CameraExtensionProgram(Config config);
    struct Record {
        CameraExtensionProperties versions;
        QString program;
        bool enabled = false;
        qint64 pid = 0;
    };
    std::optional<Record> readRecord() const;
    bool writeRecord(const Record& r) const;
    bool waitAnswering(bool wanted) const;
    void stopRunning(const Record& r) const;
    qint64 startDetached() const;
    void answer(std::function<void()> f) const;

    Config config_;
};
