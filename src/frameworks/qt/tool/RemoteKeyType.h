#pragma once

#include <QtGlobal>

// Key of the handheld remote: 1..22 from the maker's decoder, 0 no key.
using KeyType = quint16;
