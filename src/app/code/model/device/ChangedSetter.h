#pragma once

// Defines Class::setName(Type v): stores v in field_ and emits fieldChanged(field_) when
// the value differs from the one stored.
#define VN_CHANGED_SETTER(Class, Name, field, Type) \
    void Class::set##Name(Type v)                   \
    {                                               \
        if (field##_ == v) {                        \
            return;                                 \
        }                                           \
        field##_ = v;                               \
        emit field##Changed(field##_);              \
    }
