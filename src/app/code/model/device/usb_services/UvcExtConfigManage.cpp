/*
 * Reads and writes a Sonix camera's vendor settings through a control object that is looked up
 * again on every call by device index. The public getters and setters are thin: text reads, lock
 * writes and lock reads each run through one shared private helper, which is given a pointer to
 * the control's method. Failure is a false return that leaves the caller's output variables as
 * they were, and a change signal follows only a write whose status was 0. No device state is kept
 * between calls.
 */
#include "UvcExtConfigManage.h"

#include "UsbDeviceManager.h"

#include <QDebug>

namespace {

const char* boolText(bool b)
{
    return b ? "true" : "false";
}

UvcExtConfigManage* makeSettings()
{
    return new UvcExtConfigManage(UsbDeviceManager::instance());
}

// Constant-initialised, so the holder is ready before any dynamic initialiser runs. Only the
// address of the maker is stored here; the USB manager is not touched until the maker is called.
constinit vn::Installed<UvcExtConfigManage> g_installed{"UvcExtConfigManage", &makeSettings};

}  // namespace

UvcExtConfigManage* UvcExtConfigManage::instance()
{
    return g_installed.get();
}

vn::Installed<UvcExtConfigManage>& UvcExtConfigManage::installed()
{
    return g_installed;
}

UvcExtConfigManage::UvcExtConfigManage(UsbDeviceManager* manager, QObject* parent) : QObject(parent), manager_(manager)
{}

// Turns the index into a USB device first and then asks the manager for that device's control. A
// null manager, a lookup status other than 0 and a device without a control all end in an empty
// pointer, so callers need just one null test.
std::shared_ptr<SonixCameraCtrl> UvcExtConfigManage::getSonixCtrl(quint32 deviceIndex)
{
    VnUsbDevice usb;
    if (!manager_ || manager_->getDeviceByIndex(deviceIndex, usb) != 0) {
        qWarning() << "UvcExtConfigManage::getSonixCtrl failed to get device by index:" << deviceIndex;
        return {};
    }
    auto ctrl = manager_->getSonixCameraCtrl(usb);
    if (!ctrl)
        qWarning() << "UvcExtConfigManage::getSonixCtrl failed to get SonixCameraCtrl for device:" << deviceIndex;
    return ctrl;
}

// Runs the whole lookup and drops the control again, so a negative answer also leaves a warning in
// the log.
bool UvcExtConfigManage::isSonixCtrlAvailable(quint32 deviceIndex)
{
    return getSonixCtrl(deviceIndex) != nullptr;
}

// The getter argument picks which string is read, while name and label only shape the log lines. A
// new text setting therefore needs no more than a one-line wrapper with its own method pointer.
bool UvcExtConfigManage::getText(quint32 deviceIndex, QString& out, const char* name,
                                 int (SonixCameraCtrl::*getter)(std::string&), const char* label)
{
    auto ctrl = getSonixCtrl(deviceIndex);
    if (!ctrl)
        return false;
    std::string text;
    if (((*ctrl).*getter)(text) != 0) {
        qWarning().noquote() << QStringLiteral("UvcExtConfigManage::%1 failed for device:").arg(name) << deviceIndex;
        return false;
    }
    // Pointer and length are passed together, so the conversion does not stop at a zero byte
    // inside the text. The length counts UTF-8 bytes, not characters.
    out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    qInfo().noquote() << QStringLiteral("UvcExtConfigManage::%1 deviceIndex:").arg(name) << deviceIndex
                      << QStringLiteral(", %1:").arg(label) << out;
    return true;
}

bool UvcExtConfigManage::getDeviceVersion(quint32 deviceIndex, QString& version)
{
    return getText(deviceIndex, version, "getDeviceVersion", &SonixCameraCtrl::getDeviceVer, "version");
}

bool UvcExtConfigManage::getDeviceSn(quint32 deviceIndex, QString& sn)
{
    return getText(deviceIndex, sn, "getDeviceSn", &SonixCameraCtrl::getDeviceSn, "sn");
}

bool UvcExtConfigManage::getPcbaCode(quint32 deviceIndex, QString& pcba)
{
    return getText(deviceIndex, pcba, "getPcbaCode", &SonixCameraCtrl::getPcbaCode, "pcba");
}

bool UvcExtConfigManage::setPowerLineFrequency(quint32 deviceIndex, bool is60Hz)
{
    auto ctrl = getSonixCtrl(deviceIndex);
    if (!ctrl)
        return false;
    // The control call takes no frequency, so the wanted one must already be in force on the
    // camera when this runs.
    if (ctrl->triggerDefaultPlfSave() != 0) {
        qWarning() << "UvcExtConfigManage::setPowerLineFrequency failed for device:" << deviceIndex;
        return false;
    }
    qInfo() << "UvcExtConfigManage::setPowerLineFrequency deviceIndex:" << deviceIndex
            << ", is60Hz:" << boolText(is60Hz);
    emit powerLineFrequencyChanged(deviceIndex, is60Hz);
    return true;
}

bool UvcExtConfigManage::getPowerLineFrequency(quint32 deviceIndex, bool& is60Hz)
{
    auto ctrl = getSonixCtrl(deviceIndex);
    if (!ctrl)
        return false;
    uint8_t value = 0;
    if (ctrl->getDefaultPlf(value) != 0) {
        qWarning() << "UvcExtConfigManage::getPowerLineFrequency failed for device:" << deviceIndex;
        return false;
    }
    // Only the value 2 counts as 60 Hz. Both 0 and 1 give false, so false alone does not tell
    // which other value was read.
    is60Hz = value == 2;
    qInfo() << "UvcExtConfigManage::getPowerLineFrequency deviceIndex:" << deviceIndex
            << ", is60Hz:" << boolText(is60Hz);
    return true;
}

