// The fixed route table through the standard model checks, and the plain list of the
// routes that are not hidden.

#include "RouteModel.h"
#include "RouteViewModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

// Reads a fixed three-row model by role number, then hands it, and models built by hand, to a view
// model that turns rows into a list of maps. Role numbers 257 to 263 are the link between them:
// plain items that carry the same numbers are read just like the real table. Each model is
// declared before the view model that takes its address, so it outlives it. The last test stands
// apart and counts the change signals of two switches.
TEST(RouteModel, TableRolesAndModelContract)
{
    RouteModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(QModelIndex()), 3);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.data(model.index(1, 0), 263).toString(), "user");
    EXPECT_EQ(model.data(model.index(2, 0), 263).toString(), "admin");
    EXPECT_EQ(model.data(model.index(0, 0), 263).toString(), "");
    // An invalid variant also converts to "", so validity is checked separately from the text.
    EXPECT_TRUE(model.data(model.index(0, 0), 257).isValid());
    EXPECT_EQ(model.data(model.index(0, 0), 257).toString(), "");
    EXPECT_FALSE(model.data(model.index(3, 0), 257).isValid());
    // 256 and 264 lie just outside the role range at either end.
    EXPECT_FALSE(model.data(model.index(0, 0), 256).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), 264).isValid());
    EXPECT_EQ(model.data(model.index(2, 0), 260).toString(), "AdminPage");
    const auto names = model.roleNames();
    EXPECT_EQ(names.size(), 7);
    const QList<QByteArray> expected = {"path",   "title",       "icon",         "componentName",
                                        "hidden", "requireAuth", "requiredRoles"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(names.value(257 + i), expected[i]) << 257 + i;

    RouteViewModel vm(&model);
    const QVariantList routes = vm.getRoutes();
    ASSERT_EQ(routes.size(), 3);
    // Comparing whole maps means an extra key, such as the hidden flag or the roles, fails as
    // well.
    EXPECT_EQ(routes[1].toMap(), (QVariantMap{{"path", "/profile"},
                                              {"title", QStringLiteral("个人中心")},
                                              {"icon", "user"},
                                              {"componentName", "ProfilePage"}}));
}

TEST(RouteViewModel, HiddenRowsSkippedInOrder)
{
    QStandardItemModel model;
    for (int i = 0; i < 3; ++i) {
        auto* item = new QStandardItem;
        item->setData(QStringLiteral("/r%1").arg(i), 257);
        item->setData(QStringLiteral("t%1").arg(i), 258);
        // Role 261 is "hidden" (257 + 4), true for the middle row only, so /r0 and /r2 remain.
        item->setData(i == 1, 261);
        model.appendRow(item);
    }
    RouteViewModel vm(&model);
    const QVariantList routes = vm.getRoutes();
    ASSERT_EQ(routes.size(), 2);
    EXPECT_EQ(routes[0].toMap()["path"].toString(), "/r0");
    EXPECT_EQ(routes[1].toMap()["path"].toString(), "/r2");
    EXPECT_EQ(routes[1].toMap()["title"].toString(), "t2");

    QStandardItemModel empty;
    EXPECT_TRUE(RouteViewModel(&empty).getRoutes().isEmpty());
}

TEST(VnSwitchViewModel, SignalsOnlyOnChange)
{
    VnSwitchViewModel vm;
    QSignalSpy dark(&vm, &VnSwitchViewModel::sigIsDarkModeChanged);
    QSignalSpy autoMode(&vm, &VnSwitchViewModel::sigIsAutoModeChanged);
    vm.setIsDarkMode(true);
    vm.setIsDarkMode(true);
    EXPECT_EQ(dark.count(), 1);
    EXPECT_TRUE(vm.getIsDarkMode());
    // setProperty returns true only for a declared property; a misspelt name would create a
    // dynamic one and return false.
    EXPECT_TRUE(vm.setProperty("isAutoMode_", true));
    EXPECT_EQ(autoMode.count(), 1);
    EXPECT_TRUE(vm.getIsAutoMode());
}
