/*
 * Keeps frames sorted by id until a whole unit can be handed out for decoding. An insert places
 * the frame, then marks it and any later frames continuous once all their references are decoded
 * or are continuous entries here. find_next_unit then picks the oldest unit that can be decoded,
 * and extraction hands that unit over, records its ids in the history and drops whatever stood
 * before it. Continuity and unit selection both read the history, so extraction must record ids
 * before it looks for the next unit.
 */
#include "recv/vntp_frame_buffer.h"

#include <stdlib.h>
#include <string.h>

#include "util/vntp_seq_order.h"

typedef struct fb_entry_s {
    vntp_fb_frame_s *frame;
    /* Set once each reference is either decoded or itself a continuous entry; a frame without
       references gets it on insert. */
    uint32_t continuous;
} fb_entry_s;

struct vntp_fb_s {
    vntp_fb_release_fn release; /* NULL: vntp_fb_frame_free */
    void *release_user;
    uint32_t capacity;
    fb_entry_s *entries;
    int32_t count;
    /* next_first and next_last are indexes into entries and mean something only while this is set.
       Every change to entries has to recompute or clear them. */
    uint32_t has_next;
    int32_t next_first;
    int32_t next_last;
    uint32_t has_last_continuous;
    int64_t last_continuous_id;
    uint32_t has_last_continuous_unit;
    int64_t last_continuous_unit_id;
    /* One byte per id, used as a ring that covers the history_size ids ending at history_last_id.
       NULL when history_size is 0, and then no id ever counts as decoded. */
    uint8_t *history;
    uint32_t history_size;
    uint32_t has_history;
    int64_t history_last_id;
    uint32_t has_last_decoded;
    int64_t last_decoded_id;
    uint32_t last_decoded_ts;
    /* Counts only frames passed over by an extraction, not refused or cleared ones. Like
       continuous_units, it survives a clear. */
    uint64_t dropped;
    uint64_t continuous_units;
};

void vntp_fb_frame_free(vntp_fb_frame_s *f)
{
    if (!f) return;
    free(f->data);
    free(f);
}

void vntp_fb_set_release(vntp_fb_s *fb, vntp_fb_release_fn release, void *user)
{
    if (!fb) return;
    fb->release = release;
    fb->release_user = user;
}

static void fb_drop(vntp_fb_s *fb, vntp_fb_frame_s *f)
{
    if (fb && fb->release && f) fb->release(fb->release_user, f);
    else vntp_fb_frame_free(f);
}

vntp_fb_s *vntp_fb_create(uint32_t capacity, uint32_t history_size)
{
    if (capacity == 0) return NULL;
    vntp_fb_s *fb = calloc(1, sizeof(*fb));
    if (!fb) return NULL;
    fb->entries = calloc(capacity, sizeof(*fb->entries));
    fb->history = history_size ? calloc(history_size, 1) : NULL;
    if (!fb->entries || (history_size && !fb->history)) {
        free(fb->entries);
        free(fb->history);
        free(fb);
        return NULL;
    }
    fb->capacity = capacity;
    fb->history_size = history_size;
    return fb;
}

/* Also forgets the decoded history and the last decoded id, so afterwards ids may start again from
   any value and only a frame without references can become continuous first. */
void vntp_fb_clear(vntp_fb_s *fb)
{
    if (!fb) return;
    for (int32_t i = 0; i < fb->count; i++) fb_drop(fb, fb->entries[i].frame);
    fb->count = 0;
    fb->has_next = 0;
    fb->has_last_continuous = 0;
    fb->has_last_continuous_unit = 0;
    fb->has_history = 0;
    if (fb->history) memset(fb->history, 0, fb->history_size);
    fb->has_last_decoded = 0;
}

void vntp_fb_destroy(vntp_fb_s *fb)
{
    if (!fb) return;
    vntp_fb_clear(fb);
    free(fb->entries);
    free(fb->history);
    free(fb);
}

/* The second modulo keeps negative ids in range: with 8 slots, id -3 gives -3, then 5, so slot 5. */
static uint32_t hist_slot(const vntp_fb_s *fb, int64_t id)
{
    int64_t n = (int64_t)fb->history_size;
    return (uint32_t)(((id % n) + n) % n);
}

static int decoded(const vntp_fb_s *fb, int64_t id)
{
    if (!fb->has_history || !fb->history) return 0;
    /* With 8 slots and last id 20, only 13 to 20 can be answered. Older ids have lost their slot
       to newer ones and count as not decoded. */
    if (id <= fb->history_last_id - (int64_t)fb->history_size || id > fb->history_last_id) return 0;
    return fb->history[hist_slot(fb, id)] != 0;
}

