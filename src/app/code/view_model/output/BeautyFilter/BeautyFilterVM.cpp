#include "BeautyFilterVM.h"

#include "BeautyFilter.h"
#include "BeautyFilterManager.h"

#include <algorithm>

namespace {

template <typename T> bool store(T& member, T v)
{
    if (!(member != v))
        return false;
    member = v;
    return true;
}

}  // namespace

BeautyFilterVM* BeautyFilterVM::Instance()
{
    static BeautyFilterVM vm(BeautyFilterManager::Instance()->beautyFilter());
    return &vm;
}

BeautyFilterVM::BeautyFilterVM(BeautyFilter* s, QObject* parent) : QObject(parent)
{
    // Beauty group: copy, then follow one way into the settings.
    setBeautyEnabled(s->beautyEnabled());
    setBeautySmooth(s->beautySmooth());
    setBeautyWhitenNatural(s->beautyWhitenNatural());
    setBeautyWhitenFair(s->beautyWhitenFair());
    setBeautyWhitenRosy(s->beautyWhitenRosy());
    setBeautyWhitenRuddy(s->beautyWhitenRuddy());
    setBeautySharpen(s->beautySharpen());
    setBeautyClarity(s->beautyClarity());
    setBeautyWhitenSelect(VMWhitenType(std::clamp(s->beautyWhitenSelect(), 0, 3)));
    connect(this, &BeautyFilterVM::beautyEnabledChanged, s, &BeautyFilter::setBeautyEnabled);
    connect(this, &BeautyFilterVM::beautySmoothChanged, s, &BeautyFilter::setBeautySmooth);
    connect(this, &BeautyFilterVM::beautyWhitenNaturalChanged, s, &BeautyFilter::setBeautyWhitenNatural);
    connect(this, &BeautyFilterVM::beautyWhitenFairChanged, s, &BeautyFilter::setBeautyWhitenFair);
    connect(this, &BeautyFilterVM::beautyWhitenRosyChanged, s, &BeautyFilter::setBeautyWhitenRosy);
    connect(this, &BeautyFilterVM::beautyWhitenRuddyChanged, s, &BeautyFilter::setBeautyWhitenRuddy);
    connect(this, &BeautyFilterVM::beautySharpenChanged, s, &BeautyFilter::setBeautySharpen);
    connect(this, &BeautyFilterVM::beautyClarityChanged, s, &BeautyFilter::setBeautyClarity);
    connect(this, &BeautyFilterVM::beautyWhitenSelectChanged, s,
            [s](VMWhitenType v) { s->setBeautyWhitenSelect(int(v)); });

    // Face group the same way.
    setDelicateFeaturesEnabled(s->delicateFeaturesEnabled());
    setDelicateFeaturesFaceFaceslimmingFaceslimming(s->delicateFeaturesFaceFaceslimmingFaceslimming());
    setDelicateFeaturesFaceFaceslimmingGoddess(s->delicateFeaturesFaceFaceslimmingGoddess());
    setDelicateFeaturesFaceFaceslimmingMalegod(s->delicateFeaturesFaceFaceslimmingMalegod());
    setDelicateFeaturesEyelidSize(s->delicateFeaturesEyelidSize());
    setDelicateFeaturesFaceFaceslimmingSelect(
        VMSlimFaceType(std::clamp(s->delicateFeaturesFaceFaceslimmingSelect(), 0, 2)));
    connect(this, &BeautyFilterVM::delicateFeaturesEnabledChanged, s, &BeautyFilter::setDelicateFeaturesEnabled);
    connect(this, &BeautyFilterVM::delicateFeaturesFaceFaceslimmingFaceslimmingChanged, s,
            &BeautyFilter::setDelicateFeaturesFaceFaceslimmingFaceslimming);
    connect(this, &BeautyFilterVM::delicateFeaturesFaceFaceslimmingGoddessChanged, s,
            &BeautyFilter::setDelicateFeaturesFaceFaceslimmingGoddess);
    connect(this, &BeautyFilterVM::delicateFeaturesFaceFaceslimmingMalegodChanged, s,
            &BeautyFilter::setDelicateFeaturesFaceFaceslimmingMalegod);
    connect(this, &BeautyFilterVM::delicateFeaturesEyelidSizeChanged, s, &BeautyFilter::setDelicateFeaturesEyelidSize);
    connect(this, &BeautyFilterVM::delicateFeaturesFaceFaceslimmingSelectChanged, s,
            [s](VMSlimFaceType v) { s->setDelicateFeaturesFaceFaceslimmingSelect(int(v)); });

    connect(this, &BeautyFilterVM::beautySelectChanged, this, &BeautyFilterVM::on_BeautySelectChanged);
    connect(this, &BeautyFilterVM::delicateFeaturesSelectChanged, this,
            &BeautyFilterVM::on_delicateFeaturesSelectChanged);
    const auto active = [this] { emit isBeautyFilterActiveChanged(isBeautyFilterActive()); };
    connect(this, &BeautyFilterVM::beautyEnabledChanged, this, active);
    connect(this, &BeautyFilterVM::delicateFeaturesEnabledChanged, this, active);

    // A group that is off opens on "None".
    if (!beautyEnabled_)
        setBeautySelect(BeautyNone);
    if (!delicateFeaturesEnabled_)
        setDelicateFeaturesSelect(DelicateNone);
}

