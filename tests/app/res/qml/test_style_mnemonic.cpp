// A name with "&" (a camera "R&D &Kitchen") in a combo box's list row and on a button: it
// is shown as written and Alt with the letter after the "&" does nothing. A button whose
// text is a real mnemonic ("&Go") is clicked by Alt+G in the same window, so the key events
// do reach the shortcuts.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char kWindowQml[] = R"(import QtQuick
import QtQuick.Window
import VnStyle
import "qrc:/qml/Theme"
Window {
  width: 400; height: 400; visible: true
  property string name: "R&D &Kitchen"
  property alias box: box
  property alias named: named
  property alias control: control
  ComboBox { id: box; y: 0; width: 200; model: [name, "Other"] }
  Button { id: named; y: 300; text: Theme.noMnemonic(name) }
  Button { id: control; y: 340; x: 200; text: "&Go" }
}
)";

// The texts shown under `from` (items that lay out text), itself included.
void shownTexts(QQuickItem* from, QStringList& out)
{
    if (!from)
        return;
    if (from->metaObject()->indexOfProperty("textFormat") >= 0 && from->isVisible())
        out << from->property("text").toString();
    for (QQuickItem* child : from->childItems())
        shownTexts(child, out);
}

class StyleMnemonic : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_.addImportPath(QStringLiteral(":/qml"));
        QQmlComponent c(&engine_);
        c.setData(kWindowQml, QUrl("qrc:/test/mnemonic.qml"));
        window_.reset(qobject_cast<QQuickWindow*>(c.create()));
        ASSERT_TRUE(window_) << c.errorString().toStdString();
        window_->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    QQuickItem* item(const char* name) const
    {
        return qobject_cast<QQuickItem*>(window_->property(name).value<QObject*>());
    }

    QQmlEngine engine_;
    std::unique_ptr<QQuickWindow> window_;
};

TEST_F(StyleMnemonic, AnAmpersandInANameRegistersNoAltShortcut)
{
    QQuickItem* box = item("box");
    QQuickItem* named = item("named");
    QQuickItem* control = item("control");
    ASSERT_TRUE(box && named && control);

    QSignalSpy controlClicked(control, SIGNAL(clicked()));
    QSignalSpy namedClicked(named, SIGNAL(clicked()));
    QSignalSpy activated(box, SIGNAL(activated(int)));

    // The button shows the name as written.
    QStringList onButton;
    shownTexts(qobject_cast<QQuickItem*>(named->property("contentItem").value<QObject*>()), onButton);
    EXPECT_EQ(onButton, QStringList{QStringLiteral("R&D &Kitchen")});

    // Every "&" of the name is its own: none registers the letter after it.
    QTest::keyClick(window_.get(), Qt::Key_D, Qt::AltModifier);
    QTest::keyClick(window_.get(), Qt::Key_K, Qt::AltModifier);
    QTest::keyClick(window_.get(), Qt::Key_G, Qt::AltModifier);
    // The real mnemonic's click is delivered with its key event; the name's would be too.
    EXPECT_EQ(controlClicked.count(), 1);
    EXPECT_EQ(namedClicked.count(), 0);

    // The list's rows are made while its popup is open (which holds the shortcuts of the
    // items outside it, as Qt does for a popup closed by Escape).
    QObject* popup = box->property("popup").value<QObject*>();
    ASSERT_TRUE(popup);
    QMetaObject::invokeMethod(popup, "open");
    QQuickItem* list = qobject_cast<QQuickItem*>(popup->property("contentItem").value<QObject*>());
    ASSERT_TRUE(list);
    QStringList rows;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        rows.clear();
        shownTexts(list, rows);
        return popup->property("opened").toBool() && rows.contains(QStringLiteral("Other"));
    }));
    EXPECT_TRUE(rows.contains(QStringLiteral("R&D &Kitchen"))) << rows.join('|').toStdString();
    QTest::keyClick(window_.get(), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(activated.count(), 0);
    EXPECT_TRUE(popup->property("visible").toBool());
}

}  // namespace
