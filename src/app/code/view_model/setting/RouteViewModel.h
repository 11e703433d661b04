#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QVariantList>

class RouteModel;

// The routes of a route model that are not hidden, as maps for QML. Does not own the model.
class RouteViewModel : public QObject {
    Q_OBJECT
public:
    RouteViewModel(QAbstractItemModel* model, QObject* parent = nullptr);

    Q_INVOKABLE QVariantList getRoutes() const;

private:
    QPointer<QAbstractItemModel> model_;
};

// Two switch states for the switch component's demonstration page.
class VnSwitchViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAutoMode_ READ getIsAutoMode WRITE setIsAutoMode NOTIFY sigIsAutoModeChanged)
    Q_PROPERTY(bool isDarkMode_ READ getIsDarkMode WRITE setIsDarkMode NOTIFY sigIsDarkModeChanged)
public:
    explicit VnSwitchViewModel(QObject* parent = nullptr) : QObject(parent) {}

    bool getIsAutoMode() const { return isAutoMode_; }
    bool getIsDarkMode() const { return isDarkMode_; }
    Q_INVOKABLE void setIsAutoMode(bool value);
    Q_INVOKABLE void setIsDarkMode(bool value);

signals:
    void sigIsAutoModeChanged();
    void sigIsDarkModeChanged();

private:
    bool isAutoMode_ = false;
    bool isDarkMode_ = false;
};
