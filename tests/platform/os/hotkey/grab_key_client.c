/* A second X client: grabs Alt+T on the root window, says so, and holds the grab
 * until it is terminated. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

int main(void)
{
    xcb_connection_t* conn = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(conn)) {
        puts("no display");
        return 2;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(conn);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 't');
    if (!codes) {
        puts("no key");
        return 2;
    }
    xcb_generic_error_t* error = xcb_request_check(
        conn, xcb_grab_key_checked(conn, 1, root, XCB_MOD_MASK_1, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    puts(error ? "refused" : "grabbed");
    fflush(stdout);
    free(error);
    free(codes);
    for (;;)
        pause();
}
