// A camera's report of the image parameters that changed on it (from its own buttons
// or its remote): which parameters are read again, the filter that becomes "custom"
// and the full re-reads.
#include "VnDeviceViewController.h"
#include "VnDeviceViewHidReplies.h"

#include <QDebug>

#include <algorithm>
#include <array>

namespace {

// Flag bytes start at byte 8; a word holds at most 64 of them.
constexpr qsizetype kFlagsOffset = 8;
constexpr qsizetype kMaxFlags = 64;
constexpr int kCustomFilterIndex = 6;
constexpr int kRefreshDelayMs = 1000;

constexpr quint64 kBright = 0x800000;
constexpr quint64 kSaturation = 0x100000;
constexpr quint64 kSharpen = 0x080000;
constexpr quint64 kZoom = 0x001000;
constexpr quint64 kFocus = 0x000C00;
constexpr quint64 kRoll = 0x000008;
constexpr quint64 kChangeFilter = 0xFB0000;
constexpr quint64 kResetDevice = 0xFFFFFC;

struct ParamFlag {
    quint64 mask;
    FilterParamKey key;
    const char* line;
    bool filter;  // the picture no longer matches its preset
};

constexpr std::array<ParamFlag, 5> kParamFlags{{
    {kBright, FilterParamKey::Brightness, "remote status:BrightState", true},
    {kSaturation, FilterParamKey::Saturation, "remote status:saturationState", true},
    {kSharpen, FilterParamKey::Sharpness, "remote status:SharpenState", true},
    {kZoom, FilterParamKey::Zoom, "remote status:ZoomState", false},
    {kFocus, FilterParamKey::Focus, "remote status:FocusModeState", false},
}};

// One bit a flag byte, the first byte the most significant; any non-zero byte is a set
// flag. None when there are no flags or more than fit.
std::optional<quint64> statusWord(const QByteArray& data, size_t length)
{
    const qsizetype end = qsizetype(std::min(length, size_t(data.size())));
    const qsizetype count = end - kFlagsOffset;
    if (count <= 0 || count > kMaxFlags)
        return std::nullopt;
    quint64 word = 0;
    for (qsizetype i = kFlagsOffset; i < end; ++i)
        word = (word << 1) | (data.at(i) != 0 ? 1u : 0u);
    return word;
}

}  // namespace

void VnDeviceViewHidReplies::onUVCArgsRefresh(const QByteArray& data, size_t length)
{
    const quint32 controlled = view_.controlledDeviceIndex;
    const std::optional<quint64> word = statusWord(data, length);
    const quint64 w = word.value_or(0);
    switch (w) {
    case kRoll:
        qDebug() << "remote status:RollState";
        view_.front.refreshUVCFlip();
        return;
    case kChangeFilter:
        qDebug() << "remote status:ChangeFilterState";
        if (!uvcRefreshTimer_) {
            uvcRefreshTimer_ = new vn::ClockTimer(view_.clock, &view_.front);
            uvcRefreshTimer_->setSingleShot(true);
            QObject::connect(uvcRefreshTimer_, &vn::ClockTimer::timeout, &view_.front,
                             &VnDeviceViewController::readyRefreshUI);
        }
        uvcRefreshTimer_->start(kRefreshDelayMs);
        return;
    case kResetDevice:
        qDebug() << "remote status:ResetDeviceStatue";
        view_.front.loadSyncUvcParamsByDevice(controlled, false);
        return;
    default: break;
    }
    // Parameter flags, one or several at once (either focus flag stands for focus).
    quint64 known = 0;
    for (const ParamFlag& f : kParamFlags)
        known |= f.mask;
    if (w == 0 || (w & ~known) != 0) {
        qDebug() << "remote status:unkonw";
        return;
    }
    bool filter = false;
    for (const ParamFlag& f : kParamFlags)
        if (w & f.mask) {
            qDebug() << f.line;
            view_.front.getUvc(f.key, controlled);
            filter = filter || f.filter;
        }
    if (filter)
        announceRemoteFilter();
}

void VnDeviceViewHidReplies::announceRemoteFilter()
{
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record || record->activeFilterIndex != kCustomFilterIndex)
        view_.tell(&VnDeviceViewController::sigActiveFilterChanged, kCustomFilterIndex);
}

void VnDeviceViewHidReplies::readyRefreshUI()
{
    if (uvcRefreshTimer_) {
        uvcRefreshTimer_->stop();
        uvcRefreshTimer_->deleteLater();
        uvcRefreshTimer_.clear();
    }
    view_.front.loadSyncUvcParamsByDevice(view_.controlledDeviceIndex, true);
}
