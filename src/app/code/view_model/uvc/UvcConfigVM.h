/*
 * Declares a QObject that offers QML a set of properties, most of them backed by cached members
 * which the inline getters return. Device reports come in through the private slots, each tagged
 * with a device key where the report concerns a camera. The private helpers turn parameter maps
 * into lists of rows, and the NOTIFY signals tell bindings to read again. Key lists and row lists
 * have separate signals, so a changed value can be announced without announcing a changed set of
 * parameters.
 */
#pragma once

#include "FilterModel.h"
#include "FilterParamsModel.h"
#include "UvcConfigPeers.h"
#include "VideoDeviceInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <utility>

// A forward declaration is enough because this header handles the type only through a pointer;
// code that calls into it needs the full definition.
class VideoDeviceManage;

using ParamMap = QHash<FilterParamKey, FilterParam>;

// The image-parameters page of the controlled camera: the parameter groups and their
// slider rows, the filter presets, the automatic flags, anti-flicker, the extension-unit
// locks and the zoom value. Everything mirrors what the registry and the device layer
// report; writes go to the device layer and the rows change on its answer. GUI thread.
class UvcConfigVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList filterGroupData READ filterGroupData NOTIFY filterGroupDataChanged)
    Q_PROPERTY(QString activeFilterKey READ activeFilterKey NOTIFY activeFilterKeyChanged)
    Q_PROPERTY(QList<int> effectUvcParamKeys READ effectUvcParamKeys NOTIFY effectUvcParamKeysChanged)
    Q_PROPERTY(QVariantList effectUvcParamList READ effectUvcParamList NOTIFY effectUvcParamsChanged)
    Q_PROPERTY(QList<int> exposureParamKeys READ exposureParamKeys NOTIFY exposureParamKeysChanged)
    Q_PROPERTY(QVariantList exposureParamList READ exposureParamList NOTIFY exposureParamsChanged)
    Q_PROPERTY(bool exposureIsAuto READ exposureIsAuto NOTIFY exposureParamsChanged)
    Q_PROPERTY(QList<int> colorParamKeys READ colorParamKeys NOTIFY colorParamKeysChanged)
    Q_PROPERTY(QVariantList colorParamList READ colorParamList NOTIFY colorParamsChanged)
    Q_PROPERTY(QList<int> advanceUvcParamKeys READ advanceUvcParamKeys NOTIFY advanceUvcParamKeysChanged)
    Q_PROPERTY(QVariantList advanceUvcParamList READ advanceUvcParamList NOTIFY advanceUvcParamsChanged)
    Q_PROPERTY(QList<int> focusParamKeys READ focusParamKeys NOTIFY focusParamKeysChanged)
    Q_PROPERTY(QVariantList focusParamList READ focusParamList NOTIFY focusParamsChanged)
    Q_PROPERTY(bool focusIsAuto READ focusIsAuto NOTIFY focusParamsChanged)

    Q_PROPERTY(bool antiFlickerEnabled READ antiFlickerEnabled NOTIFY antiFlickerEnabledChanged)
    Q_PROPERTY(bool whiteBalanceAuto READ whiteBalanceAuto NOTIFY whiteBalanceAutoChanged)
    Q_PROPERTY(bool antiFlickerAutoMode READ antiFlickerAutoMode WRITE setAntiFlickerAutoMode NOTIFY
                   antiFlickerAutoModeChanged)
    Q_PROPERTY(
        bool hasAntiFlickerAutoCapability READ hasAntiFlickerAutoCapability NOTIFY hasAntiFlickerAutoCapabilityChanged)
    Q_PROPERTY(QString activeAntiFlicker READ activeAntiFlicker NOTIFY activeAntiFlickerChanged)
    Q_PROPERTY(double zoomFilterValue READ zoomFilterValue WRITE setZoomFilterValue NOTIFY zoomFilterValueChanged)
    Q_PROPERTY(bool exposureLock READ exposureLock WRITE setExposureLock NOTIFY exposureLockChanged)
    Q_PROPERTY(bool whiteBalanceLock READ whiteBalanceLock WRITE setWhiteBalanceLock NOTIFY whiteBalanceLockChanged)
    Q_PROPERTY(bool focusLock READ focusLock WRITE setFocusLock NOTIFY focusLockChanged)
    Q_PROPERTY(bool supportsUvcExtLock READ supportsUvcExtLock NOTIFY supportsUvcExtLockChanged)
    Q_PROPERTY(bool exposureSectionOpen READ exposureSectionOpen WRITE setExposureSectionOpen NOTIFY
                   exposureSectionOpenChanged)
