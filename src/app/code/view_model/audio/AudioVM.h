#pragma once

#include "AudioInputItem.h"
#include "ListItemConfig.h"
#include "MicPickupMode.h"
#include "VideoDeviceInfo.h"
#include "VnClock.h"
#include "VnClockTimer.h"
#include "VnInstalled.h"
#include "VnMutex.h"
#include "VnUsbDevice.h"

#include <QAudioDevice>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class Debouncer;
class QMediaDevices;
class QTimer;

// The audio page's view model: one row per microphone that can feed the mix, the mixed
// output's level, mute and speaker, the master mute, and "Audio.json". GUI thread, except
// getMicVolume, getMicDelay and micMode, which read a snapshot from any thread.
class AudioVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ListItemConfig*> inputOutModeOpt READ inputOutModeOpt WRITE setInputOutModeOpt NOTIFY
                   inputOutModeOptChanged)
    Q_PROPERTY(bool isOutputMode READ isOutputMode WRITE setIsOutputMode NOTIFY isOutputModeChanged)
    Q_PROPERTY(bool micMonitoring READ micMonitoring WRITE setMicMonitoring NOTIFY micMonitoringChanged)
    Q_PROPERTY(
        bool monitorUnavailable READ monitorUnavailable WRITE setMonitorUnavailable NOTIFY monitorUnavailableChanged)
    Q_PROPERTY(QList<ListItemConfig*> outputDeviceList READ outputDeviceList WRITE setOutputDeviceList NOTIFY
                   outputDeviceListChanged)
    Q_PROPERTY(
        QString outputDeviceSelect READ outputDeviceSelect WRITE setOutputDeviceSelect NOTIFY outputDeviceSelectChanged)
    Q_PROPERTY(int outputSoundValue READ outputSoundValue WRITE setOutputSoundValue NOTIFY outputSoundValueChanged)
    Q_PROPERTY(int outputMuteStoreValue READ outputMuteStoreValue WRITE setOutputMuteStoreValue NOTIFY
                   outputMuteStoreValueChanged)
    Q_PROPERTY(bool outputMute READ outputMute WRITE setOutputMute NOTIFY outputMuteChanged)
    Q_PROPERTY(QList<AudioInputItem*> inputDeviceList READ inputDeviceList WRITE setInputDeviceList NOTIFY
                   inputDeviceListChanged)
    Q_PROPERTY(QList<ListItemConfig*> inputCascaderList READ inputCascaderList WRITE setInputCascaderList NOTIFY
                   inputCascaderListChanged)
    Q_PROPERTY(bool masterMute READ masterMute WRITE setMasterMute NOTIFY masterMuteChanged)
public:
    // What the view model reads and tells outside itself; the program's are programNeighbours().
    struct Neighbours {
        std::function<QList<VideoDeviceInfo>()> configuredDevices;
        std::function<QList<VnMicDevice>()> thirdPartyMics;
        std::function<bool(quint32 deviceIndex)> usesVntp;
        std::function<bool(quint32 deviceIndex)> netDeviceKnown;
        std::function<void(quint32 micIndex, double percent)> setInputVolumePercent;
        std::function<void(quint32 micIndex, double seconds)> setAudioDelay;
        std::function<void(bool on)> enableMonitoring;
        std::function<void(double percent)> setOutputVolumePercent;
        std::function<void(const QAudioDevice& device)> speakerChanged;
        // The default output device and the output devices; called on a pool thread.
        std::function<std::pair<QAudioDevice, QList<QAudioDevice>>()> enumerateOutputs;
        // Folder of Audio.json.
        QString configDir;
        vn::Clock clock;
        // Follow the system's output-device notifications.
        bool watchOutputs = true;
    };
    static Neighbours programNeighbours();

    // The process's model: the one the start-up installed (made on the first call when
    // make-on-first-use is on).
    static AudioVM& Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<AudioVM>& installed();
    // The program's model over programNeighbours(), wired to the device registry, the
    // language, the USB microphones and the signal hub.
    static std::unique_ptr<AudioVM> createForProgram();

    explicit AudioVM(Neighbours neighbours, QObject* parent = nullptr);
    ~AudioVM() override;

    QList<ListItemConfig*> inputOutModeOpt() const { return inputOutModeOpt_; }
    bool isOutputMode() const { return isOutputMode_; }
    bool micMonitoring() const { return micMonitoring_; }
    bool monitorUnavailable() const { return monitorUnavailable_; }
    QList<ListItemConfig*> outputDeviceList() const { return outputDeviceList_; }
    QString outputDeviceSelect() const { return outputDeviceSelect_; }
    int outputSoundValue() const { return outputSoundValue_; }
    int outputMuteStoreValue() const { return outputMuteStoreValue_; }
    bool outputMute() const { return outputMute_; }
    QList<AudioInputItem*> inputDeviceList() const { return inputDeviceList_; }
    QList<ListItemConfig*> inputCascaderList() const { return inputCascaderList_; }
    bool masterMute() const { return masterMute_; }

    void setInputOutModeOpt(const QList<ListItemConfig*>& v);
    void setIsOutputMode(const bool& v);
    void setMicMonitoring(const bool& v);
    void setMonitorUnavailable(const bool& v);
    void setOutputDeviceList(const QList<ListItemConfig*>& v);
    void setOutputDeviceSelect(const QString& v);
    void setOutputSoundValue(const int& v);
    void setOutputMuteStoreValue(const int& v);
    void setOutputMute(const bool& v);
    void setInputDeviceList(const QList<AudioInputItem*>& v);
    void setInputCascaderList(const QList<ListItemConfig*>& v);
    void setMasterMute(const bool& v);

    // Any thread: the first row with that index; 100, 0.0 and none when no row has it.
    int getMicVolume(quint32 micIndex) const;
    double getMicDelay(quint32 micIndex) const;
    std::optional<MicPickupMode> micMode(quint32 micIndex) const;

    // Schedules a save of Audio.json.
    void writeJson();
    QString fileStorePath() const { return fileStorePath_; }
    QJsonObject Value2Json() const;

    // The label a choice resolves to.
    QAudioDevice resolveOutputDevice(const QString& label) const;
    // Enumerates on this thread and applies the result.
    void refreshOutputDevicesSync();
    void applyOutputDeviceList(const QAudioDevice& defaultDevice, const QList<QAudioDevice>& devices);

    Q_INVOKABLE void on_OutputMuteChanged(bool mute);
    Q_INVOKABLE void on_OutputValudChanged(int value);
    Q_INVOKABLE void on_InputMuteChanged(quint32 micIndex, bool mute);
    Q_INVOKABLE void on_InputValudChanged(quint32 micIndex, int value);
    Q_INVOKABLE void on_MasterMuteChanged(bool mute);

    // The capture answers of the AV layer (connected one event-loop turn after construction).
    void connectCaptureAnswers(QObject* av);

