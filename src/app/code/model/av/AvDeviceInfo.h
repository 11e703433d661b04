#pragma once

#include "UIToAVConverter.h"

#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>

#include <cmath>

// The AV state of one camera as the user interface sees and edits it: capture
// parameters, image transforms, digital zoom with its virtual PTZ window, the area
// clip, occupancy and the preview item's geometry. A change of a capture parameter
// pushes the camera's AvInputParams to UIToAVConverter. Lives on its owner's thread
// (the UI thread); no locking.
class AvDeviceInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(uint cameraIndex READ cameraIndex WRITE set_cameraIndex NOTIFY cameraIndexChanged)
    Q_PROPERTY(
        uint alternateCamIndex READ alternateCamIndex WRITE set_alternateCamIndex NOTIFY alternateCamIndexChanged)
    Q_PROPERTY(QString deviceKey READ deviceKey WRITE set_deviceKey NOTIFY deviceKeyChanged)
    Q_PROPERTY(bool isNetDevice READ isNetDevice WRITE set_isNetDevice NOTIFY isNetDeviceChanged)
    Q_PROPERTY(bool isConnected READ isConnected WRITE set_isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(QSize resolution READ resolution WRITE set_resolution NOTIFY resolutionChanged)
    Q_PROPERTY(float fps READ fps WRITE set_fps NOTIFY fpsChanged)
    Q_PROPERTY(float bitrate READ bitrate WRITE set_bitrate NOTIFY bitrateChanged)
    Q_PROPERTY(int ristBufferMs READ ristBufferMs WRITE set_ristBufferMs NOTIFY ristBufferMsChanged)
    Q_PROPERTY(int rotation READ rotation WRITE set_rotation NOTIFY rotationChanged)
    Q_PROPERTY(bool vFlip READ vFlip WRITE set_vFlip NOTIFY vFlipChanged)
    Q_PROPERTY(bool hFlip READ hFlip WRITE set_hFlip NOTIFY hFlipChanged)
    Q_PROPERTY(float softZoom READ softZoom WRITE set_softZoom NOTIFY softZoomChanged)
    Q_PROPERTY(int lensSelect READ lensSelect WRITE set_lensSelect NOTIFY lensSelectChanged)
    Q_PROPERTY(bool areaClip READ areaClip WRITE set_areaClip NOTIFY areaClipChanged)
    Q_PROPERTY(
        bool areaClipSelecting READ areaClipSelecting WRITE set_areaClipSelecting NOTIFY areaClipSelectingChanged)
    Q_PROPERTY(QPointF areaClipLT READ areaClipLT WRITE set_areaClipLT NOTIFY areaClipLTChanged)
    Q_PROPERTY(QPointF areaClipLB READ areaClipLB WRITE set_areaClipLB NOTIFY areaClipLBChanged)
    Q_PROPERTY(QPointF areaClipRT READ areaClipRT WRITE set_areaClipRT NOTIFY areaClipRTChanged)
    Q_PROPERTY(QPointF areaClipRB READ areaClipRB WRITE set_areaClipRB NOTIFY areaClipRBChanged)
    Q_PROPERTY(bool userVisible READ userVisible WRITE set_userVisible NOTIFY userVisibleChanged)
    Q_PROPERTY(bool isUVCUsed READ isUVCUsed WRITE set_isUVCUsed NOTIFY isUVCUsedChanged)
    Q_PROPERTY(bool isRistUsed READ isRistUsed WRITE set_isRistUsed NOTIFY isRistUsedChanged)
    Q_PROPERTY(bool is3rdUsed READ is3rdUsed WRITE set_is3rdUsed NOTIFY is3rdUsedChanged)
    Q_PROPERTY(bool isStreamStartFailed READ isStreamStartFailed WRITE set_isStreamStartFailed NOTIFY
                   isStreamStartFailedChanged)
    Q_PROPERTY(bool isOutPut READ isOutPut WRITE set_isOutPut NOTIFY isOutPutChanged)
    Q_PROPERTY(bool isPrivacy READ isPrivacy WRITE set_isPrivacy NOTIFY isPrivacyChanged)
    Q_PROPERTY(double previewX READ previewX WRITE set_previewX NOTIFY previewXChanged)
    Q_PROPERTY(double previewY READ previewY WRITE set_previewY NOTIFY previewYChanged)
    Q_PROPERTY(int previewZ READ previewZ WRITE set_previewZ NOTIFY previewZChanged)
    Q_PROPERTY(double previewWidth READ previewWidth WRITE set_previewWidth NOTIFY previewWidthChanged)
    Q_PROPERTY(
        bool virtualPtzEnabled READ virtualPtzEnabled WRITE set_virtualPtzEnabled NOTIFY virtualPtzEnabledChanged)
    Q_PROPERTY(float ptzX READ ptzX WRITE set_ptzX NOTIFY ptzXChanged)
    Q_PROPERTY(float ptzY READ ptzY WRITE set_ptzY NOTIFY ptzYChanged)
    Q_PROPERTY(float ptzW READ ptzW WRITE set_ptzW NOTIFY ptzWChanged)
    Q_PROPERTY(float ptzH READ ptzH WRITE set_ptzH NOTIFY ptzHChanged)
    Q_PROPERTY(int cameraDirection READ cameraDirection WRITE set_cameraDirection NOTIFY cameraDirectionChanged)
    Q_PROPERTY(bool areaClipActive READ areaClipActive NOTIFY areaClipActiveChanged)
    Q_PROPERTY(bool previewInteractive READ previewInteractive NOTIFY previewInteractiveChanged)
    Q_PROPERTY(bool zoomEntryOperable READ zoomEntryOperable NOTIFY zoomEntryOperableChanged)

public:
    explicit AvDeviceInfo(QObject* parent = nullptr);
    // A detached value: the copied fields, no reactions.
    AvDeviceInfo(const AvDeviceInfo& other);
    // Takes the copied fields one by one through their setters (reactions run).
    AvDeviceInfo& operator=(const AvDeviceInfo& other);
    // True when a copied field differs.
    bool operator!=(const AvDeviceInfo& other) const;

#define VN_AV_PROPERTY(Type, name)     \
    Type name() const                  \
    {                                  \
        return name##_;                \
    }                                  \
    void set_##name(const Type& value) \
    {                                  \
        if (!differs(name##_, value))  \
            return;                    \
        name##_ = value;               \
        emit name##Changed(name##_);   \
    }
    VN_AV_PROPERTY(uint, cameraIndex)
    VN_AV_PROPERTY(uint, alternateCamIndex)
    VN_AV_PROPERTY(QString, deviceKey)
    VN_AV_PROPERTY(bool, isNetDevice)
    VN_AV_PROPERTY(bool, isConnected)
    VN_AV_PROPERTY(QSize, resolution)
    VN_AV_PROPERTY(float, fps)
    VN_AV_PROPERTY(float, bitrate)
    VN_AV_PROPERTY(int, ristBufferMs)
    VN_AV_PROPERTY(int, rotation)
    VN_AV_PROPERTY(bool, vFlip)
    VN_AV_PROPERTY(bool, hFlip)
    VN_AV_PROPERTY(float, softZoom)
    VN_AV_PROPERTY(int, lensSelect)
    VN_AV_PROPERTY(bool, areaClip)
    VN_AV_PROPERTY(bool, areaClipSelecting)
    VN_AV_PROPERTY(QPointF, areaClipLT)
    VN_AV_PROPERTY(QPointF, areaClipLB)
    VN_AV_PROPERTY(QPointF, areaClipRT)
    VN_AV_PROPERTY(QPointF, areaClipRB)
    VN_AV_PROPERTY(bool, userVisible)
    VN_AV_PROPERTY(bool, isUVCUsed)
    VN_AV_PROPERTY(bool, isRistUsed)
    VN_AV_PROPERTY(bool, is3rdUsed)
    VN_AV_PROPERTY(bool, isStreamStartFailed)
    VN_AV_PROPERTY(bool, isOutPut)
    VN_AV_PROPERTY(bool, isPrivacy)
    VN_AV_PROPERTY(double, previewX)
    VN_AV_PROPERTY(double, previewY)
    VN_AV_PROPERTY(int, previewZ)
    VN_AV_PROPERTY(double, previewWidth)
    VN_AV_PROPERTY(bool, virtualPtzEnabled)
    VN_AV_PROPERTY(float, ptzX)
    VN_AV_PROPERTY(float, ptzY)
    VN_AV_PROPERTY(float, ptzW)
    VN_AV_PROPERTY(float, ptzH)
    VN_AV_PROPERTY(int, cameraDirection)
#undef VN_AV_PROPERTY

    bool areaClipActive() const;
    bool previewInteractive() const;
    bool zoomEntryOperable() const;

    QString print() const;
    AvInputParams buildInputParams() const;

signals:
    void cameraIndexChanged(uint value);
    void alternateCamIndexChanged(uint value);
    void deviceKeyChanged(const QString& value);
    void isNetDeviceChanged(bool value);
    void isConnectedChanged(bool value);
    void resolutionChanged(const QSize& value);
    void fpsChanged(float value);
    void bitrateChanged(float value);
    void ristBufferMsChanged(int value);
    void rotationChanged(int value);
    void vFlipChanged(bool value);
    void hFlipChanged(bool value);
    void softZoomChanged(float value);
    void lensSelectChanged(int value);
    void areaClipChanged(bool value);
    void areaClipSelectingChanged(bool value);
    void areaClipLTChanged(const QPointF& value);
    void areaClipLBChanged(const QPointF& value);
    void areaClipRTChanged(const QPointF& value);
    void areaClipRBChanged(const QPointF& value);
    void userVisibleChanged(bool value);
    void isUVCUsedChanged(bool value);
    void isRistUsedChanged(bool value);
    void is3rdUsedChanged(bool value);
    void isStreamStartFailedChanged(bool value);
    void isOutPutChanged(bool value);
    void isPrivacyChanged(bool value);
    void previewXChanged(double value);
    void previewYChanged(double value);
    void previewZChanged(int value);
    void previewWidthChanged(double value);
    void virtualPtzEnabledChanged(bool value);
    void ptzXChanged(float value);
    void ptzYChanged(float value);
    void ptzWChanged(float value);
    void ptzHChanged(float value);
    void cameraDirectionChanged(int value);
    void update();
    void areaClipActiveChanged();
    void previewInteractiveChanged();
    void zoomEntryOperableChanged();

public slots:
    void on_resolutionChanged();
    void on_fpsChanged();
    void on_bitrateChanged();
    void on_ristBufferMsChanged();
    void on_zoomChanged();
    void on_rotationChanged();
    void on_isOutPutChanged();
    void on_hFlipChanged();
    void on_vFlipChanged();
    void on_areaClipChanged();
    void on_ptzChanged();
    void on_cameraDirectionChanged();

private:
    void wireReactions();
    void copyFields(const AvDeviceInfo& other);
    void pushInputParams();
    bool occupied() const;

    static bool differs(float a, float b)
    {
        return std::isnan(a) || std::isnan(b) || a != b;
    }
    static bool differs(double a, double b)
    {
        return std::isnan(a) || std::isnan(b) || a != b;
    }
    static bool differs(const QPointF& a, const QPointF& b)
    {
        return a != b;
    }  // fuzzy
    template <typename T> static bool differs(const T& a, const T& b)
    {
        return a != b;
    }

    uint cameraIndex_{0};
    uint alternateCamIndex_{0};
    QString deviceKey_;
    bool isNetDevice_{false};
    bool isConnected_{false};
    QSize resolution_{QSize(-1, -1)};
    float fps_{30.0f};
    float bitrate_{0.0f};
    int ristBufferMs_{1000};
    int rotation_{0};
    bool vFlip_{false};
    bool hFlip_{false};
    float softZoom_{1.0f};
    int lensSelect_{-1};
    bool areaClip_{false};
    bool areaClipSelecting_{false};
    QPointF areaClipLT_;
    QPointF areaClipLB_;
    QPointF areaClipRT_;
    QPointF areaClipRB_;
    bool userVisible_{true};
    bool isUVCUsed_{false};
    bool isRistUsed_{false};
    bool is3rdUsed_{false};
    bool isStreamStartFailed_{false};
    bool isOutPut_{false};
    bool isPrivacy_{false};
    double previewX_{0.0};
    double previewY_{0.0};
    int previewZ_{0};
    double previewWidth_{0.0};
    bool virtualPtzEnabled_{false};
    float ptzX_{0.0f};
    float ptzY_{0.0f};
    float ptzW_{1.0f};
    float ptzH_{1.0f};
    int cameraDirection_{0};
};
