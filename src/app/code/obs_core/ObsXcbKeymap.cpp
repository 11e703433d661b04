// libobs' hotkey thread asks the X server for the key map every 25 ms on an X connection of
// its own and reads the reply without checking it: once the server is gone the reply is null
// and the thread dies on it, taking the program down before it can end in order. The
// program's own definition of the call, exported so that it takes libobs' place, answers a
// lost connection with an empty key map (no key down) and passes everything else through.
#include <cstdlib>
#include <dlfcn.h>
#include <xcb/xcb.h>

extern "C" [[gnu::visibility("default")]] xcb_query_keymap_reply_t*
xcb_query_keymap_reply(xcb_connection_t* c, xcb_query_keymap_cookie_t cookie, xcb_generic_error_t** e)
{
    using Reply = xcb_query_keymap_reply_t* (*)(xcb_connection_t*, xcb_query_keymap_cookie_t, xcb_generic_error_t**);
    static const auto next = reinterpret_cast<Reply>(dlsym(RTLD_NEXT, "xcb_query_keymap_reply"));
    xcb_generic_error_t* error = nullptr;
    xcb_query_keymap_reply_t* reply = next ? next(c, cookie, &error) : nullptr;
    if (e)
        *e = error;
    else
        std::free(error);
    // The caller frees the reply: an empty one from the same allocator.
    if (!reply && !error)
        reply = static_cast<xcb_query_keymap_reply_t*>(std::calloc(1, sizeof(xcb_query_keymap_reply_t)));
    return reply;
}