signals:
    void inputOutModeOptChanged(const QList<ListItemConfig*>& value);
    void isOutputModeChanged(const bool& value);
    void micMonitoringChanged(const bool& value);
    void monitorUnavailableChanged(const bool& value);
    void outputDeviceListChanged(const QList<ListItemConfig*>& value);
    void outputDeviceSelectChanged(const QString& value);
    void outputSoundValueChanged(const int& value);
    void outputMuteStoreValueChanged(const int& value);
    void outputMuteChanged(const bool& value);
    void inputDeviceListChanged(const QList<AudioInputItem*>& value);
    void inputCascaderListChanged(const QList<ListItemConfig*>& value);
    void masterMuteChanged(const bool& value);
    void micModeChanged(quint32 micIndex, MicPickupMode mode);

public slots:
    void retranslateOptions();
    void on_micDeviceListChanged();
    void on_firstMicEnumDone();
    void on_outputDeviceListChanged();
    void startOutputDeviceEnumAsync();
    void on_DeviceConnectedTypeChanged(const QString& deviceKey, const ConnectedType& type,
                                       const ConnectedSta& connectedSta, quint32 deviceIndex);
    void on_DeviceConnectedStaChanged(const QString& deviceKey, const ConnectedSta& sta,
                                      const ConnectedType& connectedType, quint32 deviceIndex);
    void on_startVideoCapturerDone(bool success, quint32 index);
    void on_stopVideoCapturerDone(bool success, quint32 index);
    void on_deviceAdd(const VideoDeviceInfo& device);
    void on_deviceRemove(const QString& key);

private slots:
    void on_inputMicModeChanged();
    void on_inputMicValueChanged();
    void on_inputMicDelayChanged();

private:
    struct MicSettings {
        int volume = 100;
        double delay = 0.0;
        MicPickupMode mode = VnMic::PickupWithVideoMode;
    };
    using Snapshot = std::map<quint32, MicSettings>;

    void updateInputMicList();
    void sync3rdPartyMics();
    void updateMicShowByConnectType();
    void connectInputMicSignalSlot(AudioInputItem* item, bool connect);
    void emitInputItemSignals(AudioInputItem* item);
    void applyMasterMuteToItem(AudioInputItem* item);
    void scheduleMasterMuteStep();
    void processMasterMuteStep();
    void removeRow(qsizetype position);
    AudioInputItem* rowByIndex(quint32 micIndex) const;
    AudioInputItem* senderRow() const;
    // Renews the snapshot the other threads read; after every change of a row or the list.
    void renewSnapshot();
    // A mic's settings in the snapshot, read from any thread; none for a mic not in it.
    std::optional<MicSettings> snapshotSettings(quint32 micIndex) const;
    void writeFile();
    void readJson();
    void Value2Json(const QJsonObject& root);
    void initInputOutModeOpt();
    void initFollowModeOptions();
    void addWirelessMic(quint32 index, const QString& unused);
    void removeWirelessMic(quint32 index);
    void onOutputSelectChanged(const QString& label);

    Neighbours n_;

    QList<ListItemConfig*> inputOutModeOpt_;
    bool isOutputMode_ = true;
    bool micMonitoring_ = false;
    bool monitorUnavailable_ = false;
    QList<ListItemConfig*> outputDeviceList_;
    QString outputDeviceSelect_;
    int outputSoundValue_ = 100;
    int outputMuteStoreValue_ = 100;
    bool outputMute_ = false;
    QList<AudioInputItem*> inputDeviceList_;
    QList<ListItemConfig*> inputCascaderList_;
    bool masterMute_ = false;

    QMediaDevices* mediaDevices_ = nullptr;
    QString fileStorePath_;
    Debouncer* saveDebouncer_ = nullptr;
    bool masterMuteStepPending_ = false;
    vn::ClockTimer* enumTimer_ = nullptr;
    bool outputEnumRunning_ = false;
    bool outputEnumPending_ = false;
    QAudioDevice defaultOutput_;
    QList<QAudioDevice> outputDevices_;

    mutable vn::Mutex snapshotMutex_;
    std::shared_ptr<const Snapshot> snapshot_ VN_GUARDED_BY(snapshotMutex_);
};
