/*
 * Gives the beauty panel its own copy of the settings and passes changes on to them. The
 * constructor copies first and connects afterwards; from then on a tab choice sets its group's
 * switch, whose signal reaches BeautyFilter and through it the manager's save and push. Nothing
 * flows back, so a setting changed elsewhere after construction does not show here. The view model
 * keeps no pointer to the settings beyond the connections.
 */
#include "BeautyFilterVM.h"

#include "BeautyFilter.h"
#include "BeautyFilterManager.h"
#include "BeautyValues.h"
#include "VmProperty.h"

#include <algorithm>

namespace {

BeautyFilterVM* makeBeautyFilterVM()
{
    // The manager must be available first, since the view model copies from its settings at once.
    return new BeautyFilterVM(BeautyFilterManager::Instance()->beautyFilter());
}

constinit vn::Installed<BeautyFilterVM> g_installed{"BeautyFilterVM", &makeBeautyFilterVM};

}  // namespace

BeautyFilterVM* BeautyFilterVM::Instance()
{
    return g_installed.get();
}

vn::Installed<BeautyFilterVM>& BeautyFilterVM::installed()
{
    return g_installed;
}

BeautyFilterVM::BeautyFilterVM(BeautyFilter* s, QObject* parent) : QObject(parent)
{
    // Each group: copy, then follow one way into the settings.
#define VN_BEAUTY_COPY(get, Set, Type, member, signal) Set(s->get());
#define VN_BEAUTY_FOLLOW(get, Set, Type, member, signal) connect(this, &BeautyFilterVM::signal, s, &BeautyFilter::Set);
    // Copied before the follow connections exist, so limiting a stored tint of 7 to 3 for the
    // panel leaves the 7 in the settings.
    VN_BEAUTY_GROUP_VALUES(VN_BEAUTY_COPY)
    setBeautyWhitenSelect(VMWhitenType(std::clamp(s->beautyWhitenSelect(), 0, 3)));
    VN_BEAUTY_GROUP_VALUES(VN_BEAUTY_FOLLOW)
    connect(this, &BeautyFilterVM::beautyWhitenSelectChanged, s,
            [s](VMWhitenType v) { s->setBeautyWhitenSelect(int(v)); });

    VN_BEAUTY_FACE_VALUES(VN_BEAUTY_COPY)
    setDelicateFeaturesFaceFaceslimmingSelect(
        VMSlimFaceType(std::clamp(s->delicateFeaturesFaceFaceslimmingSelect(), 0, 2)));
    VN_BEAUTY_FACE_VALUES(VN_BEAUTY_FOLLOW)
    connect(this, &BeautyFilterVM::delicateFeaturesFaceFaceslimmingSelectChanged, s,
            [s](VMSlimFaceType v) { s->setDelicateFeaturesFaceFaceslimmingSelect(int(v)); });
#undef VN_BEAUTY_FOLLOW
#undef VN_BEAUTY_COPY

    connect(this, &BeautyFilterVM::beautySelectChanged, this, &BeautyFilterVM::on_BeautySelectChanged);
    connect(this, &BeautyFilterVM::delicateFeaturesSelectChanged, this,
            &BeautyFilterVM::on_delicateFeaturesSelectChanged);
    // Sent on each switch change, even if the result is the same: turning the face group on while
    // beauty is on sends true again.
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

// The tint and style choices are written out apart from the lists because they are enums here and
// ints in BeautyFilter.
#define VN_BEAUTY_SETTER(get, Set, Type, member, signal) VN_VM_SETTER(BeautyFilterVM, Set, Type, member, signal)
VN_BEAUTY_GROUP_VALUES(VN_BEAUTY_SETTER)
VN_BEAUTY_FACE_VALUES(VN_BEAUTY_SETTER)
#undef VN_BEAUTY_SETTER
VN_VM_SETTER(BeautyFilterVM, setBeautySelect, VMBeautyType, beautySelect_, beautySelectChanged)
VN_VM_SETTER(BeautyFilterVM, setBeautyWhitenSelect, VMWhitenType, beautyWhitenSelect_, beautyWhitenSelectChanged)
VN_VM_SETTER(BeautyFilterVM, setDelicateFeaturesSelect, VMDelicateFeaturesType, delicateFeaturesSelect_,
             delicateFeaturesSelectChanged)
VN_VM_SETTER(BeautyFilterVM, setDelicateFeaturesFaceFaceslimmingSelect, VMSlimFaceType, slimSelect_,
             delicateFeaturesFaceFaceslimmingSelectChanged)