// Shared path of the three lock setters: fetch the control, write through the setter pointer, then
// emit the signal passed as changed. Setter, signal and name must belong to the same lock, because
// nothing here checks that they match.
bool UvcExtConfigManage::setLock(quint32 deviceIndex, bool lock, const char* name, LockSetter setter,
                                 void (UvcExtConfigManage::*changed)(quint32, bool))
{
    auto ctrl = getSonixCtrl(deviceIndex);
    if (!ctrl) {
        qWarning().noquote() << QStringLiteral("UvcExtConfigManage::set%1 getSonixCtrl failed for device:").arg(name)
                             << deviceIndex;
        return false;
    }
    const int status = ((*ctrl).*setter)(lock);
    // Any status other than 0 is a failure and emits nothing. The value -2 is only told apart for
    // the log text; the caller sees the same false.
    if (status != 0) {
        qWarning().noquote() << QStringLiteral("UvcExtConfigManage::set%1 failed for device:").arg(name) << deviceIndex
                             << ", lock:" << lock << ", ret:" << status
                             << (status == -2 ? " (verification failed)" : " (write error)");
        return false;
    }
    qInfo().noquote() << QStringLiteral("UvcExtConfigManage::set%1 SUCCESS deviceIndex:").arg(name) << deviceIndex
                      << ", lock:" << lock;
    // A Qt signal is an ordinary member function and emit expands to nothing, so this is a plain
    // call through the pointer. Directly connected slots run before setLock returns.
    emit(this->*changed)(deviceIndex, lock);
    return true;
}

bool UvcExtConfigManage::getLock(quint32 deviceIndex, bool& lock, const char* name, LockGetter getter)
{
    auto ctrl = getSonixCtrl(deviceIndex);
    if (!ctrl)
        return false;
    // The getter fills a local, so the caller's lock changes only once the read is known to have
    // worked.
    bool value = false;
    if (((*ctrl).*getter)(value) != 0) {
        qWarning().noquote() << QStringLiteral("UvcExtConfigManage::get%1 failed for device:").arg(name) << deviceIndex;
        return false;
    }
    lock = value;
    qInfo().noquote() << QStringLiteral("UvcExtConfigManage::get%1 deviceIndex:").arg(name) << deviceIndex
                      << ", lock:" << lock;
    return true;
}

bool UvcExtConfigManage::setExposureLock(quint32 deviceIndex, bool lock)
{
    return setLock(deviceIndex, lock, "ExposureLock", &SonixCameraCtrl::setExposureLock,
                   &UvcExtConfigManage::exposureLockChanged);
}

bool UvcExtConfigManage::getExposureLock(quint32 deviceIndex, bool& lock)
{
    return getLock(deviceIndex, lock, "ExposureLock", &SonixCameraCtrl::getExposureLock);
}

bool UvcExtConfigManage::setWhiteBalanceLock(quint32 deviceIndex, bool lock)
{
    return setLock(deviceIndex, lock, "WhiteBalanceLock", &SonixCameraCtrl::setWhiteBalanceLock,
                   &UvcExtConfigManage::whiteBalanceLockChanged);
}

bool UvcExtConfigManage::getWhiteBalanceLock(quint32 deviceIndex, bool& lock)
{
    return getLock(deviceIndex, lock, "WhiteBalanceLock", &SonixCameraCtrl::getWhiteBalanceLock);
}

bool UvcExtConfigManage::setFocusLock(quint32 deviceIndex, bool lock)
{
    return setLock(deviceIndex, lock, "FocusLock", &SonixCameraCtrl::setFocusLock,
                   &UvcExtConfigManage::focusLockChanged);
}

bool UvcExtConfigManage::getFocusLock(quint32 deviceIndex, bool& lock)
{
    return getLock(deviceIndex, lock, "FocusLock", &SonixCameraCtrl::getFocusLock);
}

bool UvcExtConfigManage::getAllLockStatus(quint32 deviceIndex, bool& exposureLock, bool& whiteBalanceLock,
                                          bool& focusLock)
{
    auto ctrl = getSonixCtrl(deviceIndex);
    if (!ctrl) {
        qWarning() << "UvcExtConfigManage::getAllLockStatus getSonixCtrl failed for device:" << deviceIndex;
        return false;
    }
    // All three locks come from one read of one byte, so they describe the same moment, which
    // three separate getter calls could not promise.
    uint8_t value = 0;
    if (ctrl->getWholeLock(value) != 0) {
        qWarning() << "UvcExtConfigManage::getAllLockStatus readRegister failed for device:" << deviceIndex;
        return false;
    }
    exposureLock = value & 0x01;
    // The bit order differs from the parameter order: bit 0 is exposure, bit 1 focus, bit 2 white
    // balance. A value of 0x05 gives exposure and white balance locked and focus unlocked.
    focusLock = value & 0x02;
    whiteBalanceLock = value & 0x04;
    qInfo().noquote() << "UvcExtConfigManage::getAllLockStatus deviceIndex:" << deviceIndex
                      << QStringLiteral(", wholeLockVal=0x%1").arg(value, 0, 16)
                      << ", exposureLock:" << boolText(exposureLock)
                      << ", whiteBalanceLock:" << boolText(whiteBalanceLock) << ", focusLock:" << boolText(focusLock);
    return true;
}
