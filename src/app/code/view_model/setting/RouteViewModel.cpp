/*
 * Turns the visible rows of a route model into a list of maps for QML, and defines the setters of
 * two switch flags.
 */
#include "RouteViewModel.h"

#include "RouteModel.h"
#include "VmProperty.h"

#include <QVariantMap>

RouteViewModel::RouteViewModel(QAbstractItemModel* model, QObject* parent) : QObject(parent), model_(model) {}

QVariantList RouteViewModel::getRoutes() const
{
    QVariantList routes;
    // The guarded pointer becomes null when the model is destroyed; the result is then an empty
    // list.
    if (!model_)
        return routes;
    const int rows = model_->rowCount(QModelIndex());
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model_->index(row, 0);
        // Hidden rows are dropped, so positions in the result need not match model rows. The maps
        // carry no access fields.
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

VN_VM_SETTER(VnSwitchViewModel, setIsAutoMode, bool, isAutoMode_, sigIsAutoModeChanged)

VN_VM_SETTER(VnSwitchViewModel, setIsDarkMode, bool, isDarkMode_, sigIsDarkModeChanged)
