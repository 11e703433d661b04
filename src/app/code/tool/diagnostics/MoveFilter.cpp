/*
 * Moves a window by hand, since a frameless one has no title bar to grab. A left press records
 * where in the window the cursor is, moves keep that distance, and a release ends the drag.
 */
#include "MoveFilter.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickView>

#include <cmath>

MoveFilter::MoveFilter(QQuickView* view, bool honourNoDrag) : QObject(view), view_(view), honourNoDrag_(honourNoDrag) {}

bool MoveFilter::pressOnNoDragItem(const QPointF& scenePos) const
{
    QQuickItem* root = view_->rootObject();
    if (!root)
        return false;
    // Walks the whole item tree with an explicit stack, because a no-drag item may be nested at
    // any depth.
    QList<QQuickItem*> pending = root->childItems();
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeLast();
        pending.append(item->childItems());
        if (item->isVisible() && item->objectName().startsWith(QLatin1String("noDrag")) &&
            item->contains(item->mapFromScene(scenePos)))
            return true;
    }
    return false;
}

bool MoveFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !view_->rootObject())
            break;
        // Leaving the switch passes the press on, so the item can handle its click.
        if (honourNoDrag_ && pressOnNoDragItem(me->scenePosition()))
            break;
        dragging_ = true;
        // With the cursor at (510, 300) and the window at (500, 280) the offset is (10, 20);
        // moving to (530, 310) puts the window at (520, 290).
        offset_ = me->globalPosition() - QPointF(view_->position());
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!dragging_ || !(me->buttons() & Qt::LeftButton))
            break;
        const QPointF p = me->globalPosition() - offset_;
        view_->setPosition(int(std::lround(p.x())), int(std::lround(p.y())));
        return true;
    }
    case QEvent::MouseButtonRelease: dragging_ = false; break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
