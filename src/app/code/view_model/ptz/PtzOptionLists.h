#pragma once

#include "DeviceType.h"
#include "ListItemConfig.h"
#include "PtzDeviceContext.h"

#include <QList>

#include <initializer_list>

// The fixed choices of the device pages: camera mode, privacy time, audio mode, denoise,
// automatic power-off, LED brightness and the power key's single click, each in the
// current language and, for some models, in the model's variant. GUI thread only.
class PtzOptionLists : private PtzFeature {
public:
    using List = QList<ListItemConfig*>;

    explicit PtzOptionLists(const PtzDeviceContext& context);
    ~PtzOptionLists();

    List deviceModeOptions() const { return deviceModeOptions_; }
    List privacyTimeOptions() const { return privacyTimeOptions_; }
    List musicModeOptions() const { return musicModeOptions_; }
    List denoiseModeOptions() const { return denoiseModeOptions_; }
    List autoPowerOffTimeOptions() const { return autoPowerOffTimeOptions_; }
    List brightnessOptions() const { return brightnessOptions_; }
    List singleClickOptionsOfPower() const { return singleClickOptionsOfPower_; }

    // Each list in the current language; the forms with a type build the model's variant
    // or the standard list.
    void initDeviceModeOptions();
    void initDeviceModeOptionsForDevice(DeviceType type);
    void initMusicModeOptions();
    void initMusicModeOptionsForDevice(DeviceType type);
    void initDenoiseModeOptions();
    void initPrivacyTimeOptions();
    void initPrivacyTimeOptionsForDravikDevices(DeviceType type);
    void initAutoPowerOffTimeOptions();
    void initBrightnessOptions();
    void initSingleClickOptionsOfPower();

    void setDeviceModeOptions(const List& v);
    void setPrivacyTimeOptions(const List& v);
    void setMusicModeOptions(const List& v);
    void setDenoiseModeOptions(const List& v);
    void setAutoPowerOffTimeOptions(const List& v);
    void setBrightnessOptions(const List& v);
    void setSingleClickOptionsOfPower(const List& v);

private:
    using Setter = void (PtzOptionLists::*)(const List&);
    void replace(const List& current, Setter setter, List next);
    // The rows of a model with a variant of its own, else the standard list.
    void initVariant(bool ownRows, void (PtzOptionLists::*standard)(), const List& current, Setter setter,
                     std::initializer_list<ptz_vm::Row> rows);

    List deviceModeOptions_;
    List privacyTimeOptions_;
    List musicModeOptions_;
    List denoiseModeOptions_;
    List autoPowerOffTimeOptions_;
    List brightnessOptions_;
    List singleClickOptionsOfPower_;
};
