/*
 * Holds the state behind the colour-grading page and offers it to QML as properties, invokable
 * calls and signals. The three offset getters read the one slot that currentSlot() returns, so a
 * change of selection can change all three values at once. Results from the camera come in through
 * the public slots, several of which take a device key. Outgoing changes wait in a debouncer, and
 * a separate timer serves the compare. The flags and the intensity are cached in plain fields, so
 * code that changes one has to emit its signal too, or QML bindings keep the old value.
 */
#pragma once

#include "ColorGradingFilter.h"
#include "VnClock.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <array>
#include <utility>

// Forward declarations are enough here because the class holds these types only by pointer.
class ColorGradingPeers;
class Debouncer;
class VideoDeviceManage;
namespace vn {
class ClockTimer;
}

// The colour grading of the controlled camera: six preset colour slots and up to six
// colours picked from the preview, each with hue, saturation and brightness offsets
// written over the camera's colour link; six filters (five 3D look-up tables); the
// filter intensity over HID; hold-to-compare. GUI thread.
class ColorGradingVM : public QObject {
    Q_OBJECT
public:
    // Each value is the colour's hue in degrees, not an index: Yellow is 60, between Red at 0 and
    // Green at 120. Use the values as keys, not as positions in kPresetAnchors, where Yellow is
    // the fourth entry.
    enum ColorPreset : qint32 {
        Red = 0,
        Green = 120,
        Blue = 240,
        Yellow = 60,
        Cyan = 180,
        Magenta = 300,
    };
    // Puts the names into the meta-object, which lets QML use them once the type is registered.
    Q_ENUM(ColorPreset)

    enum class LutMode : qint32 {
        Off = 0,
        SimpleHsl = 1,
        ProHsl = 2,
        Cube = 3,
    };
    Q_ENUM(LutMode)

    enum ColorPickState : qint32 {
        Idle = 0,
        Picking = 1,
    };
    Q_ENUM(ColorPickState)

    struct HslOffsets {
        // 128 is the neutral middle of 0 to 255, so a default-made HslOffsets shifts nothing.
        qint32 hue = 128;
        qint32 saturation = 128;
        qint32 brightness = 128;
        // One component off the middle is enough to fail: 128, 128, 129 is not centred.
        bool isCentred() const { return hue == 128 && saturation == 128 && brightness == 128; }
        // The defaulted comparison takes in a newly added member by itself, whereas isCentred()
        // has to be extended by hand.
        friend bool operator==(const HslOffsets&, const HslOffsets&) = default;
    };

    // A picked colour is known by its text, not by a ColorPreset, and carries its own offsets,
    // which start out centred.
    struct PickedColor {
        QString color;
        HslOffsets offsets;
    };

    // Ties a preset to its fully saturated RGB colour; in the table below each channel is either 0
    // or 255.
    struct Anchor {
        ColorPreset preset;
        quint8 r, g, b;
    };
    // Find an entry by its preset field, not by position. The order here also differs from that of
    // presetOffsets_, since a QMap iterates by ascending key: Red, Yellow, Green, Cyan, Blue,
    // Magenta.
    static constexpr std::array<Anchor, 6> kPresetAnchors = {{{Red, 255, 0, 0},
                                                              {Green, 0, 255, 0},
                                                              {Blue, 0, 0, 255},
                                                              {Yellow, 255, 255, 0},
                                                              {Cyan, 0, 255, 255},
                                                              {Magenta, 255, 0, 255}}};
    // 9 x 9 x 9 = 729 grid points at 6 bytes each make 4374.
    static constexpr int kLutPayloadSize = 4374;
    static constexpr int kMaxPicked = 6;
    static constexpr int kCompareTimeoutMs = 2000;
    static constexpr int kSendDebounceMs = 30;

