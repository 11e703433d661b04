#include "plugin-support.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void obs_log(int log_level, const char* format, ...)
{
    static const char pattern[] = "[%s] %s";
    const int length = std::snprintf(nullptr, 0, pattern, PLUGIN_NAME, format);
    if (length < 0)
        return;
    char* prefixed = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!prefixed)
        return;
    std::snprintf(prefixed, static_cast<size_t>(length) + 1, pattern, PLUGIN_NAME, format);

    va_list args;
    va_start(args, format);
    blogva(log_level, prefixed, args);
    va_end(args);
    std::free(prefixed);
}
