// Quick Test of the audio page over the view model with recording neighbours: a camera
// online, a camera offline, a vntp camera and a microphone of another maker.
#include "AudioVMTestSupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Lets QML read what the view model sent to the harness. It does not own the harness, which must
// outlive it.
class Probe : public QObject {
    Q_OBJECT
public:
    explicit Probe(AudioVMHarness* h, QObject* parent) : QObject(parent), h_(h) {}
    Q_INVOKABLE int sentCount() const { return int(h_->volumes.size()); }
    // Gives -1 while nothing has been sent; sentCount() tells whether a call arrived.
    Q_INVOKABLE double lastVolume() const { return h_->volumes.empty() ? -1 : h_->volumes.back().second; }
    // The cast to int turns an index with the top bit set negative: 0x80000003 would read as
    // -2147483645.
    Q_INVOKABLE int lastVolumeMic() const { return h_->volumes.empty() ? -1 : int(h_->volumes.back().first); }
    Q_INVOKABLE double lastDelay() const { return h_->delays.empty() ? -1 : h_->delays.back().second; }
    Q_INVOKABLE bool monitoring() const { return monitoring_; }
    Q_INVOKABLE QString screenshotDir() const { return QStringLiteral(VN_SCREENSHOT_DIR); }
    bool monitoring_ = false;

private:
    AudioVMHarness* h_;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        h_.devices = {AudioVMHarness::camera("cam-a", 1, "Cam A"), AudioVMHarness::camera("cam-b", 2, "Cam B"),
                      AudioVMHarness::camera("cam-w", 0x80000003u, "Cam W", WIFI_CONNECTED)};
        h_.devices[1].setConnectedSta(CONNECTED_STA_INITIAL);
        h_.mics = {AudioVMHarness::mic(7, "Desk Mic", "alsa_input.desk")};
        // The engine is the parent and deletes the probe; the monitoring callback below keeps only
        // a raw pointer to it.
        auto* probe = new Probe(&h_, engine);
        AudioVM::Neighbours n = h_.neighbours();
        n.usesVntp = [](quint32 index) { return index == 0x80000003u; };
        n.enableMonitoring = [probe](bool on) { probe->monitoring_ = on; };
        vm_ = std::make_unique<AudioVM>(n);
        // Both slots are called by hand, after the lists are filled, because the harness emits no
        // signals.
        vm_->on_DeviceConnectedStaChanged({}, CONNECTED_STA_CONNECTED, USB_CONNECTED, 0);
        vm_->on_micDeviceListChanged();
        engine->rootContext()->setContextProperty("audioVM", vm_.get());
        engine->rootContext()->setContextProperty("probe", probe);
    }
    void cleanupTestCase() { vm_.reset(); }

private:
    // Declared before vm_ and so destroyed after it, since the view model's callbacks point into
    // this harness.
    AudioVMHarness h_;
    std::unique_ptr<AudioVM> vm_;
};

QUICK_TEST_MAIN_WITH_SETUP(audio_page, Setup)

#include "audio_quick_main.moc"
