// The style's controls given a name written in markup (an image 99999 px wide, a link): every
// text item that shows it is plain text, one line as wide as QFontMetricsF measures the name. The
// icon-and-text content of the buttons, delegates and items is laid out as Qt's own
// IconLabel lays out the same icon, text, font and padding, in every display, mirrored or
// not, wide or eliding.
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kMarkup = QStringLiteral(
    R"(<b>x</b><img src="file:///nonexistent/a.png" width=99999 height=99999> <a href="http://x.invalid/">Tom &amp; Jerry</a>)");

std::unique_ptr<QObject> create(QQmlEngine& engine, const QByteArray& qml)
{
    QQmlComponent c(&engine);
    c.setData("import QtQuick\nimport QtQuick.Templates as T\nimport QtQuick.Controls.impl\nimport VnStyle\n" + qml,
              QUrl("qrc:/test/probe.qml"));
    std::unique_ptr<QObject> o(c.create());
    EXPECT_TRUE(o) << c.errorString().toStdString();
    return o;
}

// Items under `from` (itself included) that lay out text, and hold `needle`.
void textItems(QQuickItem* from, const QString& needle, QList<QQuickItem*>& out)
{
    if (!from)
        return;
    if (from->metaObject()->indexOfProperty("textFormat") >= 0 && from->property("text").toString().contains(needle))
        out << from;
    for (QQuickItem* child : from->childItems())
        textItems(child, needle, out);
}

class StylePlainText : public ::testing::Test {
protected:
    void SetUp() override { engine_.addImportPath(QStringLiteral(":/qml")); }
    QQmlEngine engine_;
};

struct Shown {
    const char* control;
    const char* property;
    // The item the text is in: the control, or one of a popup's items.
    const char* item;
};

TEST_F(StylePlainText, EveryControlShowsAMarkupNameAsItsPlainText)
{
    const Shown cases[] = {
        {"Button", "text", nullptr},
        {"CheckBox", "text", nullptr},
        {"ItemDelegate", "text", nullptr},
        {"Label", "text", nullptr},
        {"MenuItem", "text", nullptr},
        {"RadioButton", "text", nullptr},
        {"Switch", "text", nullptr},
        {"TabButton", "text", nullptr},
        {"ToolButton", "text", nullptr},
        {"ToolTip", "text", "contentItem"},
        {"Dialog", "title", "header"},
        {"TextField", "placeholderText", nullptr},
        {"TextArea", "placeholderText", nullptr},
    };
    for (const Shown& s : cases) {
        SCOPED_TRACE(s.control);
        auto o = create(engine_, QByteArray(s.control) + " {}");
        ASSERT_TRUE(o);
        ASSERT_TRUE(o->setProperty(s.property, kMarkup));
        auto* root = qobject_cast<QQuickItem*>(s.item ? o->property(s.item).value<QObject*>() : o.get());
        QList<QQuickItem*> shown;
        textItems(root, kMarkup, shown);
        ASSERT_FALSE(shown.isEmpty());
        for (QQuickItem* t : shown) {
            SCOPED_TRACE(t->metaObject()->className());
            EXPECT_EQ(t->property("textFormat").toInt(), 0) << "Text.PlainText";
            const qreal plain = QFontMetricsF(t->property("font").value<QFont>()).horizontalAdvance(kMarkup);
            // A line's natural width; a wrapping item's is its layout's, not one line's.
            if (t->property("wrapMode").toInt() == 0) {
                const qreal padding = t->property("leftPadding").toReal() + t->property("rightPadding").toReal();
                EXPECT_NEAR(t->implicitWidth() - padding, plain, 1.0);
            }
        }
    }
}

struct Layout {
    const char* control;
    const char* extra;
};

QQuickItem* child(QQuickItem* of, const char* name)
{
    for (QQuickItem* c : of->childItems())
        if (c->objectName() == QLatin1String(name) && c->isVisible())
            return c;
    return nullptr;
}

QString geometry(QQuickItem* item)
{
    if (!item)
        return QStringLiteral("none");
    return QStringLiteral("%1,%2 %3x%4").arg(item->x()).arg(item->y()).arg(item->width()).arg(item->height());
}

// A control beside an IconLabel given its content's icon, text, font and padding; the name
// and icon come after the start, as a list's names come.
const char kLayoutQml[] = R"(Item {
  property string name
  property url source
  property alias control: b
  property alias oracle: o
  %1 { id: b; width: %3; height: 64; %2
    text: name; icon.source: source
    display: T.AbstractButton.%4; LayoutMirroring.enabled: %5 }
  IconLabel { id: o; width: b.contentItem.width; height: b.contentItem.height
    icon: b.icon; text: b.text; font: b.font; display: b.display
    spacing: b.contentItem.spacing; mirrored: b.contentItem.mirrored
    alignment: b.contentItem.alignment
    leftPadding: b.contentItem.leftPadding; rightPadding: b.contentItem.rightPadding
    topPadding: b.contentItem.topPadding; bottomPadding: b.contentItem.bottomPadding }
}
)";

void expectLaidOutAsIconLabel(QQmlEngine& engine, const Layout& l, const char* display, bool mirrored, int width)
{
    const QByteArray qml = QString::fromLatin1(kLayoutQml)
                               .arg(l.control, l.extra)
                               .arg(width)
                               .arg(display, mirrored ? "true" : "false")
                               .toUtf8();
    SCOPED_TRACE(qml.toStdString());
    auto o = create(engine, qml);
    ASSERT_TRUE(o);
    o->setProperty("name", QStringLiteral("Speakers (USB)"));
    o->setProperty("source", QUrl(QStringLiteral("qrc:/icons/audio.svg")));
    auto* control = qobject_cast<QQuickItem*>(o->property("control").value<QObject*>());
    auto* content = qobject_cast<QQuickItem*>(control->property("contentItem").value<QObject*>());
    auto* oracle = qobject_cast<QQuickItem*>(o->property("oracle").value<QObject*>());
    ASSERT_TRUE(content && oracle);
    EXPECT_EQ(content->implicitWidth(), oracle->implicitWidth());
    EXPECT_EQ(content->implicitHeight(), oracle->implicitHeight());
    EXPECT_EQ(content->baselineOffset(), oracle->baselineOffset());
    for (const char* part : {"image", "label"})
        EXPECT_EQ(geometry(child(content, part)), geometry(child(oracle, part))) << part;
    if (QQuickItem* label = child(content, "label")) {
        EXPECT_EQ(label->property("textFormat").toInt(), 0);
    }
}

TEST_F(StylePlainText, IconAndTextAreLaidOutAsIconLabelLaysThemOut)
{
    const Layout controls[] = {
        {"Button", ""}, {"ItemDelegate", ""}, {"MenuItem", "checkable: true"}, {"TabButton", ""}, {"ToolButton", ""},
    };
    for (const Layout& l : controls)
        for (const char* display : {"IconOnly", "TextOnly", "TextBesideIcon", "TextUnderIcon"})
            for (bool mirrored : {false, true})
                for (int width : {260, 44})
                    expectLaidOutAsIconLabel(engine_, l, display, mirrored, width);
}

}  // namespace
