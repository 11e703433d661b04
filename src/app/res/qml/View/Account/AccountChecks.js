.pragma library

// The input checks of the account pages.
function isMainlandMobile(text) { return /^1[3-9][0-9]{9}$/.test(text) }
function isEmail(text) { return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(text) }
function isIdentifier(text) { return isMainlandMobile(text) || isEmail(text) }
function isCode(text) { return text.length >= 4 }
function isPassword(text) { return text.length > 0 && text.length <= 40 }
function isNewPassword(a, b) { return isPassword(a) && a === b }
