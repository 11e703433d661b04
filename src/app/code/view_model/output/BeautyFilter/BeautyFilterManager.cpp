/*
 * Keeps the beauty settings, their JSON file and the OBS filter in step. The constructor loads the
 * file first and only then listens to valueChanged(), after which each change schedules a delayed
 * save and pushes a full set of parameters. Pushes before OBS is ready are dropped;
 * onObsInitialized() adds the filter and sends the current settings, which makes up for them.
 * Loading and saving walk the properties of BeautyFilter, so a new bool, double or int setting
 * needs code here only in obsParams().
 */
#include "BeautyFilterManager.h"

#include "BeautyFilter.h"
#include "Debouncer.h"
#include "FileStoreManager.h"
#include "VmSettingsFile.h"
#include "VnOBSApp.h"
#include "VnOBSManager.h"

#include <QDebug>
#include <QJsonDocument>
#include <QMetaProperty>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

namespace {

BeautyFilterManager::ObsSink hostSink()
{
    return {[] { return VnOBSManager::instance()->isReady(); }, [] { VnOBSManager::instance()->addBeautyFilter(); },
            [](const BeautyParams& p) { VnOBSManager::instance()->setBeautyParams(p); }};
}

BeautyFilterManager* makeManager()
{
    return BeautyFilterManager::create().release();
}

// constinit makes the compiler refuse a run-time initialiser, so this object does not depend on
// the order of static set-up.
constinit vn::Installed<BeautyFilterManager> g_installed{"BeautyFilterManager", &makeManager};

}  // namespace

BeautyFilterManager* BeautyFilterManager::Instance()
{
    BeautyFilterManager* manager = g_installed.get();
    assert(manager);
    return manager;
}

vn::Installed<BeautyFilterManager>& BeautyFilterManager::installed()
{
    return g_installed;
}

std::unique_ptr<BeautyFilterManager> BeautyFilterManager::create()
{
    return std::make_unique<BeautyFilterManager>(FileStoreManager::getConfigPath(), hostSink());
}

BeautyFilterManager::BeautyFilterManager(const QString& configDir, ObsSink obs, vn::Clock clock, QObject* parent)
    : QObject(parent), obs_(std::move(obs))
{
    beautyFilter_ = new BeautyFilter(this);
    jsonFilePath_ = configDir + "/" + "BeautyFilter.json";
    qInfo() << QStringLiteral("jsonFilePath:%1").arg(jsonFilePath_);
    writeDebouncer_ = new Debouncer(
        500, [this] { writeJson(); }, this, clock);
    // Loading comes before the connect below, so the values read do not each start a save and a
    // push.
    readJson();
    connect(beautyFilter_, &BeautyFilter::valueChanged, this, [this] {
        writeJsonDebouncer();
        syncToOBS();
    });
    // One emit covers the whole load: it pushes the settings if OBS is ready and schedules a save,
    // which also writes the file when it was missing.
    emit beautyFilter_->valueChanged();
}

BeautyFilterManager::~BeautyFilterManager()
{
    // A pending save runs now, while the settings still exist.
    delete writeDebouncer_;
}

void BeautyFilterManager::initOBSConnections()
{
    VnOBSApp* host = getVnOBSApp();
    if (!host) {
        qWarning() << "[BeautyFilterManager] initOBSConnections: no OBS host";
        return;
    }
    // Repeated calls add no second connection; that check works for member functions, not lambdas.
    // An obsInitialized emitted before this line is not seen.
    connect(host, &VnOBSApp::obsInitialized, this, &BeautyFilterManager::onObsInitialized, Qt::UniqueConnection);
}

void BeautyFilterManager::onObsInitialized()
{
    obs_.addFilter();
    syncToOBS();
}