static void history_add(vntp_fb_s *fb, int64_t id)
{
    if (!fb->history) return;
    if (fb->has_history && id > fb->history_last_id && id - fb->history_last_id < (int64_t)fb->history_size) {
        /* Ids skipped by the jump were not decoded, but their slots may still hold marks from a
           lap earlier. Going from 20 to 23 with 8 slots clears 21 and 22, which held 13 and 14. */
        for (int64_t k = fb->history_last_id + 1; k < id; k++) fb->history[hist_slot(fb, k)] = 0;
    } else if (!fb->has_history || id > fb->history_last_id) {
        /* First id, or a jump of a full ring or more: no old mark is still inside the window. */
        memset(fb->history, 0, fb->history_size);
    }
    fb->history[hist_slot(fb, id)] = 1;
    if (!fb->has_history || id > fb->history_last_id) fb->history_last_id = id;
    fb->has_history = 1;
}

/* Binary search for the first entry whose id is not below the given one; returns count when there
   is none, so callers check the index before using it. */
static int32_t find(const vntp_fb_s *fb, int64_t id)
{
    int32_t lo = 0, hi = fb->count;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (fb->entries[mid].frame->id < id) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

static int present_continuous(const vntp_fb_s *fb, int64_t id)
{
    int32_t i = find(fb, id);
    return i < fb->count && fb->entries[i].frame->id == id && fb->entries[i].continuous;
}

/* Walks units from the oldest and takes the first whose references are all decoded or inside the
   unit itself. A continuous frame can still fail here, because its reference may be waiting in an
   earlier unit. */
static void find_next_unit(vntp_fb_s *fb)
{
    fb->has_next = 0;
    if (!fb->has_last_continuous_unit) return;
    int32_t first = 0;
    for (int32_t i = 0; i < fb->count; i++) {
        vntp_fb_frame_s *f = fb->entries[i].frame;
        if (f->id > fb->last_continuous_unit_id) break;
        /* A new timestamp starts a new unit even if the previous one never showed its last frame. */
        if (f->ts != fb->entries[first].frame->ts) first = i;
        if (!f->last_in_unit) continue;
        int ok = 1;
        for (int32_t k = first; k <= i && ok; k++) {
            vntp_fb_frame_s *g = fb->entries[k].frame;
            for (int32_t r = 0; r < g->num_refs && ok; r++) {
                int64_t ref = g->refs[r];
                if (decoded(fb, ref)) continue;
                int in_unit = 0;
                for (int32_t u = first; u <= i; u++)
                    if (fb->entries[u].frame->id == ref) in_unit = 1;
                ok = in_unit;
            }
        }
        if (ok) {
            fb->has_next = 1;
            fb->next_first = first;
            fb->next_last = i;
            return;
        }
        /* Stays on i when there is no further entry, so first remains a valid index. */
        first = i + 1 < fb->count ? i + 1 : i;
    }
}

/* Takes ownership whatever the result: a refused frame goes to the release function, so the caller
   must not touch it after a 0. */
int vntp_fb_insert(vntp_fb_s *fb, vntp_fb_frame_s *frame)
{
    if (!frame) return 0;
    if (!fb || frame->num_refs < 0 || frame->num_refs > VNTP_FB_MAX_REFS) goto refuse;
    frame->keyframe = frame->num_refs == 0;
    for (int32_t i = 0; i < frame->num_refs; i++) {
        /* References must point backwards; the single forward pass below depends on it. */
        if (frame->refs[i] >= frame->id) goto refuse;
        for (int32_t k = i + 1; k < frame->num_refs; k++)
            if (frame->refs[k] == frame->refs[i]) goto refuse;
    }
    /* An id at or behind the last decoded one is late, unless it is a key frame with a newer
       timestamp. That is taken as a restart of the numbering, and everything held is cleared. */
    if (fb->has_last_decoded && fb->last_decoded_id >= frame->id) {
        if (!frame->keyframe || !vntp_ts32_ahead(frame->ts, fb->last_decoded_ts)) goto refuse;
        vntp_fb_clear(fb);
    }
    /* When full, only a key frame gets in, at the price of all held frames. This also guarantees
       the free slot that the memmove needs. */
    if ((uint32_t)fb->count == fb->capacity) {
        if (!frame->keyframe) goto refuse;
        vntp_fb_clear(fb);
    }
    int32_t pos = find(fb, frame->id);
    if (pos < fb->count && fb->entries[pos].frame->id == frame->id) goto refuse;
    memmove(&fb->entries[pos + 1], &fb->entries[pos], (size_t)(fb->count - pos) * sizeof(fb->entries[0]));
    fb->entries[pos].frame = frame;
    fb->entries[pos].continuous = 0;
    fb->count++;

    /* Entries before pos cannot refer to the new id. One pass is enough because references have
       lower ids: with 10 continuous and 12 waiting for 11, inserting 11 settles 11 and then 12. */
    for (int32_t i = pos; i < fb->count; i++) {
        fb_entry_s *e = &fb->entries[i];
        if (e->continuous) continue;
        int ok = 1;
        for (int32_t r = 0; r < e->frame->num_refs && ok; r++)
            ok = decoded(fb, e->frame->refs[r]) || present_continuous(fb, e->frame->refs[r]);
        if (!ok) continue;
        e->continuous = 1;
        if (!fb->has_last_continuous || e->frame->id > fb->last_continuous_id) {
            fb->last_continuous_id = e->frame->id;
            fb->has_last_continuous = 1;
        }
        if (e->frame->last_in_unit) {
            fb->continuous_units++;
            if (!fb->has_last_continuous_unit || e->frame->id > fb->last_continuous_unit_id) {
                fb->last_continuous_unit_id = e->frame->id;
                fb->has_last_continuous_unit = 1;
            }
        }
    }
    find_next_unit(fb);
    return 1;

refuse:
    fb_drop(fb, frame);
    return 0;
}

int vntp_fb_peek_next_ts(const vntp_fb_s *fb, uint32_t *ts)
{
    if (!fb || !fb->has_next) return 0;
    if (ts) *ts = fb->entries[fb->next_first].frame->ts;
    return 1;
}

/* Frames that do not fit in out are dropped but still count as decoded, so max_out should cover
   the largest unit. */
int vntp_fb_extract_next(vntp_fb_s *fb, vntp_fb_frame_s **out, int32_t max_out, int32_t *n)
{
    if (n) *n = 0;
    if (!fb || !fb->has_next) return 0;
    int32_t got = 0;
    for (int32_t i = fb->next_first; i <= fb->next_last; i++) {
        vntp_fb_frame_s *f = fb->entries[i].frame;
        fb->last_decoded_id = f->id;
        fb->last_decoded_ts = f->ts;
        fb->has_last_decoded = 1;
        history_add(fb, f->id);
        if (out && got < max_out) out[got++] = f;
        else fb_drop(fb, f);
    }
    /* Older entries can no longer be decoded in order. They are released before the memmove
       overwrites their pointers. */
    for (int32_t i = 0; i < fb->next_first; i++) {
        fb_drop(fb, fb->entries[i].frame);
        fb->dropped++;
    }
    int32_t removed = fb->next_last + 1;
    fb->count -= removed;
    memmove(fb->entries, fb->entries + removed, (size_t)fb->count * sizeof(fb->entries[0]));
    if (n) *n = got;
    /* The shift made next_first and next_last stale, and the new history may have made another
       unit decodable. */
    find_next_unit(fb);
    return 1;
}

int vntp_fb_newer_continuous_key_ts(const vntp_fb_s *fb, uint32_t *ts)
{
    if (!fb || !fb->has_next) return 0;
    for (int32_t i = fb->count - 1; i > fb->next_last; i--) {
        const fb_entry_s *e = &fb->entries[i];
        if (e->continuous && e->frame->keyframe) {
            if (ts) *ts = e->frame->ts;
            return 1;
        }
    }
    return 0;
}

/* Gives -1 when nothing has been continuous since the last clear. The id stays after its frame is
   extracted. */
int64_t vntp_fb_last_continuous_frame_id(const vntp_fb_s *fb, int *has)
{
    if (!fb) {
        if (has) *has = 0;
        return 0;
    }
    if (has) *has = (int)fb->has_last_continuous;
    return fb->has_last_continuous ? fb->last_continuous_id : -1;
}

uint64_t vntp_fb_num_continuous_tu(const vntp_fb_s *fb) { return fb ? fb->continuous_units : 0; }
uint64_t vntp_fb_dropped(const vntp_fb_s *fb) { return fb ? fb->dropped : 0; }
int32_t vntp_fb_size(const vntp_fb_s *fb) { return fb ? fb->count : 0; }
