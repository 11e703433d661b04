/*
 * Defines the settings' setters through shared macro lists and, in the constructor, links each
 * property's notify signal to valueChanged() by reflection.
 */
#include "BeautyFilter.h"

#include "BeautyValues.h"
#include "VmProperty.h"

#include <QMetaMethod>
#include <QMetaProperty>

BeautyFilter::BeautyFilter(QObject* parent) : QObject(parent)
{
    const QMetaObject* mo = metaObject();
    const QMetaMethod any = mo->method(mo->indexOfSignal("valueChanged()"));
    // Starts at this class's own properties, so objectName is left out; a new property with a
    // NOTIFY signal is picked up without a change here.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (p.hasNotifySignal())
            connect(this, p.notifySignal(), this, any);
    }
}

#define VN_BEAUTY_SETTER(get, Set, Type, member, signal) VN_VM_SETTER(BeautyFilter, Set, Type, member, signal)
VN_BEAUTY_GROUP_VALUES(VN_BEAUTY_SETTER)
VN_BEAUTY_FACE_VALUES(VN_BEAUTY_SETTER)
#undef VN_BEAUTY_SETTER
VN_VM_SETTER(BeautyFilter, setBeautyWhitenSelect, int, beautyWhitenSelect_, beautyWhitenSelectChanged)
VN_VM_SETTER(BeautyFilter, setDelicateFeaturesFaceFaceslimmingSelect, int, slimSelect_,
             delicateFeaturesFaceFaceslimmingSelectChanged)
