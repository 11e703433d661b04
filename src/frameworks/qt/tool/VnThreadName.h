#pragma once

#include <string>

// Names the calling thread. Linux keeps at most 15 bytes per thread name, so the OS
// gets a shortened form; the full bracketed name stays readable through
// vnCurrentThreadName() for the log. Null or empty names are ignored.
void vnSetThreadName(const char* name);

// Full name given to vnSetThreadName on this thread, or an empty string.
const std::string& vnCurrentThreadName();

// The form handed to the OS: brackets dropped, "][" turned into ':', cut to 15 bytes
// on a UTF-8 character boundary. "[AV][video capture]" gives "AV:video captur".
std::string vnShortThreadName(const char* name);
