#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickView>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <optional>

class QQmlEngine;

// Small frameless window laid over the right end of the main window's title bar,
// showing TitleExpend.qml, bound to the main window as a child window. Also the QML
// side's provider of window-platform operations ("titleExpandWindow"). GUI thread.
class TitleExpandWindow : public QQuickView {
    Q_OBJECT
public:
    explicit TitleExpandWindow(QQmlEngine* engine);

    // Called once; rect is the host's geometry (client area, global logical pixels).
    void setupAndShow(QWindow* host, QRect rect);

    bool event(QEvent* event) override;

    // Placement arithmetic.
    // Top of the host's visible title bar: the frame top, not above the screen's
    // available area; nullopt without a host.
    static std::optional<int> captionTopOf(const QWindow* host);
    // Y that centres a window of height h in the caption above clientY (truncating
    // toward zero); clientY itself when there is no caption above it.
    static int centredInCaption(int captionTop, int clientY, int h);
    // Where this window goes for a host rectangle and this window's size.
    static QPoint placementFor(QRect rect, QSize own, std::optional<int> captionTop);

    QSize contentLogicalSize() const { return contentLogicalSize_; }

signals:
    void sigFallbackButtonClicked(QObject* sourceOverlay, int buttonIndex);

public slots:
    void onGeometryChanged(QRect rect);

public:
    Q_INVOKABLE void cursorEnter();
    Q_INVOKABLE void cursorLeave();
    Q_INVOKABLE void bindChildWindow(QWindow* child, QWindow* parent);
    Q_INVOKABLE int titleBarButtonY(QWindow* host, int hostClientY, int childHeight);
    Q_INVOKABLE bool placeInHostCaption(QWindow* child, QWindow* host, int rightMarginLogical);
    Q_INVOKABLE void allowShowOverFullScreen(QWindow* window);
    Q_INVOKABLE void recreatePlatformWindow(QWindow* window);
    Q_INVOKABLE void activateFallbackStrip(QWindow* overlay, QWindow* host, QStringList iconUrls, QColor iconColor);
    Q_INVOKABLE void configWindowThemeAppearance(QWindow* window, bool isDark);

private:
    bool hostPresent() const { return !host_.isNull(); }
    void rebindAfterShow();
    void restoreLogicalSize();

    QPointer<QWindow> host_;
    QSize contentLogicalSize_{-1, -1};
    bool restoring_ = false;
    qreal lastDpr_ = 0;
};
