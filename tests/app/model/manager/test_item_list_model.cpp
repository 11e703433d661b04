// The numbered item lists: refresh, update and the emptiness test.

#include "VnItemListModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(ItemListModel, RefreshFillsThenReplacesWithTheRightSignal)
{
    VnItemListSceneModel m;
    QSignalSpy init(&m, &VnItemListModel::sigModelInit);
    QSignalSpy updated(&m, &VnItemListModel::sigModelUpdated);
    m.refreshModel({"north", "south"});
    EXPECT_EQ(m.getCurrentList(), (QMap<int, QString>{{1, "north"}, {2, "south"}}));
    EXPECT_EQ(init.count(), 1);
    EXPECT_EQ(updated.count(), 0);
    m.refreshModel({"east"});
    EXPECT_EQ(m.getCurrentList(), (QMap<int, QString>{{1, "east"}}));
    EXPECT_EQ(updated.count(), 1);
    m.refreshModel({});
    EXPECT_TRUE(m.getCurrentList().isEmpty());
    EXPECT_EQ(updated.count(), 2);
    m.refreshModel({});
    EXPECT_EQ(init.count(), 2);
    EXPECT_TRUE(m.getItemID(0).isEmpty());
}

TEST(ItemListModel, UpdateKeepsOtherIdsAndEmptinessFollowsTexts)
{
    VnItemListModel m;
    m.refreshModel({"north", "south"});
    m.addItemMap(9, "far");
    m.updateWithList({"west"});
    EXPECT_EQ(m.getCurrentList(), (QMap<int, QString>{{1, "west"}, {2, "south"}, {9, "far"}}));
    m.updateWithList({});
    EXPECT_EQ(m.getCurrentList().size(), 3);
    EXPECT_EQ(m.getItemID(2), "south");
    EXPECT_TRUE(m.getItemID(0).isEmpty());

    bool scenes = false;
    VnItemListModel::setSceneSource([&scenes] { return scenes; });
    VnItemListModel e;
    e.refreshModel({"", ""});
    EXPECT_TRUE(e.checkModelEmpty());  // no scene at all
    scenes = true;
    EXPECT_TRUE(e.checkModelEmpty());  // both texts empty
    e.addItemMap(2, "dev");
    EXPECT_FALSE(e.checkModelEmpty());
    VnItemListModel none;
    EXPECT_TRUE(none.checkModelEmpty());
    VnItemListModel::setSceneSource({});
    EXPECT_TRUE(e.checkModelEmpty());
}
