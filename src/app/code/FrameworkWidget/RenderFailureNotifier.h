#pragma once

#include <QObject>

// Watches every Qt message for the swap-chain failure warning and turns it into a
// queued signal on the singleton's thread; every message goes on to the handler
// installed before.
class RenderFailureNotifier : public QObject {
    Q_OBJECT
public:
    static RenderFailureNotifier* Instance();
    // Installs the hook in front of the current handler. A second call is ignored.
    void install();

signals:
    void sigSwapchainCreateFailed();

private:
    RenderFailureNotifier() = default;
    static void hook(QtMsgType type, const QMessageLogContext& context, const QString& message);
};