    // A QML binding reads a property again when its NOTIFY signal comes. The properties marked
    // CONSTANT have no such signal, so their getters must return the same value for the object's
    // whole life.
    Q_PROPERTY(ColorPreset selectedPreset READ selectedPreset WRITE setSelectedPreset NOTIFY selectedPresetChanged)
    Q_PROPERTY(int hslOffsetMin READ hslOffsetMin CONSTANT)
    Q_PROPERTY(int hslOffsetMax READ hslOffsetMax CONSTANT)
    Q_PROPERTY(int hslOffsetCenter READ hslOffsetCenter CONSTANT)
    Q_PROPERTY(double hueDegPerUnit READ hueDegPerUnit CONSTANT)
    Q_PROPERTY(int hueSimpleMin READ hueSimpleMin CONSTANT)
    Q_PROPERTY(int hueSimpleMax READ hueSimpleMax CONSTANT)
    Q_PROPERTY(int hueOffset READ hueOffset WRITE setHueOffset NOTIFY hueOffsetChanged)
    Q_PROPERTY(int saturationOffset READ saturationOffset WRITE setSaturationOffset NOTIFY saturationOffsetChanged)
    Q_PROPERTY(int brightnessOffset READ brightnessOffset WRITE setBrightnessOffset NOTIFY brightnessOffsetChanged)
    Q_PROPERTY(bool currentPresetModified READ currentPresetModified NOTIFY currentPresetModifiedChanged)
    Q_PROPERTY(bool hasGradingEffect READ hasGradingEffect NOTIFY hasGradingEffectChanged)
    Q_PROPERTY(
        bool simpleModuleActive READ simpleModuleActive WRITE setSimpleModuleActive NOTIFY simpleModuleActiveChanged)
    Q_PROPERTY(ColorGrading::Filter currentFilter READ currentFilter NOTIFY currentFilterChanged)
    Q_PROPERTY(bool filterIntensitySupported READ filterIntensitySupported NOTIFY filterIntensitySupportedChanged)
    Q_PROPERTY(int filterIntensity READ filterIntensity NOTIFY filterIntensityChanged)
    Q_PROPERTY(int filterIntensityMax READ filterIntensityMax CONSTANT)
    Q_PROPERTY(int filterIntensityMin READ filterIntensityMin CONSTANT)
    Q_PROPERTY(bool upgradeActive READ upgradeActive NOTIFY upgradeActiveChanged)
    Q_PROPERTY(ColorPickState colorPickState READ colorPickState WRITE setColorPickState NOTIFY colorPickStateChanged)
    Q_PROPERTY(QVariantList favoriteColors READ favoriteColors NOTIFY favoriteColorsChanged)
    Q_PROPERTY(int favoriteCount READ favoriteCount NOTIFY favoriteColorsChanged)
    Q_PROPERTY(int selectedFavoriteIndex READ selectedFavoriteIndex WRITE setSelectedFavoriteIndex NOTIFY
                   selectedFavoriteIndexChanged)
    Q_PROPERTY(bool selectedIsPicked READ selectedIsPicked NOTIFY selectedIsPickedChanged)
    Q_PROPERTY(bool supportsPickedColor READ supportsPickedColor NOTIFY supportsPickedColorChanged)

    // `clock` drives the compare timer and the send debouncer.
    ColorGradingVM(VideoDeviceManage* registry, ColorGradingPeers* peers, vn::Clock clock = {},
                   QObject* parent = nullptr);
    ~ColorGradingVM() override;

    ColorPreset selectedPreset() const { return selectedPreset_; }
    int hslOffsetMin() const { return 0; }
    int hslOffsetMax() const { return 255; }
    int hslOffsetCenter() const { return 128; }
    // Degrees of hue per step: the 128 steps from the centre down to 0 make 128 x 0.46875 = 60
    // degrees, the 127 steps up to 255 about 59.5.
    double hueDegPerUnit() const { return 0.46875; }
    // 64 steps below the centre, as hueSimpleMax() is 64 above it: 64 x 0.46875 = 30 degrees each
    // way, half the full range.
    int hueSimpleMin() const { return 64; }
    int hueSimpleMax() const { return 192; }
    // Looked up on each read instead of cached, so the value follows the selection; the change
    // signal still has to be emitted for QML to notice.
    int hueOffset() const { return currentSlot().hue; }
    int saturationOffset() const { return currentSlot().saturation; }
    int brightnessOffset() const { return currentSlot().brightness; }
    bool currentPresetModified() const { return currentPresetModified_; }
    bool hasGradingEffect() const { return hasGradingEffect_; }
    bool simpleModuleActive() const { return simpleModuleActive_; }
    ColorGrading::Filter currentFilter() const;
    bool filterIntensitySupported() const { return filterIntensitySupported_; }
    int filterIntensity() const { return filterIntensity_; }
    int filterIntensityMax() const { return 100; }
    int filterIntensityMin() const { return 1; }
    bool upgradeActive() const { return upgradeActive_; }
    ColorPickState colorPickState() const { return colorPickState_; }
    QVariantList favoriteColors() const;
    // Shares favoriteColorsChanged with the list itself, so whatever changes the length must emit
    // that signal.
    int favoriteCount() const { return int(pickedColors_.size()); }
    int selectedFavoriteIndex() const { return selectedFavoriteIndex_; }
    bool selectedIsPicked() const;
    bool supportsPickedColor() const { return protocolIsNew_; }

    void setSelectedPreset(ColorPreset preset);
    void setSimpleModuleActive(bool active);
    void setColorPickState(ColorPickState state);
    void setSelectedFavoriteIndex(int index);

    Q_INVOKABLE void selectPreset(ColorPreset preset);
    Q_INVOKABLE void setHueOffset(int offset);
    Q_INVOKABLE void setSaturationOffset(int offset);
    Q_INVOKABLE void setBrightnessOffset(int offset);
    Q_INVOKABLE void resetCurrentPreset();
    Q_INVOKABLE void restoreAllColors();
    Q_INVOKABLE void activate();
    Q_INVOKABLE void deactivate();
    Q_INVOKABLE void switchLutMode(LutMode mode);
    Q_INVOKABLE void applyFilter(ColorGrading::Filter filter);
    // The filterIntensity property has no WRITE, so QML changes the value through this call and
    // not by assignment.
    Q_INVOKABLE void setFilterIntensity(int value);
    Q_INVOKABLE void beginFilterIntensityDrag();
    Q_INVOKABLE void endFilterIntensityDrag();
    Q_INVOKABLE void beginCompare();
    Q_INVOKABLE void endCompare();
    Q_INVOKABLE QVariantList filterList() const;
    Q_INVOKABLE int addFavoriteColor(const QString& hexColor);
    Q_INVOKABLE void removeFavoriteColor(int index);
    Q_INVOKABLE void removeSelectedFavorite();
    Q_INVOKABLE void clearAllFavorites();
    Q_INVOKABLE void confirmPickedColor(const QString& hexColor);

