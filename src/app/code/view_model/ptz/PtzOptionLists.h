#pragma once

#include "DeviceType.h"
#include "ListItemConfig.h"

#include <QList>

#include <functional>

// The fixed choices of the device pages: camera mode, privacy time, audio mode, denoise,
// automatic power-off, LED brightness and the power key's single click, each in the
// current language and, for some models, in the model's variant. GUI thread only.
class PtzOptionLists {
public:
    using List = QList<ListItemConfig*>;
    struct Events {
        std::function<void(List)> deviceModeOptionsChanged;
        std::function<void(List)> privacyTimeOptionsChanged;
        std::function<void(List)> musicModeOptionsChanged;
        std::function<void(List)> denoiseModeOptionsChanged;
        std::function<void(List)> autoPowerOffTimeOptionsChanged;
        std::function<void(List)> brightnessOptionsChanged;
        std::function<void(List)> singleClickOptionsOfPowerChanged;
    };

    explicit PtzOptionLists(Events events);
    ~PtzOptionLists();
    PtzOptionLists(const PtzOptionLists&) = delete;
    PtzOptionLists& operator=(const PtzOptionLists&) = delete;

    List deviceModeOptions() const { return deviceModeOptions_; }
    List privacyTimeOptions() const { return privacyTimeOptions_; }
    List musicModeOptions() const { return musicModeOptions_; }
    List denoiseModeOptions() const { return denoiseModeOptions_; }
    List autoPowerOffTimeOptions() const { return autoPowerOffTimeOptions_; }
    List brightnessOptions() const { return brightnessOptions_; }
    List singleClickOptionsOfPower() const { return singleClickOptionsOfPower_; }
    void setDeviceModeOptions(const List& v);
    void setPrivacyTimeOptions(const List& v);
    void setMusicModeOptions(const List& v);
    void setDenoiseModeOptions(const List& v);
    void setAutoPowerOffTimeOptions(const List& v);
    void setBrightnessOptions(const List& v);
    void setSingleClickOptionsOfPower(const List& v);

    void initDeviceModeOptions();
    void initMusicModeOptions();
    void initDenoiseModeOptions();
    void initPrivacyTimeOptions();
    void initAutoPowerOffTimeOptions();
    void initBrightnessOptions();
    void initSingleClickOptionsOfPower();
    // A model's variant, or the standard list.
    void initDeviceModeOptionsForDevice(DeviceType type);
    void initMusicModeOptionsForDevice(DeviceType type);
    void initPrivacyTimeOptionsForDravikDevices(DeviceType type);

private:
    using Setter = void (PtzOptionLists::*)(const List&);
    void replace(const List& current, Setter setter, List next);

    Events events_;
    List deviceModeOptions_;
    List privacyTimeOptions_;
    List musicModeOptions_;
    List denoiseModeOptions_;
    List autoPowerOffTimeOptions_;
    List brightnessOptions_;
    List singleClickOptionsOfPower_;
};
