/*
 * Serves a list of image parameters to Qt views, with one role for each readable part of a record.
 * The list arrives whole through setParams, is read by role through data, and is edited in place
 * by setData, which accepts just the value and the auto flag.
 */
#include "FilterParamsModel.h"

FilterParamsModel::FilterParamsModel(QObject* parent) : QAbstractListModel(parent) {}

int FilterParamsModel::rowCount(const QModelIndex&) const
{
    return int(params_.size());
}

QVariant FilterParamsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= params_.size())
        return {};
    const FilterParam& p = params_.at(index.row());
    switch (role) {
    case LabelRole: return p.getLabel();
    case KeyRole: return FilterParam::getStrByKey(p.getKey());
    case ValueRole: return QVariant::fromValue<qint64>(p.getVal());
    case MinRole: return QVariant::fromValue<qint64>(p.getMin());
    case MaxRole: return QVariant::fromValue<qint64>(p.getMax());
    case IsAutoRole: return p.getIsAuto();
    default: return {};
    }
}

bool FilterParamsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // An index kept from before the list shrank can point past the end; it is refused with no
    // change and no signal.
    if (!index.isValid() || index.model() != this || index.row() >= params_.size())
        return false;
    FilterParam& p = params_[index.row()];
    if (role == ValueRole)
        p.setVal(value.toLongLong());
    else if (role == IsAutoRole)
        p.setIsAuto(value.toBool());
    else
        return false;
    // Names the one role that was written, so views need not read the row's other roles again.
    emit dataChanged(index, index, {role});
    return true;
}

QHash<int, QByteArray> FilterParamsModel::roleNames() const
{
    return {
        {LabelRole, "label"}, {KeyRole, "key"}, {MinRole, "min"},
        {ValueRole, "value"}, {MaxRole, "max"}, {IsAutoRole, "isAuto"},
    };
}

void FilterParamsModel::setParams(const QList<FilterParam>& params)
{
    beginResetModel();
    params_ = params;
    endResetModel();
}
