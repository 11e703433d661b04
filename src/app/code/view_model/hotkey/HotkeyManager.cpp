#include "HotkeyManager.h"

#include "DeviceHotkey.h"
#include "FileStoreManager.h"
#include "HotkeyServices.h"
#include "VnGlobalSignalSlot.h"

#include <QDir>
#include <QFileInfo>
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

// The store of organisation "vantrel", application "vantrel_app_studio", where QSettings'
// native format keeps it.
QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vantrel/vantrel_app_studio.conf");
}

constexpr qint64 kMaxStoreBytes = 1 << 16;

const QByteArray kGeneralGroup = "General";

// The store's keys without a group ([General] or before any group) into `keys`, every other
// group's lines as they are into `groups`.
void parseStore(const QByteArray& bytes, QMap<QString, QString>& keys, QByteArray& groups)
{
    bool general = true;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']'))
            general = trimmed.mid(1, trimmed.size() - 2).trimmed() == kGeneralGroup;
        if (!general) {
            groups += line + '\n';
            continue;
        }
        const qsizetype eq = trimmed.indexOf('=');
        if (eq > 0 && !trimmed.startsWith(';') && !trimmed.startsWith('#'))
            keys.insert(QString::fromUtf8(trimmed.left(eq).trimmed()),
                        QString::fromUtf8(trimmed.mid(eq + 1).trimmed()));
    }
    while (groups.endsWith("\n\n"))
        groups.chop(1);
}

// As QSettings writes it: [General] with its keys sorted, then the other groups.
QByteArray storeBytes(const QMap<QString, QString>& keys, const QByteArray& groups)
{
    QByteArray out = "[" + kGeneralGroup + "]\n";
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        out += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    if (!groups.trimmed().isEmpty())
        out += '\n' + groups;
    return out;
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
    : QObject(parent), storePath_(storePath()),
      services_(options.services ? std::move(options.services) : makeProgramHotkeyServices())
{
    // Read without blocking and within its bound; a damaged store is set aside.
    QByteArray bytes;
    if (FileStoreManager::readSettingsFile(storePath_, bytes, kMaxStoreBytes) == FileStoreManager::SettingsRead::Ok)
        parseStore(bytes, stored_, storedGroups_);
    hotkeyOpen_ = storedBool(kOpenKey);
    globalUsed_ = hotkeyOpen_ ? storedBool(kGlobalKey) : false;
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

bool HotkeyManager::storedBool(const QString& key) const
{
    const auto it = stored_.constFind(key);
    if (it == stored_.cend())
        return false;
    const QString value = it->toLower();
    return !(value.isEmpty() || value == QLatin1String("0") || value == QLatin1String("false"));
}

void HotkeyManager::storeBool(const QString& key, bool value)
{
    stored_.insert(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void HotkeyManager::saveStore()
{
    QDir().mkpath(QFileInfo(storePath_).absolutePath());
    FileStoreManager::writeFileAtomically(storePath_, storeBytes(stored_, storedGroups_));
}

void HotkeyManager::setHotketOpen(bool enabled)
{
    if (enabled == hotkeyOpen_)
        return;
    hotkeyOpen_ = enabled;
    if (!enabled) {
        globalUsed_ = false;
        storeBool(kGlobalKey, false);
        emit sigGlobalUsed(false);
    }
    storeBool(kOpenKey, enabled);
    saveStore();
    refreshRegistration();
    emit sigHotketOpen(enabled);
}

void HotkeyManager::setGlobalUsed(bool enabled)
{
    const bool value = enabled && hotkeyOpen_;
    if (value == globalUsed_)
        return;
    globalUsed_ = value;
    storeBool(kGlobalKey, value);
    saveStore();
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
