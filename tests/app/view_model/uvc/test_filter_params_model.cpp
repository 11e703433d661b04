// The filter parameter list model against Qt's own model checker and its role table.
#include "FilterParamsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The record takes its automatic state from the flags: 1 makes it automatic, 2 does not. The edit
// test below relies on the 2 when it checks that the flags stay as built.
FilterParam withValue(FilterParamKey key, qint64 val, qint64 min, qint64 max, bool isAuto)
{
    UVCParameter p;
    p.val = val;
    p.min = min;
    p.max = max;
    p.flags = isAuto ? 1 : 2;
    return FilterParam(key, p);
}

}  // namespace

TEST(FilterParamsModel, PassesTheModelCheckerOverResetsAndEdits)
{
    FilterParamsModel model;
    // Attached before the first setParams so that it sees each reset. In Fatal mode a broken model
    // rule ends the whole test program instead of failing one check.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setParams({withValue(FilterParamKey::EV, -2, -6, 6, true), withValue(FilterParamKey::Gain, 30, 0, 100, false),
                     FilterParam(FilterParamKey::PowerLineFrequency)});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(model.setData(model.index(1), 55, FilterParamsModel::ValueRole));
    EXPECT_TRUE(model.setData(model.index(0), false, FilterParamsModel::IsAutoRole));
    // Going from three rows to none and then to one takes the checker through both a shrinking and
    // a growing reset.
    model.setParams({});
    EXPECT_EQ(model.rowCount(), 0);
    model.setParams({FilterParam(FilterParamKey::Hue)});
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(FilterParamsModel, RolesGiveTheRecordsFields)
{
    FilterParamsModel model;
    model.setParams({withValue(FilterParamKey::EV, -2, -6, 6, true), FilterParam(FilterParamKey::PowerLineFrequency),
                     withValue(FilterParamKey::Roll, 1, 0, 2, false)});
    // Written as plain numbers so that a renumbered role enum fails here. Qt::UserRole is 256, so
    // the first role is 257.
    const QHash<int, QByteArray> names{{257, "label"}, {258, "key"}, {259, "value"},
                                       {260, "min"},   {261, "max"}, {262, "isAuto"}};
    EXPECT_EQ(model.roleNames(), names);

    const QModelIndex ev = model.index(0);
    EXPECT_EQ(model.data(ev, 257).toString(), "EV");
    EXPECT_EQ(model.data(ev, 258).toString(), "EV");
    EXPECT_EQ(model.data(ev, 259).toLongLong(), -2);
    EXPECT_EQ(model.data(ev, 260).toLongLong(), -6);
    EXPECT_EQ(model.data(ev, 261).toLongLong(), 6);
    EXPECT_TRUE(model.data(ev, 262).toBool());
    EXPECT_EQ(model.data(model.index(1), 258).toString(), "PowerLineFrequency");
    // Roll is a valid key but has no name in this role, so it reads "Unknown".
    EXPECT_EQ(model.data(model.index(2), 258).toString(), "Unknown");

    // 256 and 263 lie just outside the role range of 257 to 262.
    for (int role : {256, 263, int(Qt::DisplayRole)})
        EXPECT_FALSE(model.data(ev, role).isValid()) << role;
    EXPECT_FALSE(model.data(QModelIndex(), 257).isValid());
    // Three rows were set, so row 3 is one past the end.
    EXPECT_FALSE(model.data(model.index(3), 257).isValid());
}

TEST(FilterParamsModel, OnlyValueAndAutoAreEditable)
{
    FilterParamsModel model;
    model.setParams({withValue(FilterParamKey::Gain, 30, 0, 100, false), FilterParam(FilterParamKey::Hue)});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Text is accepted when it converts to a number: "42" is stored as 42.
    EXPECT_TRUE(model.setData(model.index(1), QStringLiteral("42"), FilterParamsModel::ValueRole));
    EXPECT_EQ(model.data(model.index(1), 259).toLongLong(), 42);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(1));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1));
    // The signal names just the role that changed, so a view need not read the other fields again.
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{259});

    // The same value again still announces the row.
    EXPECT_TRUE(model.setData(model.index(1), 42, FilterParamsModel::ValueRole));
    EXPECT_EQ(changed.count(), 2);

    // The automatic flag leaves the record's UVC flags alone.
    EXPECT_TRUE(model.setData(model.index(0), true, FilterParamsModel::IsAutoRole));
    // After this edit getIsAuto and getFlags differ: true beside the 2 that withValue gives a
    // manual record.
    EXPECT_TRUE(model.params().at(0).getIsAuto());
    EXPECT_EQ(model.params().at(0).getFlags(), 2);
    // Signals 0 and 1 came from the two value edits, so the automatic edit is at 2.
    EXPECT_EQ(changed.at(2).at(2).value<QList<int>>(), QList<int>{262});

    changed.clear();
    // Qt::EditRole is refused too, and it is the role setData uses when none is given, so callers
    // must name ValueRole or IsAutoRole.
    for (int role : {int(FilterParamsModel::MinRole), int(FilterParamsModel::MaxRole),
                     int(FilterParamsModel::LabelRole), int(FilterParamsModel::KeyRole), int(Qt::EditRole)})
        EXPECT_FALSE(model.setData(model.index(0), 7, role)) << role;
    EXPECT_FALSE(model.setData(model.index(2), 7, FilterParamsModel::ValueRole));
    EXPECT_FALSE(model.setData(QModelIndex(), 7, FilterParamsModel::ValueRole));
    EXPECT_EQ(changed.count(), 0);
    // The 7 offered for the minimum was dropped, not stored silently.
    EXPECT_EQ(model.data(model.index(0), 260).toLongLong(), 0);
}
