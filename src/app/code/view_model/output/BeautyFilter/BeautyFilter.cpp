#include "BeautyFilter.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace {

// Stores a different value and reports whether it changed (a NaN always does).
template <typename T> bool store(T& member, T v)
{
    if (!(member != v))
        return false;
    member = v;
    return true;
}

}  // namespace

BeautyFilter::BeautyFilter(QObject* parent) : QObject(parent)
{
    const QMetaObject* mo = metaObject();
    const QMetaMethod any = mo->method(mo->indexOfSignal("valueChanged()"));
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (p.hasNotifySignal())
            connect(this, p.notifySignal(), this, any);
    }
}

#define VN_BEAUTY_SETTER(Name, Type, member, signal) \
    void BeautyFilter::Name(Type v)                  \
    {                                                \
        if (store(member, v))                        \
            emit signal(v);                          \
    }

VN_BEAUTY_SETTER(setBeautyEnabled, bool, beautyEnabled_, beautyEnabledChanged)
VN_BEAUTY_SETTER(setBeautySmooth, double, beautySmooth_, beautySmoothChanged)
VN_BEAUTY_SETTER(setBeautyWhitenNatural, double, beautyWhitenNatural_, beautyWhitenNaturalChanged)
VN_BEAUTY_SETTER(setBeautyWhitenFair, double, beautyWhitenFair_, beautyWhitenFairChanged)
VN_BEAUTY_SETTER(setBeautyWhitenRosy, double, beautyWhitenRosy_, beautyWhitenRosyChanged)
VN_BEAUTY_SETTER(setBeautyWhitenRuddy, double, beautyWhitenRuddy_, beautyWhitenRuddyChanged)
VN_BEAUTY_SETTER(setBeautySharpen, double, beautySharpen_, beautySharpenChanged)
VN_BEAUTY_SETTER(setBeautyClarity, double, beautyClarity_, beautyClarityChanged)
VN_BEAUTY_SETTER(setBeautyWhitenSelect, int, beautyWhitenSelect_, beautyWhitenSelectChanged)
VN_BEAUTY_SETTER(setDelicateFeaturesEnabled, bool, delicateFeaturesEnabled_, delicateFeaturesEnabledChanged)
VN_BEAUTY_SETTER(setDelicateFeaturesFaceFaceslimmingFaceslimming, double, slimNatural_,
                 delicateFeaturesFaceFaceslimmingFaceslimmingChanged)
VN_BEAUTY_SETTER(setDelicateFeaturesFaceFaceslimmingMalegod, double, slimMalegod_,
                 delicateFeaturesFaceFaceslimmingMalegodChanged)
VN_BEAUTY_SETTER(setDelicateFeaturesFaceFaceslimmingGoddess, double, slimGoddess_,
                 delicateFeaturesFaceFaceslimmingGoddessChanged)
VN_BEAUTY_SETTER(setDelicateFeaturesEyelidSize, double, eyelidSize_, delicateFeaturesEyelidSizeChanged)
VN_BEAUTY_SETTER(setDelicateFeaturesFaceFaceslimmingSelect, int, slimSelect_,
                 delicateFeaturesFaceFaceslimmingSelectChanged)

#undef VN_BEAUTY_SETTER
