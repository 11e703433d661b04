#pragma once

#include "VnInstalled.h"

#include <QObject>

#include <memory>

// Watches every Qt message for the swap-chain failure warning and turns it into a
// queued signal on the notifier's thread; every message goes on to the handler
// installed before.
class RenderFailureNotifier : public QObject {
    Q_OBJECT
public:
    // The process's notifier: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once taken down.
    static RenderFailureNotifier* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<RenderFailureNotifier>& installed();
    static std::unique_ptr<RenderFailureNotifier> create();
    // Installs the hook in front of the current handler. A second call is ignored, until
    // a notifier's destruction has taken the hook out of the chain.
    void install();
    // The hook stops posting to this notifier, and leaves the chain when it is still the
    // current handler.
    ~RenderFailureNotifier() override;

signals:
    void sigSwapchainCreateFailed();

private:
    RenderFailureNotifier() = default;
    static void hook(QtMsgType type, const QMessageLogContext& context, const QString& message);
};
