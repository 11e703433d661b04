#pragma once

#include <QtGlobal>

// The cloud region: 0 domestic, 1 global.
enum class RegionType : quint8 {
    Domestic = 0,
    Global = 1
};

// Sign-in methods: 0 phone, 1 e-mail, 3 Google and 4 Apple browser sign-in (2 unused).
enum class AuthMethod : quint8 {
    Phone = 0,
    Email = 1,
    Google = 3,
    Apple = 4
};
