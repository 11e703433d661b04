#pragma once

#include "FilterModel.h"

#include <QAbstractListModel>
#include <QList>

// Editable list of image parameters, one row per record. Editing a row changes the
// held record only; nothing reaches a camera from here.
class FilterParamsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        LabelRole = Qt::UserRole + 1,
        KeyRole,
        ValueRole,
        MinRole,
        MaxRole,
        IsAutoRole,
    };
    Q_ENUM(Roles)

    explicit FilterParamsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    void setParams(const QList<FilterParam>& params);
    QList<FilterParam> params() const { return params_; }

private:
    QList<FilterParam> params_;
};