public:
    // Over the process's registry when registry is null.
    UvcConfigVM(VideoDeviceManage* registry, UvcConfigPeers* peers, QObject* parent = nullptr);
    ~UvcConfigVM() override;

    // List and string getters return by value. Qt's implicit sharing makes that cheap, and a
    // caller keeps the snapshot it received even if the member is changed afterwards.
    QVariantList filterGroupData() const { return filterGroup_; }
    QString activeFilterKey() const { return activeFilterKey_; }
    // The stored keys are enum values, while the property type is QList<int>, so a new list is
    // built on every read. Callers that loop should keep the result instead of calling this per
    // element.
    QList<int> effectUvcParamKeys() const { return toInts(effectKeys_); }
    QVariantList effectUvcParamList() const { return effectRows_; }
    QList<int> exposureParamKeys() const { return toInts(exposureKeys_); }
    QVariantList exposureParamList() const { return exposureRows_; }
    // Derived from the rows on every read, with no member of its own. That is why it shares
    // exposureParamsChanged with exposureParamList: code that replaces exposureRows_ must emit
    // that one signal, and both bindings refresh.
    bool exposureIsAuto() const { return firstIsAuto(exposureRows_); }
    QList<int> colorParamKeys() const { return toInts(colorKeys_); }
    QVariantList colorParamList() const { return colorRows_; }
    QList<int> advanceUvcParamKeys() const { return toInts(advancedKeys_); }
    QVariantList advanceUvcParamList() const { return advancedRows_; }
    QList<int> focusParamKeys() const { return toInts(focusKeys_); }
    QVariantList focusParamList() const { return focusRows_; }
    // Works like exposureIsAuto, but over the focus rows, so focusParamsChanged has to follow any
    // change of focusRows_.
    bool focusIsAuto() const { return firstIsAuto(focusRows_); }
    // Not published to QML.
    FilterParamsModel* effectUvcParamsModel() { return &paramsModel_; }

    bool antiFlickerEnabled() const { return antiFlickerEnabled_; }
    bool whiteBalanceAuto() const { return whiteBalanceAuto_; }
    bool antiFlickerAutoMode() const { return antiFlickerAutoMode_; }
    // There is no cached member for this answer. Bindings ask again only after
    // hasAntiFlickerAutoCapabilityChanged, so whatever can alter the answer must lead to that
    // signal.
    bool hasAntiFlickerAutoCapability() const;
    QString activeAntiFlicker() const { return activeAntiFlicker_; }
    double zoomFilterValue() const { return zoomFilterValue_; }
    void setZoomFilterValue(double value);
    bool exposureLock() const { return exposureLock_; }
    void setExposureLock(bool lock);
    bool whiteBalanceLock() const { return whiteBalanceLock_; }
    void setWhiteBalanceLock(bool lock);
    bool focusLock() const { return focusLock_; }
    void setFocusLock(bool lock);
    bool supportsUvcExtLock() const { return supportsUvcExtLock_; }
    bool exposureSectionOpen() const { return exposureSectionOpen_; }
    void setExposureSectionOpen(bool open);

    Q_INVOKABLE void changeActiveFilterKey(const QString& key);
    // A call from QML with two arguments means isAuto is false. Note that long is 32 bits wide on
    // Windows and 64 bits on 64-bit Linux and macOS, so the usable range of value depends on the
    // platform.
    Q_INVOKABLE void changeUvcParam(const QString& key, long value, bool isAuto = false);
    Q_INVOKABLE void commitSonixParam(const QString& key);
    // Takes the key as a plain int, the form in which the key lists are published, whereas
    // changeUvcParam and commitSonixParam take a string.
    Q_INVOKABLE QVariant getParamByKeyFromList(int keyId) const;
    // Serves both as the WRITE accessor of the property and as an invokable, so QML may assign the
    // property or call the method, with the same effect.
    Q_INVOKABLE void setAntiFlickerAutoMode(bool autoMode);
    Q_INVOKABLE void changeActiveAntiFlicker(const QString& list);

    // One slider row of a parameter as the page shows it.
    static QVariantMap buildRow(FilterParamKey key, const FilterParam& param);
    // The zoom value shown for a raw Zoom parameter: one decimal, halves away from zero.
    static double zoomValueOf(qint64 raw);

