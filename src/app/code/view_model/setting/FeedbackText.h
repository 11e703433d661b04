#pragma once

#include <QString>

namespace feedback_text {

// The text without the characters feedback input does not allow: keeps tab, line feed,
// carriage return, decimal digits, space separators, letters (not modifier letters) and
// punctuation, outside the letter-like symbols U+2100 to U+214F; works on UTF-16 units,
// so surrogates (every character beyond the Basic Multilingual Plane) are dropped.
QString filterSpecialCharacters(const QString& text);

}  // namespace feedback_text
