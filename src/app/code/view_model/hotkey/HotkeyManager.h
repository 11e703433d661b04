#pragma once

// The keyboard hotkeys of the application: the two user switches, the fixed table of
// 47 hotkeys with its 10 display rows, and their registration (none, shortcuts of the
// active window, or system-wide). The actions are the five operations at the end.
// GUI thread only.

#include "DeviceControlTypes.h"
#include "HotkeyBase.h"
#include "VideoDeviceInfo.h"
#include "VnInstalled.h"

#include <QList>
#include <QMap>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class HotkeyServices;

using PosButtonId = quint8;

class HotkeyManager : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The neighbours the actions use; the program's singletons when null.
        std::shared_ptr<HotkeyServices> services;
    };

    // The process's manager: the one the start-up installed, or with make-on-first-use on
    // the one made on the first call with the options of configure(); null once taken down.
    static HotkeyManager* Instance();
    // Before the first Instance().
    static void configure(Options options);
    // Where the start-up installs the one it owns.
    static vn::Installed<HotkeyManager>& installed();

    explicit HotkeyManager(Options options = {}, QObject* parent = nullptr);
    ~HotkeyManager() override;

    bool isHotketOpen() const { return hotkeyOpen_; }
    bool isGlobalUsed() const { return globalUsed_; }
    QVariantList hotkeyRows() const { return rows_; }
    const QList<HotkeyBase*>& hotkeys() const { return hotkeys_; }

    void refreshRegistration();
    void release();

    void switchDevice(int n);
    void zoom(bool in);
    void toggleTracking();
    void movePtz(CloudPlatformDirect direction);
    void applyPreset(int n);

signals:
    void sigHotketOpen(bool enabled);
    void sigGlobalUsed(bool enabled);
    void sigLarge();
    void sigReduce();
    void sigSwitchDevice(int deviceNumber);
    void sigAi();
    void sigBoard();
    void sigDesk();
    void sigTripodMove(CloudPlatformDirect direct);
    void sigPosition(PosButtonId index);

public slots:
    void setHotketOpen(bool enabled);
    void setGlobalUsed(bool enabled);

private:
    void createHotkeys();
    void addRow(const char* labelKey, const QString& shortcut, int range);
    void addHotkey(const QString& uid, const char* labelKey, const QString& sequence, std::function<void()> action);
    void addPtz(const char* labelKey, const QString& uid, const QString& arrow, CloudPlatformDirect direction);
    std::optional<VideoDeviceInfo> controlledPtzDevice() const;
    bool storedBool(const QString& key) const;
    void storeBool(const QString& key, bool value);
    void saveStore();

    // The settings store, in the INI layout of a QSettings file: read once, replaced whole on
    // each change.
    QString storePath_;
    QMap<QString, QString> stored_;  // the keys without a group, as text
    QByteArray storedGroups_;        // every other group, kept as read
    bool hotkeyOpen_ = false;
    bool globalUsed_ = false;
    QList<HotkeyBase*> hotkeys_;
    QVariantList rows_;
    std::shared_ptr<HotkeyServices> services_;
};
