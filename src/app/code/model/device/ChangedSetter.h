#pragma once

// Defines Class::setName(Type v): stores v in field_ and emits `signal` when the value
// differs from the one stored.
#define VN_SETTER_EMITTING(Class, Name, field, Type, signal) \
    void Class::set##Name(Type v)                            \
    {                                                        \
        if (field##_ == v) {                                 \
            return;                                          \
        }                                                    \
        field##_ = v;                                        \
        emit signal;                                         \
    }

// The same, emitting fieldChanged(field_).
#define VN_CHANGED_SETTER(Class, Name, field, Type) \
    VN_SETTER_EMITTING(Class, Name, field, Type, field##Changed(field##_))
