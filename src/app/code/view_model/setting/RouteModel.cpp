/*
 * Holds the page routes in a flat list model and serves each field of a route under its own role.
 * The constructor fills the list, and QML reads it through the names in roleNames(), so a new
 * field needs an entry in the enum, in data() and in roleNames().
 */
#include "RouteModel.h"

RouteModel::RouteModel(QObject* parent) : QAbstractListModel(parent)
{
    initializeRoutes();
}

void RouteModel::initializeRoutes()
{
    // The reset pair tells attached views to drop their indexes and read again, so the list must
    // change only between the two calls.
    beginResetModel();
    routes_ = {
        {QString(), QStringLiteral("首页"), QStringLiteral("home"), QStringLiteral("HomePage"), false, false, {}},
        {QStringLiteral("/profile"),
         QStringLiteral("个人中心"),
         QStringLiteral("user"),
         QStringLiteral("ProfilePage"),
         false,
         false,
         {QStringLiteral("user")}},
        {QStringLiteral("/admin"),
         QStringLiteral("管理后台"),
         QStringLiteral("admin"),
         QStringLiteral("AdminPage"),
         false,
         false,
         {QStringLiteral("admin")}},
    };
    endResetModel();
}

int RouteModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(routes_.size());
}

QVariant RouteModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= routes_.size() || index.column() != 0)
        return {};
    const RouteEntry& r = routes_.at(index.row());
    switch (role) {
    case PathRole: return r.path;
    case TitleRole: return r.title;
    case IconRole: return r.icon;
    case ComponentNameRole: return r.componentName;
    case HiddenRole: return r.hidden;
    case RequireAuthRole: return r.requireAuth;
    // Roles are handed out as one text: user and admin would become "user,admin", and an empty
    // list an empty string.
    case RequiredRolesRole: return r.requiredRoles.join(QLatin1Char(','));
    default: return {};
    }
}

QHash<int, QByteArray> RouteModel::roleNames() const
{
    return {
        {PathRole, "path"},
        {TitleRole, "title"},
        {IconRole, "icon"},
        {ComponentNameRole, "componentName"},
        {HiddenRole, "hidden"},
        {RequireAuthRole, "requireAuth"},
        {RequiredRolesRole, "requiredRoles"},
    };
}
