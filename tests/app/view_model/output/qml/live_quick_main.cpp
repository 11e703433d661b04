// Quick Test of the live page over the view model with scripted platforms: what a failed
// login or stream target reports reaches the page.
#include "LiveVM.h"
#include "OutputFakes.h"
#include "VnClock.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

// Lets the QML test cases emit the platform signals, which QML cannot reach on the C++ fake
// directly.
class Probe : public QObject {
    Q_OBJECT
public:
    explicit Probe(FakePlatforms* platforms, QObject* parent) : QObject(parent), platforms_(platforms) {}
    Q_INVOKABLE void streamFailed(const QString& platform, const QString& error)
    {
        emit platforms_->sigStreamFailed(platform, error);
    }
    Q_INVOKABLE void loginStarted(const QString& platform) { emit platforms_->sigPlatformLoginStarted(platform); }

private:
    FakePlatforms* platforms_;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // Built once the engine exists and before the test documents load, so their bindings find
        // the context properties.
        vm_ = std::make_unique<LiveVM>(LiveVM::Options{&av_, &platforms_, dir_.path(), clock_});
        engine->rootContext()->setContextProperty("liveVM", vm_.get());
        engine->rootContext()->setContextProperty("outputFlowVM", &flow_);
        // The engine owns the probe as its child; the probe only borrows the platforms.
        engine->rootContext()->setContextProperty("probe", new Probe(&platforms_, engine));
    }
    void cleanupTestCase() { vm_.reset(); }

private:
    QTemporaryDir dir_;
    vn::ManualClock clock_;
    FakeOutputPeers av_;
    FakePlatforms platforms_;
    // A plain object that only makes the name `outputFlowVM` resolve in the page.
    QObject flow_;
    // Declared last, so it is destroyed before the fakes, clock and folder it was given.
    std::unique_ptr<LiveVM> vm_;
};

QUICK_TEST_MAIN_WITH_SETUP(live_page, Setup)

#include "live_quick_main.moc"
