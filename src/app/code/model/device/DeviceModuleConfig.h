#pragma once

#include "DeviceCapabilityConfig.h"
#include "DeviceType.h"
#include "VnInstalled.h"

#include <QList>
#include <QObject>
#include <QString>

// One node of the device page tree: a group or a settings panel.
class DeviceModuleConfig {
public:
    QString label() const { return label_; }
    void setLabel(const QString& v) { label_ = v; }
    QString value() const { return value_; }
    void setValue(const QString& v) { value_ = v; }
    QString icon() const { return icon_; }
    void setIcon(const QString& v) { icon_ = v; }
    QList<DeviceModuleConfig> children() const { return children_; }
    void setChildren(const QList<DeviceModuleConfig>& v) { children_ = v; }
    QList<DeviceModuleConfig> disConnectedChildren() const { return disConnectedChildren_; }
    void setDisConnectedChildren(const QList<DeviceModuleConfig>& v) { disConnectedChildren_ = v; }
    QList<DeviceType> permissionDeviceTypes() const { return permissionDeviceTypes_; }
    void setPermissionDeviceTypes(const QList<DeviceType>& v) { permissionDeviceTypes_ = v; }
    void addPermissionDeviceType(DeviceType type);
    bool fixedBottom() const { return fixedBottom_; }
    void setFixedBottom(bool v) { fixedBottom_ = v; }
    quint64 requiredCapabilities() const { return requiredCapabilities_; }
    CapabilityMatchMode capabilityMatchMode() const { return capabilityMatchMode_; }
    void setRequiredCapabilities(quint64 mask, CapabilityMatchMode mode);

    // A group by any supported child; a leaf by its mask, else its permitted types.
    bool isDeviceSupported(DeviceType type) const;

private:
    QString label_;
    QString value_;
    QString icon_;
    QList<DeviceModuleConfig> children_;
    QList<DeviceModuleConfig> disConnectedChildren_;
    QList<DeviceType> permissionDeviceTypes_;
    bool fixedBottom_ = false;
    quint64 requiredCapabilities_ = 0;
    CapabilityMatchMode capabilityMatchMode_ = MatchAll;
};

// The full device page tree, built once.
class DeviceModuleManage : public QObject {
    Q_OBJECT
public:
    // The process's tree: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static DeviceModuleManage* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<DeviceModuleManage>& installed();

    DeviceModuleManage();

    void initializeFullModules();
    DeviceModuleConfig createModule(const QString& value, const QString& label, const QString& icon,
                                    const QList<DeviceType>& permissionDeviceTypes) const;
    DeviceModuleConfig createModuleWithCaps(const QString& value, quint64 mask, CapabilityMatchMode mode,
                                            const QString& label, const QString& icon) const;
    QList<DeviceModuleConfig> getFullDeviceModules() const { return fullModules; }

private:
    QList<DeviceModuleConfig> fullModules;
};