void BeautyFilterVM::on_BeautySelectChanged(VMBeautyType select)
{
    setBeautyEnabled(select != BeautyNone);
}

void BeautyFilterVM::on_delicateFeaturesSelectChanged(VMDelicateFeaturesType select)
{
    setDelicateFeaturesEnabled(select != DelicateNone);
}

#define VN_VM_SETTER(Name, Type, member, signal) \
    void BeautyFilterVM::Name(Type v)            \
    {                                            \
        if (store(member, v))                    \
            emit signal(v);                      \
    }

VN_VM_SETTER(setBeautyEnabled, bool, beautyEnabled_, beautyEnabledChanged)
VN_VM_SETTER(setBeautySmooth, double, beautySmooth_, beautySmoothChanged)
VN_VM_SETTER(setBeautyWhitenNatural, double, beautyWhitenNatural_, beautyWhitenNaturalChanged)
VN_VM_SETTER(setBeautyWhitenFair, double, beautyWhitenFair_, beautyWhitenFairChanged)
VN_VM_SETTER(setBeautyWhitenRosy, double, beautyWhitenRosy_, beautyWhitenRosyChanged)
VN_VM_SETTER(setBeautyWhitenRuddy, double, beautyWhitenRuddy_, beautyWhitenRuddyChanged)
VN_VM_SETTER(setBeautySharpen, double, beautySharpen_, beautySharpenChanged)
VN_VM_SETTER(setBeautyClarity, double, beautyClarity_, beautyClarityChanged)
VN_VM_SETTER(setBeautySelect, VMBeautyType, beautySelect_, beautySelectChanged)
VN_VM_SETTER(setBeautyWhitenSelect, VMWhitenType, beautyWhitenSelect_, beautyWhitenSelectChanged)
VN_VM_SETTER(setDelicateFeaturesEnabled, bool, delicateFeaturesEnabled_, delicateFeaturesEnabledChanged)
VN_VM_SETTER(setDelicateFeaturesFaceFaceslimmingFaceslimming, double, slimNatural_,
             delicateFeaturesFaceFaceslimmingFaceslimmingChanged)
VN_VM_SETTER(setDelicateFeaturesFaceFaceslimmingGoddess, double, slimGoddess_,
             delicateFeaturesFaceFaceslimmingGoddessChanged)
VN_VM_SETTER(setDelicateFeaturesFaceFaceslimmingMalegod, double, slimMalegod_,
             delicateFeaturesFaceFaceslimmingMalegodChanged)
VN_VM_SETTER(setDelicateFeaturesEyelidSize, double, eyelidSize_, delicateFeaturesEyelidSizeChanged)
VN_VM_SETTER(setDelicateFeaturesSelect, VMDelicateFeaturesType, delicateFeaturesSelect_, delicateFeaturesSelectChanged)
VN_VM_SETTER(setDelicateFeaturesFaceFaceslimmingSelect, VMSlimFaceType, slimSelect_,
             delicateFeaturesFaceFaceslimmingSelectChanged)

#undef VN_VM_SETTER
