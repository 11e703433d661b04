#pragma once

#include "AvDeviceInfo.h"
#include "Debouncer.h"
#include "ListItemConfig.h"
#include "PreviewItem.h"
#include "PreviewPeers.h"
#include "VnClock.h"
#include "VnClockTimer.h"
#include "VnInstalled.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

class QQmlEngine;
class QQuickItem;

// The view model of the camera preview ("previewVM"): its one preview item, the layer
// menu, single or multi view, and the controlled camera, the only one allowed to output.
// Opens and closes captures through the hub's selectedCameraChanged (index, 0) and
// (0, index), retries failed opens and cameras held by their other transport, and keeps
// each configured camera's preview state in Preview.json. GUI thread only.
class PreviewVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<PreviewItem*> previewItemList READ previewItemList NOTIFY previewItemListChanged)
    Q_PROPERTY(ComboxList* layerList READ layerList NOTIFY layerListChanged)
    Q_PROPERTY(bool singleViewModel READ singleViewModel WRITE setSingleViewModel NOTIFY singleViewModelChanged)
    Q_PROPERTY(bool landscapeMode READ landscapeMode WRITE setLandscapeMode NOTIFY landscapeModeChanged)
    Q_PROPERTY(
        quint32 currentCameraIndex READ currentCameraIndex WRITE setCurrentCameraIndex NOTIFY currentCameraIndexChanged)

public:
    enum class AreaClipState {
        Off = 0,
        Selecting = 1,
        Active = 2
    };
    Q_ENUM(AreaClipState)

    static constexpr int kPreviewItemMax = 1;
    static constexpr int kOpenRetryLimit = 3;
    static constexpr int kUsedRetryLimit = 60;

    struct Options {
        PreviewPeers* peers = nullptr;
        vn::Clock clock;
        // Folder of Preview.json; the configuration folder when empty.
        QString configFolder;
        int retryMs = 500;
        int saveMs = 500;
        PreviewItem::Timing itemTiming;
    };

    // The process's view model: the one the start-up installed, or with make-on-first-use
    // on the one made on first use with the options given to configure(); null once the
    // start-up took it down.
    static PreviewVM* Instance();
    // Before the first Instance(): the services the instance uses.
    static void configure(Options options);
    // Where the start-up installs the one it owns.
    static vn::Installed<PreviewVM>& installed();
    // The layer operations by their order movement (0 to 3); each label is a translation key.
    static const QMap<int, QString>& layerOpt();

    explicit PreviewVM(Options options, QObject* parent = nullptr);
    ~PreviewVM() override;

    void initView(QQmlEngine* engine);

    QList<PreviewItem*> previewItemList() const { return previewItemList_; }
    ComboxList* layerList() const { return layerList_.get(); }
    bool singleViewModel() const { return singleViewModel_; }
    void setSingleViewModel(bool v);
    bool landscapeMode() const { return landscapeMode_; }
    void setLandscapeMode(bool v);
    quint32 currentCameraIndex() const { return currentCameraIndex_; }
    void setCurrentCameraIndex(quint32 v);

    PreviewItem* getPreviewItem(quint32 cameraIndex) const;
    AreaClipState areaClipState(const QString& deviceKey) const;

    Q_INVOKABLE void setPreviewIndexIns(int index, QQuickItem* item);
    Q_INVOKABLE void removeItem(int index);
    Q_INVOKABLE void itemLayerChanged(int index, int selectIndex);
    Q_INVOKABLE bool isConvexQuadrilateral(QPointF p0, QPointF p1, QPointF p2, QPointF p3) const;

    // Output gate and retries.
    bool checkDeviceCanOuput(quint32 deviceIndex) const;
    void checkCameraResFps(quint32 deviceIndex);
    void updateDeviceUsed2PreviewUsed(PreviewItem* item, const std::optional<VideoDeviceInfo>& info);

    // Saved state.
    void updateAvDeviceInfo(quint32 cameraIndex);
    void connectAvDeviceInfo(bool connect, AvDeviceInfo* info);
    void updateAvDeviceList();
    void writeJsonDebouncer();
    void writeJson();
    void readJson();
    QJsonObject Value2Json() const;
    void Value2Json(const QJsonObject& object);
    QString jsonFilePath() const { return jsonFilePath_; }
    // The saved list, for tests and diagnostics.
    const QList<std::shared_ptr<AvDeviceInfo>>& savedList() const { return jsonAvDeviceInfoList_; }

    // One saved entry from a file's object; none when it has no usable key.
    static std::shared_ptr<AvDeviceInfo> entryFromJson(const QJsonObject& object);
    static QJsonObject entryToJson(const AvDeviceInfo& info);

signals:
    void previewItemListChanged(QList<PreviewItem*> value);
    void layerListChanged();
    void singleViewModelChanged(bool value);
    void landscapeModeChanged(bool value);
    void currentCameraIndexChanged(quint32 value);
    void openMutilDeviceToManyDialog();
    void openFindSameCameraDialog();
    void sigDeviceZoomChanged(int max, int min, int val);
    void sigShowFirewallWarningDlg();
    void sigAreaClipStateChanged(QString deviceKey, PreviewVM::AreaClipState state);

public slots:
    void on_dragReleaseGeometry(QPointF p, QString msg);
    void on_controlledDeviceChanged(std::pair<QString, quint32> device, std::pair<QString, quint32> oldDevice);
    void on_DeviceIsUsedChanged(QString deviceKey, bool isUsed);
    void on_DeviceConnectedTypeChanged(QString deviceKey, ConnectedType type, ConnectedSta connectedSta,
                                       quint32 deviceIndex);
    void on_DeviceConnectedStaChanged(QString deviceKey, ConnectedSta sta, ConnectedType connectedType,
                                      quint32 deviceIndex);
    void onUvcParamChanged(QString deviceKey, FilterParamKey filterParamKey, FilterParam filterParam);
    void on_startMediaCapturerDone(bool success, quint32 index);

private slots:
    void cameraOpenRetryTimeout();
    void cameraUsedRetryTimeout();
    void onAvAreaClipStateChanged();

private:
    void itemLaterToZ(int index, int toZ);
    static AreaClipState stateOf(const AvDeviceInfo& info);
    static void copyStored(const AvDeviceInfo& from, AvDeviceInfo& to);

    Options options_;
    QList<PreviewItem*> previewItemList_;
    std::unique_ptr<ComboxList> layerList_;
    bool singleViewModel_ = true;
    bool landscapeMode_ = true;
    quint32 currentCameraIndex_ = 0xFFFFFFFFu;
    QMap<quint32, int> cameraOpenRetryTimes_;
    vn::ClockTimer cameraOpenRetryTimer_;
    QList<quint32> cameraOpenRetryList_;
    QMap<quint32, int> cameraUsedRetryTimes_;
    vn::ClockTimer cameraUsedRetryTimer_;
    QStringList cameraUsedRetryList_;
    QList<std::shared_ptr<AvDeviceInfo>> jsonAvDeviceInfoList_;
    Debouncer* jsonDebouncer_ = nullptr;
    QString jsonFilePath_;
};

Q_DECLARE_METATYPE(PreviewVM::AreaClipState)
