#include "HotkeyManager.h"

#include "DeviceHotkey.h"
#include "FileStoreManager.h"
#include "HotkeyServices.h"
#include "VnGlobalSignalSlot.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

const QString kOpenKey = QStringLiteral("isHotkeyOpenV2");
const QString kGlobalKey = QStringLiteral("isGlobalUsedV2");
const QString kPlus = QStringLiteral("\uFF0B");
const QString kMinus = QStringLiteral("\uFF0D");
// The modifier as Linux keyboards name it (the rows bind Alt).
const QString kAlt = QStringLiteral("Alt") + kPlus;

// Keysyms of the keypad keys the table maps.
constexpr quint32 kKeysymKpAdd = 0xFFAB;
constexpr quint32 kKeysymKpSubtract = 0xFFAD;
constexpr quint32 kKeysymKp0 = 0xFFB0;

// The store QSettings reads on construction, checked first: a pipe or a folder in its place is
// set aside.
QString checkedStoreOrganization()
{
    const QString organization = QStringLiteral("vantrel");
    FileStoreManager::checkSettingsFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                            QStringLiteral("/%1/vantrel_app_studio.conf").arg(organization),
                                        1 << 16);
    return organization;
}

HotkeyManager::Options& pendingOptions()
{
    static HotkeyManager::Options o;
    return o;
}

HotkeyManager* makeHotkeyManager()
{
    return new HotkeyManager(pendingOptions());
}

constinit vn::Installed<HotkeyManager> g_installed{"HotkeyManager", &makeHotkeyManager};

}  // namespace

std::shared_ptr<HotkeyServices> makeProgramHotkeyServices();

void HotkeyManager::configure(Options options)
{
    pendingOptions() = std::move(options);
}

HotkeyManager* HotkeyManager::Instance()
{
    return g_installed.get();
}

vn::Installed<HotkeyManager>& HotkeyManager::installed()
{
    return g_installed;
}

HotkeyManager::HotkeyManager(Options options, QObject* parent)
    : QObject(parent), settings_(checkedStoreOrganization(), QStringLiteral("vantrel_app_studio")),
      services_(options.services ? std::move(options.services) : makeProgramHotkeyServices())
{
    hotkeyOpen_ = settings_.value(kOpenKey, false).toBool();
    globalUsed_ = hotkeyOpen_ ? settings_.value(kGlobalKey, false).toBool() : false;
    createHotkeys();
    connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::sigToogleHotKeyOpen, this,
            &HotkeyManager::setHotketOpen);
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow*) {
            if (hotkeyOpen_ && !globalUsed_)
                QTimer::singleShot(0, this, &HotkeyManager::refreshRegistration);
        });
    }
    refreshRegistration();
}

HotkeyManager::~HotkeyManager() = default;

void HotkeyManager::setHotketOpen(bool enabled)
{
    if (enabled == hotkeyOpen_)
        return;
    hotkeyOpen_ = enabled;
    if (!enabled) {
        globalUsed_ = false;
        settings_.setValue(kGlobalKey, false);
        emit sigGlobalUsed(false);
    }
    settings_.setValue(kOpenKey, enabled);
    settings_.sync();
    refreshRegistration();
    emit sigHotketOpen(enabled);
}

void HotkeyManager::setGlobalUsed(bool enabled)
{
    const bool value = enabled && hotkeyOpen_;
    if (value == globalUsed_)
        return;
    globalUsed_ = value;
    settings_.setValue(kGlobalKey, value);
    settings_.sync();
    refreshRegistration();
    emit sigGlobalUsed(value);
}

void HotkeyManager::release()
{
    for (HotkeyBase* h : std::as_const(hotkeys_)) {
        h->unRegisterHotkey();
        h->unRegisterShortcut();
    }
}

void HotkeyManager::refreshRegistration()
{
    release();
    if (!hotkeyOpen_)
        return;
    QWindow* target = nullptr;
    if (qGuiApp) {
        target = QGuiApplication::focusWindow();
        if (!target) {
            for (QWindow* w : QGuiApplication::topLevelWindows()) {
                if (w->isVisible()) {
                    target = w;
                    break;
                }
            }
        }
    }
    QList<vn::os::NativeShortcut> taken;
    for (HotkeyBase* h : std::as_const(hotkeys_)) {
        if (globalUsed_) {
            const vn::os::GlobalHotkey probe(DeviceHotkey::replaceCtrlWithMeta(h->keySequence()));
            const vn::os::NativeShortcut native = probe.currentNativeShortcut();
            if (taken.contains(native))
                continue;
            taken.append(native);
            h->registerHotkey();
        } else if (target) {
            h->registerShortcut(target);
        }
    }
}

void HotkeyManager::addRow(const char* labelKey, const QString& shortcut, int range)
{
    rows_.append(QVariantMap{{QStringLiteral("labelKey"), QString::fromLatin1(labelKey)},
                             {QStringLiteral("shortcut"), shortcut},
                             {QStringLiteral("range"), range}});
}

