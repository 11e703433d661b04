/*
 * Declares the route record and the list model that exposes its fields through custom roles.
 */
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

// Filled by position in initializeRoutes(), so reordering the fields would silently put texts in
// the wrong place.
struct RouteEntry {
    QString path;
    QString title;
    QString icon;
    QString componentName;
    bool hidden = false;
    bool requireAuth = false;
    QStringList requiredRoles;
};

// The fixed list of page routes, filled once at construction.
class RouteModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        // Starts above Qt::UserRole to stay clear of Qt's built-in roles; the rest count up from
        // here.
        PathRole = Qt::UserRole + 1,
        TitleRole,
        IconRole,
        ComponentNameRole,
        HiddenRole,
        RequireAuthRole,
        RequiredRolesRole,
    };

    explicit RouteModel(QObject* parent = nullptr);

    void initializeRoutes();
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<RouteEntry> routes_;
};
