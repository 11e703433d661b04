/*
 * Exercises the list item types and the combo box list, mainly through signal counts. The list
 * tests fill it from a map, move the selection by key, name and index, then clear it, so each
 * expected count includes the signals of earlier steps. A further test watches item destruction to
 * establish ownership, and the last one looks up colour filter names through the meta-object.
 */
#include "ListItemConfig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(ListItemConfigTest, SettersEmitOnlyOnChange)
{
    ListItemConfig item(QVariant(1), QStringLiteral("One"));
    QSignalSpy label(&item, &ListItemConfig::labelChanged);
    QSignalSpy value(&item, &ListItemConfig::valueChanged);
    // Writing the values given to the constructor must stay silent, otherwise the counts below
    // would start at 1.
    item.setLabel(QStringLiteral("One"));
    item.setValue(QVariant(1));
    EXPECT_EQ(label.count(), 0);
    EXPECT_EQ(value.count(), 0);
    item.setValue(QVariant(2));
    item.setLabel(QStringLiteral("Two"));
    EXPECT_EQ(label.count(), 1);
    EXPECT_EQ(value.count(), 1);
    EXPECT_TRUE(item.enabled());
    EXPECT_FALSE(item.key().isValid());
}

TEST(ListItemInfoTest, Json)
{
    ListItemInfo info(QStringLiteral("k"), QStringLiteral("L"), QStringLiteral("img"));
    EXPECT_EQ(info.toJson(), (QJsonObject{{"key", "k"}, {"value", ""}, {"label", "L"}, {"imgUrl", "img"},
                                          {"children", ""}, {"icon", ""}, {"btnText", ""}}));
    // The numeric key is ignored because it is not a string, so "k" survives while the label is
    // replaced.
    info.fromJson({{"key", 5}, {"label", "New"}});
    EXPECT_EQ(info.getKey(), QStringLiteral("k"));
    EXPECT_EQ(info.getLabel(), QStringLiteral("New"));
}

TEST(ComboxListTest, SelectionRules)
{
    ComboxList list;
    QSignalSpy select(&list, &ComboxList::selectChanged);
    QSignalSpy changed(&list, &ComboxList::listChanged);
    // QMap iterates in ascending key order, so key 1 gets index 0 although 3 is written first.
    list.initByQMap({{3, QStringLiteral("x")}, {1, QStringLiteral("y")}});
    EXPECT_EQ(changed.count(), 1);  // from the clear() at the start
    ASSERT_EQ(list.list().size(), 2);
    EXPECT_EQ(list.list()[0]->print(), QStringLiteral("index:0 key:1 enable:1 show:1 name:y"));
    EXPECT_EQ(list.list()[1]->print(), QStringLiteral("index:1 key:3 enable:1 show:1 name:x"));

    EXPECT_EQ(list.select()->index(), -1);
    // An unknown key fails without touching the selection, and a lookup returns a placeholder item
    // with key and index -1.
    EXPECT_FALSE(list.setComboxItemByKey(7));
    EXPECT_EQ(select.count(), 0);
    EXPECT_EQ(list.getComboxItemByKey(7)->key(), -1);
    EXPECT_EQ(list.getComboxItemByKey(7)->index(), -1);

    EXPECT_TRUE(list.setComboxItemByKey(3));
    EXPECT_EQ(select.count(), 1);
    EXPECT_EQ(list.select()->name(), QStringLiteral("x"));
    // Selecting the current item again succeeds but emits nothing.
    EXPECT_TRUE(list.setComboxItemByName(QStringLiteral("x")));
    EXPECT_EQ(select.count(), 1);
    EXPECT_TRUE(list.setComboxItemByIndex(0));
    EXPECT_EQ(select.count(), 2);

    list.clear();
    // Clearing drops the selected item, so the selection falls back to the default and is
    // signalled.
    EXPECT_EQ(select.count(), 3);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(list.select()->index(), -1);
    list.clear();  // selection already the default item
    EXPECT_EQ(select.count(), 3);
    EXPECT_EQ(changed.count(), 3);
    list.append(nullptr);
    EXPECT_TRUE(list.list().isEmpty());
}

// The items still in the list go with it.
TEST(ComboxListTest, ItemsAreDeletedWithTheList)
{
    int destroyed = 0;
    {
        ComboxList list;
        list.initByQMap({{1, QStringLiteral("a")}, {2, QStringLiteral("b")}});
        list.append(new ComboxItem(2, 5, true, true, QStringLiteral("c")));
        // The counter lives outside the inner block, so it is still valid when the list's
        // destructor triggers these lambdas.
        for (ComboxItem* item : list.list())
            QObject::connect(item, &QObject::destroyed, [&destroyed] { ++destroyed; });
    }
    EXPECT_EQ(destroyed, 3);
}

#include "ColorGradingFilter.h"

#include <QMetaEnum>

TEST(ColorGradingFilterTest, EnumeratorsAreVisibleToTheMetaObject)
{
    const QMetaEnum e = QMetaEnum::fromType<ColorGrading::Filter>();
    ASSERT_TRUE(e.isValid());
    EXPECT_EQ(e.keyCount(), 6);
    const char* names[] = {"Origin", "Posi", "Nega", "JFilm", "Bleach", "Mono"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(e.keyToValue(names[i]), i);
    }
    EXPECT_STREQ(ColorGrading::staticMetaObject.className(), "ColorGrading");
}