    // The camera's 9x9x9 table from a .cube file: 4374 bytes, empty on failure.
    QByteArray parseCubeToLut3d(const QString& path) const;
    // The simple-HSL payload in the form the camera last answered in.
    QByteArray buildSimpleHslData() const;

    // Refers to the live list, not to a copy: later changes show through it, and references to its
    // elements may not survive an insertion or removal.
    const QList<PickedColor>& pickedColors() const { return pickedColors_; }
    // A preset without an entry yields a default HslOffsets, 128 three times, so an absent slot
    // and a centred one look the same. value() inserts nothing, which lets the method be const.
    HslOffsets presetOffsets(ColorPreset preset) const { return presetOffsets_.value(preset); }

signals:
    void selectedPresetChanged();
    void hueOffsetChanged();
    void saturationOffsetChanged();
    void brightnessOffsetChanged();
    void currentPresetModifiedChanged();
    void hasGradingEffectChanged();
    void simpleModuleActiveChanged();
    void currentFilterChanged();
    void filterIntensitySupportedChanged();
    void filterIntensityChanged();
    void upgradeActiveChanged();
    void colorPickStateChanged();
    void favoriteColorsChanged();
    void selectedFavoriteIndexChanged();
    void selectedIsPickedChanged();
    void supportsPickedColorChanged();
    void compareLoading(bool restoringDefault);
    void compareFinished(bool restoringDefault);
    void colorPicked(QString hexColor);

public slots:
    // Unlike the slots below that take a deviceKey, this one and onSimpleHslRecv() are not told by
    // their arguments which camera the result belongs to.
    void onCdcOpenResult(bool sta);
    void onSimpleHslRecv(const QByteArray& data);
    void onResetFactoryResult(const QString& deviceKey, bool isSuccess, bool isRestart);
    void onLut3dModeSetResult(const QString& deviceKey, quint8 code);
    void onFilterIntensityRecv(const QString& deviceKey, quint8 val);
    void onControlledDeviceUpdated(const QString& deviceKey);
    void onControlledDeviceChanged(std::pair<QString, quint32> device, std::pair<QString, quint32> oldDevice);
    void onCompareTimeout();
    void onSendDebounceTimeout();

private:
    // Names one field of HslOffsets, so that setComponent() can serve all three with a single
    // signature.
    enum class Component {
        Hue,
        Saturation,
        Brightness
    };

    // Returns a copy: changing the result leaves the stored slot untouched, so a new offset has to
    // be written into the stored collection itself.
    HslOffsets currentSlot() const;
    void setComponent(Component c, int offset);
    void emitOffsetsChanged();
    void updateCurrentPresetModified();
    void updateHasGradingEffect();
    void resetAllColorSlots();
    void refreshFilterIntensitySupport();
    void setProtocolIsNew(bool isNew);
    void requestSend();
    bool tryReopenCdc();
    void onUpgradeStartOrDone(bool isStart);
    void sendLutMode(const QString& key, LutMode mode);

    // Neither this pointer nor peers_ has an initialiser, so the constructor must set both.
    VideoDeviceManage* registry_;
    ColorGradingPeers* peers_;
    ColorPreset selectedPreset_ = Red;
    QMap<ColorPreset, HslOffsets> presetOffsets_;
    bool currentPresetModified_ = false;
    bool hasGradingEffect_ = false;
    bool simpleModuleActive_ = false;
    QString activeDeviceKey_;
    // Backs supportsPickedColor(), so picked colours count as supported until this is set to
    // false.
    bool protocolIsNew_ = true;
    qint32 compareState_ = 0;
    vn::ClockTimer* compareTimer_ = nullptr;
    Debouncer* sendDebouncer_ = nullptr;
    quint8 pendingResetSelector_ = 0;
    bool resetPending_ = false;
    bool active_ = false;
    bool filterReplayPending_ = false;
    bool upgradeActive_ = false;
    bool hslSetSinceGet_ = false;
    // A change waits in the send debouncer.
    bool sendPending_ = false;
    ColorPickState colorPickState_ = Idle;
    QList<PickedColor> pickedColors_;
    // -1 means no entry, since positions in pickedColors_ start at 0. A removal moves the later
    // entries down by one, so the index must be kept in step: with 2 selected, removing entry 0
    // leaves the same colour at 1.
    qint32 selectedFavoriteIndex_ = -1;
    bool pickedSelected_ = false;
    bool filterIntensitySupported_ = false;
    bool intensityDragging_ = false;
    // -1 lies outside the range of 1 to 100 that the minimum and maximum getters give, so it
    // cannot be mistaken for a real intensity.
    qint32 filterIntensity_ = -1;
};
