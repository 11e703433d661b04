#include "RouteViewModel.h"

#include "RouteModel.h"

#include <QVariantMap>

RouteViewModel::RouteViewModel(QAbstractItemModel* model, QObject* parent) : QObject(parent), model_(model) {}

QVariantList RouteViewModel::getRoutes() const
{
    QVariantList routes;
    if (!model_)
        return routes;
    const int rows = model_->rowCount(QModelIndex());
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model_->index(row, 0);
        if (model_->data(index, RouteModel::HiddenRole).toBool())
            continue;
        routes.append(QVariantMap{
            {QStringLiteral("path"), model_->data(index, RouteModel::PathRole)},
            {QStringLiteral("title"), model_->data(index, RouteModel::TitleRole)},
            {QStringLiteral("icon"), model_->data(index, RouteModel::IconRole)},
            {QStringLiteral("componentName"), model_->data(index, RouteModel::ComponentNameRole)},
        });
    }
    return routes;
}

void VnSwitchViewModel::setIsAutoMode(bool value)
{
    if (isAutoMode_ == value)
        return;
    isAutoMode_ = value;
    emit sigIsAutoModeChanged();
}

void VnSwitchViewModel::setIsDarkMode(bool value)
{
    if (isDarkMode_ == value)
        return;
    isDarkMode_ = value;
    emit sigIsDarkModeChanged();
}