void HotkeyManager::addHotkey(const QString& uid, const char* labelKey, const QString& sequence,
                              std::function<void()> action)
{
    hotkeys_.append(new DeviceHotkey(uid, labelKey, QKeySequence::fromString(sequence, QKeySequence::PortableText),
                                     QString(), false, false, std::move(action), this));
}

void HotkeyManager::addPtz(const char* labelKey, const QString& uid, const QString& arrow,
                           CloudPlatformDirect direction)
{
    addRow(labelKey, kAlt + arrow, 0);
    addHotkey(uid, labelKey, QStringLiteral("Alt+") + uid, [this, direction] { movePtz(direction); });
}

void HotkeyManager::createHotkeys()
{
    // Keypad keys: their own key codes, with the keypad flag on the modifiers.
    const quint32 alt = vn::os::GlobalHotkey(QKeySequence(QStringLiteral("Alt+="))).currentNativeShortcut().modifier |
                        vn::os::kNativeKeypad;
    const quint32 ctrlAlt =
        vn::os::GlobalHotkey(QKeySequence(QStringLiteral("Ctrl+Alt+="))).currentNativeShortcut().modifier |
        vn::os::kNativeKeypad;
    std::shared_ptr<vn::os::HotkeyBackend> backend = vn::os::hotkeyBackend();
    auto map = [&](const QString& sequence, quint32 keysym, quint32 modifier) {
        const quint32 code = backend ? backend->keycodeForKeysym(keysym) : 0;
        if (code)
            vn::os::GlobalHotkey::addGlobalMapping(QKeySequence(sequence), vn::os::NativeShortcut(code, modifier));
    };
    map(QStringLiteral("Alt+Num++"), kKeysymKpAdd, alt);
    map(QStringLiteral("Alt+Num+-"), kKeysymKpSubtract, alt);
    for (int n = 1; n <= 9; ++n) {
        map(QStringLiteral("Alt+Num+%1").arg(n), kKeysymKp0 + static_cast<quint32>(n), alt);
        map(QStringLiteral("Ctrl+Alt+Num+%1").arg(n), kKeysymKp0 + static_cast<quint32>(n), ctrlAlt);
    }

    addRow("KeySwitchDevice", QStringLiteral("Ctrl") + kPlus + kAlt + QStringLiteral("N"), 9);
    for (int n = 1; n <= 9; ++n) {
        auto action = [this, n] { switchDevice(n); };
        addHotkey(QStringLiteral("switchDevice_%1").arg(n), "KeySwitchDevice", QStringLiteral("Ctrl+Alt+%1").arg(n),
                  action);
        addHotkey(QStringLiteral("switchDeviceKeypad_%1").arg(n), "KeySwitchDevice",
                  QStringLiteral("Ctrl+Alt+Num+%1").arg(n), action);
    }
    addRow("KeyLarge", kAlt + kPlus, 0);
    for (const char* text : {"Alt+=", "Alt++", "Alt+Shift+=", "Alt+Shift++", "Alt+Num++"}) {
        addHotkey(QStringLiteral("zoomIn_%1").arg(QLatin1String(text)), "KeyLarge", QLatin1String(text),
                  [this] { zoom(true); });
    }
    addRow("KeyReduce", kAlt + kMinus, 0);
    addHotkey(QStringLiteral("zoomOut"), "KeyReduce", QStringLiteral("Alt+-"), [this] { zoom(false); });
    addHotkey(QStringLiteral("zoomOutKeypad"), "KeyReduce", QStringLiteral("Alt+Num+-"), [this] { zoom(false); });
    addRow("KeyAiFollow", kAlt + QStringLiteral("T"), 0);
    addHotkey(QStringLiteral("tracking"), "KeyAiFollow", QStringLiteral("Alt+T"), [this] { toggleTracking(); });
    addPtz("KeyUp", QStringLiteral("Up"), QStringLiteral("\u2191"), CloudPlatformDirect(0));
    addPtz("KeyDown", QStringLiteral("Down"), QStringLiteral("\u2193"), CloudPlatformDirect(1));
    addPtz("KeyLeft", QStringLiteral("Left"), QStringLiteral("\u2190"), CloudPlatformDirect(2));
    addPtz("KeyRight", QStringLiteral("Right"), QStringLiteral("\u2192"), CloudPlatformDirect(3));
    addPtz("KeyCenter", QStringLiteral("Z"), QStringLiteral("Z"), CloudPlatformDirect(4));
    addRow("KeyPresetPos", kAlt + QStringLiteral("N"), 8);
    for (int n = 1; n <= 8; ++n) {
        auto action = [this, n] { applyPreset(n); };
        addHotkey(QStringLiteral("preset_%1").arg(n), "KeyPresetPos", QStringLiteral("Alt+%1").arg(n), action);
        addHotkey(QStringLiteral("presetKeypad_%1").arg(n), "KeyPresetPos", QStringLiteral("Alt+Num+%1").arg(n),
                  action);
    }
}
