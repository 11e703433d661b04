/* Submit copies each frame into a list sorted by release time, and drain pops the entries that are
   due and passes them to the callback. The first timestamped frame ties sender time to the local
   clock; later ones are placed relative to that anchor, which all kinds share. Drain compares
   against the time its caller passes in, so that time must come from the clock submit reads. No
   lock is taken here, so calls on one queue must be serialised by the caller. */
#define VNTP_LOG_SRC "src/recv/vntp_playout"
#include "recv/vntp_playout.h"

#include <stdlib.h>
#include <string.h>

#include "core/vntp_log.h"
#include "platform/platform_posix.h"

#define PLAYOUT_AHEAD_SLACK_US 1000000
#define PLAYOUT_AUDIO_AHEAD_US 300000

typedef struct playout_entry_s {
    struct playout_entry_s *next;
    vntp_frame_s frame;
    int64_t release_us;
    uint32_t size;
    uint8_t *copy;
} playout_entry_s;

struct vntp_playout_s {
    /* Index 1 is audio, index 0 everything else. */
    int32_t target_ms[2];
    vntp_playout_deliver_cb cb;
    void *user;
    playout_entry_s *head;
    int32_t count;
    int32_t anchor_known;
    int64_t anchor_capture_us;
    int64_t anchor_wall_us;
    int64_t last_audio_release_us;
    vntp_playout_clock_fn clock_fn;
    void *clock_ctx;
};

vntp_playout_s *vntp_playout_create(int32_t target_ms, vntp_playout_deliver_cb cb, void *user)
{
    if (!cb) return NULL;
    vntp_playout_s *q = calloc(1, sizeof(*q));
    if (!q) return NULL;
    q->target_ms[0] = target_ms;
    q->target_ms[1] = target_ms;
    q->cb = cb;
    q->user = user;
    return q;
}

void vntp_playout_set_clock(vntp_playout_s *q, vntp_playout_clock_fn fn, void *ctx)
{
    if (!q) return;
    q->clock_fn = fn;
    q->clock_ctx = ctx;
}

static int64_t playout_now(const vntp_playout_s *q)
{
    return q->clock_fn ? q->clock_fn(q->clock_ctx) : vntp_plat_steady_wall_us();
}

static void free_entry(playout_entry_s *e)
{
    free(e->copy);
    free(e);
}

int vntp_playout_submit(vntp_playout_s *q, const vntp_frame_s *frame)
{
    if (!q || !frame) return -1;
    if (q->count >= VNTP_PLAYOUT_MAX_ENTRIES) {
        /* Without an anchor, the next timestamped frame that gets in ties the two clocks together
           afresh. */
        q->anchor_known = 0;
        q->last_audio_release_us = 0;
        VNTP_LOGW("playout queue full, drop frame");
        return -1;
    }
    int audio = frame->kind == 1;
    int64_t now = playout_now(q);
    int64_t target_us = (int64_t)q->target_ms[audio ? 1 : 0] * 1000;
    int64_t capture = frame->sync_us;
    int64_t r = now;
    if (capture != 0) {
        if (!q->anchor_known) {
            q->anchor_known = 1;
            q->anchor_capture_us = capture;
            q->anchor_wall_us = now;
        }
        int64_t since = capture - q->anchor_capture_us;
        /* With the anchor at capture 5000000 and wall 90000000 and a 200 ms target, a frame
           captured at 5040000 is due at 90240000. Captures before the anchor count as zero
           distance. */
        r = q->anchor_wall_us + (since > 0 ? since : 0) + target_us;
        if (r < now) r = now;
        /* A sender timestamp that jumps far ahead must not park the frame for that long, so it
           gets the plain target delay. */
        if (r > now + target_us + PLAYOUT_AHEAD_SLACK_US) r = now + target_us;
    }
    if (audio) {
        /* Bunched audio blocks are spread out; zero means there is no earlier block. */
        if (q->last_audio_release_us != 0 && r - q->last_audio_release_us < VNTP_PLAYOUT_AUDIO_SPACING_US)
            r = q->last_audio_release_us + VNTP_PLAYOUT_AUDIO_SPACING_US;
        if (r - now > target_us + PLAYOUT_AUDIO_AHEAD_US) return -1;
    }

    playout_entry_s *e = calloc(1, sizeof(*e));
    if (!e) return -1;
    if (frame->size > 0) {
        if (!frame->data || !(e->copy = malloc(frame->size))) {
            free(e);
            return -1;
        }
        memcpy(e->copy, frame->data, frame->size);
    }
    e->frame = *frame;
    e->size = frame->size;
    e->release_us = r;
    /* Recorded only once the entry exists, so a refused block does not push later audio back. */
    if (audio) q->last_audio_release_us = r;

    /* Walking past equal times keeps frames with the same release time in submission order. */
    playout_entry_s **at = &q->head;
    while (*at && (*at)->release_us <= r) at = &(*at)->next;
    e->next = *at;
    *at = e;
    q->count++;
    return 0;
}

void vntp_playout_drain(vntp_playout_s *q, int64_t now_us)
{
    if (!q) return;
    while (q->head && q->head->release_us <= now_us) {
        /* Unlinked before the callback, so a submit from inside it finds a consistent list. The
           payload is freed right after the callback returns. */
        playout_entry_s *e = q->head;
        q->head = e->next;
        q->count--;
        e->frame.data = e->copy;
        e->frame.size = e->size;
        q->cb(q->user, &e->frame);
        free_entry(e);
    }
}

int64_t vntp_playout_next_release_us(const vntp_playout_s *q)
{
    return q && q->head ? q->head->release_us : 0;
}

void vntp_playout_set_audio_target_ms(vntp_playout_s *q, int32_t ms)
{
    if (q) q->target_ms[1] = ms;
}

void vntp_playout_reset_media(vntp_playout_s *q, uint32_t kind)
{
    if (!q) return;
    playout_entry_s **at = &q->head;
    while (*at) {
        playout_entry_s *e = *at;
        if (e->frame.kind == kind) {
            *at = e->next;
            q->count--;
            free_entry(e);
        } else {
            at = &e->next;
        }
    }
    /* The anchor is shared, so the other kind gets a new one too, while its queued entries keep
       their times. */
    q->anchor_known = 0;
    if (kind == 1) q->last_audio_release_us = 0;
}

int32_t vntp_playout_count(const vntp_playout_s *q) { return q ? q->count : 0; }

void vntp_playout_destroy(vntp_playout_s *q)
{
    if (!q) return;
    while (q->head) {
        playout_entry_s *e = q->head;
        q->head = e->next;
        free_entry(e);
    }
    free(q);
}
