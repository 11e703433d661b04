#include "StyleProbe.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

#include <cstring>
#include <functional>

namespace {

// The object's children in both trees; a window's content item.
QObjectList childrenOf(QObject* o)
{
    QObjectList out = o->children();
    if (auto* item = qobject_cast<QQuickItem*>(o)) {
        for (QQuickItem* c : item->childItems())
            if (!out.contains(c))
                out << c;
    } else if (auto* window = qobject_cast<QQuickWindow*>(o)) {
        out << window->contentItem();
    }
    return out;
}

void visit(QObject* root, const std::function<bool(QObject*)>& f)
{
    QSet<QObject*> seen;
    QObjectList todo{root};
    while (!todo.isEmpty()) {
        QObject* o = todo.takeFirst();
        if (!o || seen.contains(o))
            continue;
        seen.insert(o);
        if (!f(o))
            return;
        todo << childrenOf(o);
    }
}

// A class of C++ code rather than one a QML document made: moc gave it a meta type, or it is
// the copy QML makes of a C++ type's extension (QQuickDialog's QPlatformDialogHelper). QML
// names a document's class "<Type>_QMLTYPE_<n>", an inline component's by the component.
bool isCppClass(const QMetaObject* mo)
{
    const char* name = mo->className();
    return mo->metaType().isValid() || (name[0] == 'Q' && !std::strchr(name, '_'));
}

// The innermost QML type over the C++ control: the class that gives the control its look.
// QML places the C++ types' extension classes (enums of a namespace) in between.
QString styleClassOf(const QMetaObject* mo)
{
    if (!mo || isCppClass(mo))
        return {};
    for (; mo->superClass(); mo = mo->superClass())
        if (isCppClass(mo->superClass()))
            return QString::fromLatin1(mo->className());
    return {};
}

bool derivesFrom(const QMetaObject* mo, std::initializer_list<const char*> names)
{
    for (; mo; mo = mo->superClass())
        for (const char* n : names)
            if (qstrcmp(mo->className(), n) == 0)
                return true;
    return false;
}

}  // namespace

QObject* StyleProbe::find(QObject* root, const QString& name) const
{
    QObject* found = nullptr;
    visit(root, [&](QObject* o) {
        if (o->objectName() == name)
            found = o;
        return found == nullptr;
    });
    return found;
}

QString StyleProbe::styleClass(QObject* o) const
{
    return o ? styleClassOf(o->metaObject()) : QString();
}

QVariantList StyleProbe::controls(QObject* root) const
{
    QVariantList out;
    visit(root, [&](QObject* o) {
        const QMetaObject* mo = o->metaObject();
        // A popup's own item is the popup's, listed with it.
        if (qstrcmp(mo->className(), "QQuickPopupItem") == 0 ||
            !derivesFrom(mo, {"QQuickControl", "QQuickPopup", "QQuickLabel", "QQuickTextField", "QQuickTextArea"}))
            return true;
        auto* item = qobject_cast<QQuickItem*>(o);
        out << QVariantMap{{"type", QString::fromLatin1(mo->className())},
                           {"name", o->objectName()},
                           {"style", styleClassOf(mo)},
                           {"shown", item ? item->isVisible() : o->property("visible").toBool()}};
        return true;
    });
    return out;
}

QString StyleProbe::inputKind(QObject* o) const
{
    if (!o)
        return {};
    const QMetaObject* mo = o->metaObject();
    if (derivesFrom(mo, {"QQuickAbstractButton"}))
        return QStringLiteral("button");
    if (derivesFrom(mo, {"QQuickSlider", "QQuickRangeSlider", "QQuickDial"}))
        return QStringLiteral("slider");
    if (derivesFrom(mo, {"QQuickComboBox"}))
        return QStringLiteral("combo");
    if (derivesFrom(mo, {"QQuickSpinBox"}))
        return QStringLiteral("spin");
    if (derivesFrom(mo, {"QQuickTextInput", "QQuickTextEdit"}))
        return o->property("readOnly").toBool() ? QString() : QStringLiteral("text");
    if (derivesFrom(mo, {"QQuickMouseArea"})) {
        // MouseArea's own "enabled" beside the item's.
        auto* item = qobject_cast<QQuickItem*>(o);
        return item && item->isEnabled() && o->property("enabled").toBool() &&
                       item->acceptedMouseButtons() != Qt::NoButton
                   ? QStringLiteral("area")
                   : QString();
    }
    return {};
}

bool StyleProbe::saveWindow(QObject* window, const QString& path) const
{
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (!quick)
        return false;
    const QImage image = quick->grabWindow();
    return !image.isNull() && image.save(path);
}