BeautyParams BeautyFilterManager::obsParams() const
{
    const BeautyFilter& f = *beautyFilter_;
    // The panel shows a stored tint or style outside its range limited to it.
    const int tint = std::clamp(f.beautyWhitenSelect(), 0, 3);
    const int style = std::clamp(f.delicateFeaturesFaceFaceslimmingSelect(), 0, 2);
    const bool beautyOn = f.beautyEnabled();
    const bool faceOn = f.delicateFeaturesEnabled();
    const double tints[4] = {f.beautyWhitenNatural(), f.beautyWhitenFair(), f.beautyWhitenRosy(),
                             f.beautyWhitenRuddy()};
    const double styles[3] = {f.delicateFeaturesFaceFaceslimmingFaceslimming(),
                              f.delicateFeaturesFaceFaceslimmingGoddess(), f.delicateFeaturesFaceFaceslimmingMalegod()};
    // A strength is on when it is above zero and its group is on.
    const auto strength = [](int& value, bool& enable, double setting, bool groupOn) {
        // The fraction is cut off before the test: 0.6 becomes 0 and is off, 60 stays 60. The
        // value is filled in even when the group is off.
        value = int(setting);
        enable = value > 0 && groupOn;
    };
    BeautyParams p;
    strength(p.smoothValue, p.smoothEnable, f.beautySmooth(), beautyOn);
    p.whitenType = tint;
    // Only the chosen tint's strength is sent: a stored choice of 7 is limited to 3 and sends the
    // ruddy one.
    strength(p.whitenValue, p.whitenEnable, tints[tint], beautyOn);
    strength(p.sharpenValue, p.sharpenEnable, f.beautySharpen(), beautyOn);
    strength(p.clarityValue, p.clarityEnable, f.beautyClarity(), beautyOn);
    p.slimFaceType = style;
    strength(p.slimFaceValue, p.slimFaceEnable, styles[style], faceOn);
    strength(p.bigEyeValue, p.bigEyeEnable, f.delicateFeaturesEyelidSize(), faceOn);
    return p;
}

void BeautyFilterManager::syncToOBS()
{
    if (!obs_.ready())
        return;
    obs_.push(obsParams());
}

void BeautyFilterManager::writeJsonDebouncer()
{
    writeDebouncer_->emitSignal();
}

void BeautyFilterManager::writeJson()
{
    qInfo() << "write to json file.";
    FileStoreManager::writeFileAtomically(jsonFilePath_, QJsonDocument(Value2Json()).toJson(QJsonDocument::Indented));
}

void BeautyFilterManager::readJson()
{
    vn::vm::readSettingsJson(jsonFilePath_, [this](const QJsonObject& object) { Value2Json(object); });
}

QJsonObject BeautyFilterManager::Value2Json() const
{
    QJsonObject out;
    const QMetaObject* mo = beautyFilter_->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (qstrcmp(p.name(), "objectName") != 0)
            out.insert(QString::fromLatin1(p.name()), QJsonValue::fromVariant(p.read(beautyFilter_)));
    }
    return out;
}

void BeautyFilterManager::Value2Json(const QJsonObject& object)
{
    const QMetaObject* mo = beautyFilter_->metaObject();
    // Walks the properties, not the file's keys: unknown keys are ignored and gone after the next
    // save, and missing ones leave the current value.
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString name = QString::fromLatin1(p.name());
        if (name == QLatin1String("objectName") || !object.contains(name))
            continue;
        const QJsonValue v = object.value(name);
        if (!acceptable(p, v)) {
            qWarning().noquote() << QStringLiteral("BeautyFilter.json: %1 out of range, default kept").arg(name);
            continue;
        }
        // toVariant() can hold a text, which the write converts to the property's type: "45"
        // becomes 45.0.
        p.write(beautyFilter_, v.toVariant());
    }
}

bool BeautyFilterManager::acceptable(const QMetaProperty& p, const QJsonValue& v)
{
    // A number or a text that reads as one.
    bool isNumber = v.isDouble();
    double d = v.toDouble();
    if (v.isString())
        d = v.toString().toDouble(&isNumber);
    // For example, 7 passes as an Int and 2.5 does not; a NaN fails both number ranges because its
    // comparisons are false.
    switch (p.metaType().id()) {
    // Any text passes here; on the write "0" and "false" give false, "1" and "true" give true.
    case QMetaType::Bool: return v.isBool() || v.isString() || (isNumber && std::isfinite(d));
    // Strengths are percentages.
    case QMetaType::Double: return isNumber && d >= 0 && d <= 100;
    // A tint or style outside its list is kept and limited where it is used; it must be a
    // whole number an int holds.
    case QMetaType::Int: return isNumber && d >= INT_MIN && d <= INT_MAX && d == std::trunc(d);
    default: return false;
    }
}