signals:
    // Except for effectUvcParamsModelChanged, each signal here is the NOTIFY of at least one
    // property. Dropping an emission leaves QML showing the old value with no error.
    void filterGroupDataChanged();
    void activeFilterKeyChanged();
    void effectUvcParamKeysChanged();
    void effectUvcParamsChanged();
    void effectUvcParamsModelChanged();
    void exposureParamKeysChanged();
    void exposureParamsChanged();
    void colorParamKeysChanged();
    void colorParamsChanged();
    void advanceUvcParamKeysChanged();
    void advanceUvcParamsChanged();
    void focusParamKeysChanged();
    void focusParamsChanged();

    void antiFlickerEnabledChanged();
    void whiteBalanceAutoChanged();
    void antiFlickerAutoModeChanged();
    void hasAntiFlickerAutoCapabilityChanged();
    void activeAntiFlickerChanged();
    void zoomFilterValueChanged();
    void exposureLockChanged();
    void whiteBalanceLockChanged();
    void focusLockChanged();
    void supportsUvcExtLockChanged();
    void exposureSectionOpenChanged();

private slots:
    void retranslateOptions();
    // The default for oldDevice is an empty key with the number 0, which lets a direct call name
    // just the new device.
    void onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice,
                                   std::pair<QString, quint32> oldDevice = {});
    void onCurrentFilterChanged(const QString& deviceKey, FilterKey currentFilter);
    void onUvcParamChanged(const QString& deviceKey, FilterParamKey filterParamKey, const FilterParam& filterParam);
    // Delivers the three lock states together, while the three slots below each carry a single
    // one.
    void onUvcExtLockStatusLoaded(const QString& deviceKey, bool exposureLock, bool whiteBalanceLock, bool focusLock);
    void onUvcExtExposureLockChanged(const QString& deviceKey, bool locked);
    void onUvcExtWhiteBalanceLockChanged(const QString& deviceKey, bool locked);
    void onUvcExtFocusLockChanged(const QString& deviceKey, bool locked);
    void onPowerLineModeChanged(const QString& deviceKey, bool isAutoMode);

private:
    // Ties one parameter group's keys, rows and change signal together, so the same routine can
    // work on any group. For exposure the triple would be &exposureKeys_, &exposureRows_ and
    // &UvcConfigVM::exposureParamsChanged. The pointers lead into the view model and own nothing,
    // so a Group must not outlive it.
    struct Group {
        QList<FilterParamKey>* keys;
        QVariantList* rows;
        // Called as (this->*rowsChanged)(). A Qt signal is an ordinary member function, so that
        // call emits it.
        void (UvcConfigVM::*rowsChanged)();
    };

    static QList<int> toInts(const QList<FilterParamKey>& keys);
    static bool firstIsAuto(const QVariantList& rows);
    bool hasCap(DeviceType type, quint64 cap) const;
    // Being const, it can only return the rows; storing them in a member and emitting the matching
    // signal is left to the caller.
    QVariantList rowsOf(const QList<FilterParamKey>& keys, const ParamMap& params) const;
    void buildEffectExposureColour(const QString& deviceKey);
    void buildAdvancedFocus(const QString& deviceKey);
    void loadLocks(const QString& deviceKey);
    void restorePowerLineMode(const VideoDeviceInfo& device);
    void updateRows(FilterParamKey key, const FilterParam& param);
    void runReactions(const QString& deviceKey, FilterParamKey key, const FilterParam& param);
    void setZoomFrom(qint64 raw);

    VideoDeviceManage* registry_;
    // The start-up code gives one peers object to several view models and releases it after the
    // last of them, so this class must not delete it.
    UvcConfigPeers* peers_;

    QVariantList filterGroup_;
    QString activeFilterKey_;
    // One key list per group, each with its row list on the next line; a new group needs both,
    // plus its signals and properties.
    QList<FilterParamKey> effectKeys_, exposureKeys_, colorKeys_, advancedKeys_, focusKeys_;
    QVariantList effectRows_, exposureRows_, colorRows_, advancedRows_, focusRows_;
    // Held by value, so the pointer from effectUvcParamsModel() is valid only as long as this
    // object lives and must not be deleted by the caller.
    FilterParamsModel paramsModel_;

    // These initial values are what bindings read until something else is stored: the automatic
    // flags start on and the locks start off.
    bool antiFlickerEnabled_ = true;
    bool whiteBalanceAuto_ = true;
    bool antiFlickerAutoMode_ = true;
    QString activeAntiFlicker_;
    double zoomFilterValue_ = 0.0;
    bool exposureLock_ = false;
    bool whiteBalanceLock_ = false;
    bool focusLock_ = false;
    bool supportsUvcExtLock_ = false;
    bool exposureSectionOpen_ = true;
    // True while the stored parameters of a freshly loaded device are replayed.
    bool replaying_ = false;
};
