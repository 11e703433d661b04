#pragma once

#include <QObject>
#include <QPointF>

class QQuickView;

// Drags a frameless overlay window with the left button, except (when honourNoDrag)
// on items whose object name starts with "noDrag": those get the press themselves.
class MoveFilter : public QObject {
    Q_OBJECT
public:
    explicit MoveFilter(QQuickView* view, bool honourNoDrag = true);
    bool dragging() const { return dragging_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pressOnNoDragItem(const QPointF& scenePos) const;

    QQuickView* view_;
    bool honourNoDrag_;
    bool dragging_ = false;
    QPointF offset_;
};
