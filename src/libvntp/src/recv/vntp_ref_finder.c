/*
 * Works out which earlier frame each video frame depends on from 16-bit sequence numbers, and
 * hands a frame on once nothing is missing before it. A keyframe opens a GOP entry; a delta frame
 * continues the nearest entry at or before it and must start right after the last number that
 * entry has covered. Frames that come too early wait in a stash, which is searched again after a
 * newly arrived frame is handed on or padding comes in. A payload goes either to found_cb or
 * through discard_payload, not both.
 */
#include "recv/vntp_ref_finder.h"

#include <stdlib.h>
#include <string.h>

#include "util/vntp_seq_order.h"

#define RF_GOP_AHEAD_LIMIT 8193
#define RF_GOP_AGE_TICKS 180000u
#define RF_REKEY_DISTANCE 10001
#define RF_PADDING_SPAN 1000

typedef struct rf_gop_s {
    /* Last sequence number of the keyframe, until padding_update moves it forward. */
    uint16_t key_seq;
    /* Last sequence number of the newest frame handed on in this GOP; the next delta frame refers
       to it. */
    uint16_t last_pid;
    /* The same position, extended over padding that follows without a gap. */
    uint16_t last_pid_padding;
    uint32_t key_ts;
} rf_gop_s;

struct vntp_ref_finder_s {
    vntp_rf_drop_cb drop_cb;
    void *drop_user;
    vntp_rf_found_cb found_cb;
    void *found_user;
    vntp_rf_release_cb release_cb;
    void *release_user;
    /* -1 means no clear point; the wide type leaves all 16-bit numbers usable. */
    int64_t clear_seq;
    uint32_t clear_by_ts;
    uint32_t clear_ts;
    rf_gop_s gops[VNTP_RF_GOPS];
    uint32_t gop_count;
    /* Heap copies owned by the finder, newest arrival first. */
    vntp_rf_frame_s *stash[VNTP_RF_STASH];
    uint32_t stash_count;
    uint16_t padding[VNTP_RF_PADDING];
    uint32_t padding_count;
    int64_t unwrapped;
    uint16_t unwrap_last;
    uint32_t unwrap_has;
    uint64_t released;
    uint64_t no_gop_drops;
};

enum {
    RF_HANDOFF,
    RF_STASH,
    RF_DROP
};

/* Extends a number by its signed distance from the one in the previous call, so 65535 followed by
   2 yields 65538. Each call moves that reference point, so the order of calls matters. */
static int64_t unwrap(vntp_ref_finder_s *rf, uint16_t v)
{
    if (!rf->unwrap_has) {
        rf->unwrapped = v;
        rf->unwrap_has = 1;
    } else if (v == rf->unwrap_last || vntp_seq16_ahead(v, rf->unwrap_last)) {
        rf->unwrapped += (uint16_t)(v - rf->unwrap_last);
    } else {
        rf->unwrapped -= (uint16_t)(rf->unwrap_last - v);
    }
    rf->unwrap_last = v;
    return rf->unwrapped;
}

vntp_ref_finder_s *vntp_ref_finder_create(vntp_rf_found_cb found_cb, void *user)
{
    vntp_ref_finder_s *rf = calloc(1, sizeof(*rf));
    if (!rf) return NULL;
    rf->found_cb = found_cb;
    rf->found_user = user;
    rf->clear_seq = -1;
    return rf;
}

void vntp_ref_finder_set_drop_cb(vntp_ref_finder_s *rf, vntp_rf_drop_cb cb, void *user)
{
    if (!rf) return;
    rf->drop_cb = cb;
    rf->drop_user = user;
}

void vntp_ref_finder_set_release_cb(vntp_ref_finder_s *rf, vntp_rf_release_cb cb, void *user)
{
    if (!rf) return;
    rf->release_cb = cb;
    rf->release_user = user;
}

/* Counts the discard even when the payload is NULL or no release callback is set. */
static void discard_payload(vntp_ref_finder_s *rf, void *payload)
{
    rf->released++;
    if (rf->release_cb && payload) rf->release_cb(rf->release_user, payload);
}

static void padding_remove_at(vntp_ref_finder_s *rf, uint32_t i)
{
    rf->padding_count--;
    memmove(&rf->padding[i], &rf->padding[i + 1], (rf->padding_count - i) * sizeof(rf->padding[0]));
}

static int padding_index(const vntp_ref_finder_s *rf, uint16_t seq)
{
    for (uint32_t i = 0; i < rf->padding_count; i++)
        if (rf->padding[i] == seq) return (int)i;
    return -1;
}

/* Last GOP entry whose key is at or before n; -1 when none. */
static int gop_for(const vntp_ref_finder_s *rf, uint16_t n)
{
    /* Entries are sorted by key, so the first match from the end is the nearest one. */
    for (int i = (int)rf->gop_count - 1; i >= 0; i--)
        if (!vntp_seq16_ahead(rf->gops[i].key_seq, n)) return i;
    return -1;
}

/* Moves the GOP's covered position over stored padding that continues it. With the position at 103
   and padding 104, 105 and 107 stored, it stops at 105 and 107 stays for later. */
static void padding_update(vntp_ref_finder_s *rf, uint16_t n)
{
    int g = gop_for(rf, n);
    if (g < 0) return;
    rf_gop_s *gop = &rf->gops[g];
    for (int i = 0; i < VNTP_RF_PADDING; i++) {
        int at = padding_index(rf, (uint16_t)(gop->last_pid_padding + 1));
        if (at < 0) break;
        padding_remove_at(rf, (uint32_t)at);
        gop->last_pid_padding++;
    }
    /* Moves the key up before its distance nears half the 16-bit circle, where comparisons would
       flip. A key at 100 is replaced once n reaches 10101. The other entries go as well, so a
       frame ending before n no longer finds a GOP. */
    if ((uint16_t)(n - gop->key_seq) >= RF_REKEY_DISTANCE) {
        rf_gop_s keep = {n, gop->last_pid, gop->last_pid_padding, gop->key_ts};
        rf->gops[0] = keep;
        rf->gop_count = 1;
    }
}

static void gop_remove(vntp_ref_finder_s *rf, uint32_t i)
{
    rf->gop_count--;
    memmove(&rf->gops[i], &rf->gops[i + 1], (rf->gop_count - i) * sizeof(rf->gops[0]));
}

/* Chooses between handing on, waiting and dropping, and fills in the frame's id and reference when
   it can go. It runs again for a stashed frame on each retry. */
static int decide(vntp_ref_finder_s *rf, vntp_rf_frame_s *f)
{
    uint16_t L = f->last_seq, F = f->first_seq;
    if (f->keyframe) {
        for (uint32_t i = 0; i < rf->gop_count;) {
            /* Keys this far ahead would otherwise stay on as the newest entries after the
               numbering moved back. */
            if ((int16_t)(rf->gops[i].key_seq - L) >= RF_GOP_AHEAD_LIMIT) gop_remove(rf, i);
            else i++;
        }
        int exists = 0;
        for (uint32_t i = 0; i < rf->gop_count; i++)
            if (rf->gops[i].key_seq == L) exists = 1;
        /* A repeated keyframe keeps its existing entry and the progress stored there. */
        if (!exists) {
            int add = 1;
            if (rf->gop_count == VNTP_RF_GOPS) {
                /* A full table gives up its oldest key only for a newer one. The freed slot also
                   keeps the shift below inside the array. */
                if (vntp_seq16_ahead(L, rf->gops[0].key_seq)) gop_remove(rf, 0);
                else add = 0;
            }
            if (add) {
                uint32_t i = rf->gop_count;
                while (i > 0 && vntp_seq16_ahead(rf->gops[i - 1].key_seq, L)) i--;
                memmove(&rf->gops[i + 1], &rf->gops[i], (rf->gop_count - i) * sizeof(rf->gops[0]));
                rf_gop_s g = {L, L, L, f->ts};
                rf->gops[i] = g;
                rf->gop_count++;
            }
        }
    }
    /* No key is known yet, so the frame waits for one that it may continue. */
    if (rf->gop_count == 0) return RF_STASH;
    /* The last entry stays whatever its age, so a long GOP can still be continued. */
    while (rf->gop_count > 1 && vntp_ts32_ahead(f->ts - RF_GOP_AGE_TICKS, rf->gops[0].key_ts))
        gop_remove(rf, 0);
    int g = gop_for(rf, L);
    /* The frame ends before all known keys, so there is no entry it could continue. */
    if (g < 0) return RF_DROP;
    rf_gop_s *gop = &rf->gops[g];
    /* After a keyframe ending at 100, a delta frame spanning 101 to 103 passes and refers to 100.
       One starting at 105 then waits until 104 is covered by a frame or by padding. */
    if (!f->keyframe && (uint16_t)(F - 1) != gop->last_pid_padding) return RF_STASH;

    f->id = L;
    f->num_refs = f->keyframe ? 0 : 1;
    /* Read before last_pid moves to L, or the frame would refer to itself. */
    f->refs[0] = unwrap(rf, gop->last_pid);
    /* A repeated keyframe must not pull the position back over frames already handed on. */
    if (vntp_seq16_ahead(L, gop->last_pid)) {
        gop->last_pid = L;
        gop->last_pid_padding = L;
    }
    /* Padding that came before this frame may now join on to it. */
    padding_update(rf, L);
    f->id = unwrap(rf, L);
    return RF_HANDOFF;
}

/* Repeats until a pass hands nothing on, since one frame can be the missing predecessor of another
   that the pass has already gone by. Frames dropped here are released without reaching drop_cb. */
static void retry_stash(vntp_ref_finder_s *rf)
{
    int handed;
    do {
        handed = 0;
        for (uint32_t i = 0; i < rf->stash_count;) {
            vntp_rf_frame_s *f = rf->stash[i];
            int r = decide(rf, f);
            if (r == RF_STASH) {
                i++;
                continue;
            }
            /* Taken out before the callback runs; i stays put because the next frame slides into
               its place. */
            rf->stash_count--;
            memmove(&rf->stash[i], &rf->stash[i + 1], (rf->stash_count - i) * sizeof(rf->stash[0]));
            if (r == RF_HANDOFF) {
                handed = 1;
                if (rf->found_cb) rf->found_cb(rf->found_user, f);
                else discard_payload(rf, f->payload);
            } else {
                discard_payload(rf, f->payload);
            }
            free(f);
        }
    } while (handed);
}

void vntp_ref_finder_manage(vntp_ref_finder_s *rf, const vntp_rf_frame_s *frame)
{
    if (!rf || !frame) return;
    /* A frame starting before the clear point is discarded, unless the clear also goes by time and
       the frame's timestamp is at or after clear_ts. */
    if (rf->clear_seq >= 0 && vntp_seq16_ahead((uint16_t)rf->clear_seq, frame->first_seq) &&
        !(rf->clear_by_ts && (frame->ts == rf->clear_ts || vntp_ts32_ahead(frame->ts, rf->clear_ts)))) {
        discard_payload(rf, frame->payload);
        return;
    }
    vntp_rf_frame_s copy = *frame;
    copy.id = 0;
    copy.num_refs = 0;
    memset(copy.refs, 0, sizeof(copy.refs));
    int r = decide(rf, &copy);
    if (r == RF_HANDOFF) {
        if (rf->found_cb) rf->found_cb(rf->found_user, &copy);
        else discard_payload(rf, copy.payload);
        retry_stash(rf);
    } else if (r == RF_STASH) {
        /* New frames go in at index 0, so the last one is the oldest and makes room. */
        if (rf->stash_count >= VNTP_RF_STASH_LIMIT) {
            vntp_rf_frame_s *old = rf->stash[--rf->stash_count];
            discard_payload(rf, old->payload);
            free(old);
        }
        vntp_rf_frame_s *f = malloc(sizeof(*f));
        if (!f) {
            discard_payload(rf, copy.payload);
            return;
        }
        *f = copy;
        memmove(&rf->stash[1], &rf->stash[0], rf->stash_count * sizeof(rf->stash[0]));
        rf->stash[0] = f;
        rf->stash_count++;
    } else {
        rf->no_gop_drops++;
        if (rf->drop_cb && rf->gop_count > 0)
            rf->drop_cb(rf->drop_user, copy.last_seq, (uint16_t)(rf->gops[0].key_seq - copy.last_seq),
                        copy.keyframe, copy.ts);
        discard_payload(rf, copy.payload);
    }
}

void vntp_ref_finder_padding_received(vntp_ref_finder_s *rf, uint16_t seq)
{
    if (!rf) return;
    /* Padding more than 1000 behind the new number is forgotten: on 1500, entries from 500 up are
       kept. */
    uint16_t floor_seq = (uint16_t)(seq - RF_PADDING_SPAN);
    uint32_t n = 0;
    for (uint32_t i = 0; i < rf->padding_count; i++)
        if (!vntp_seq16_ahead(floor_seq, rf->padding[i])) rf->padding[n++] = rf->padding[i];
    rf->padding_count = n;
    /* Duplicates and numbers that find the table full are not stored, but the update and the retry
       below still run. */
    if (padding_index(rf, seq) < 0 && rf->padding_count < VNTP_RF_PADDING) {
        uint32_t i = rf->padding_count;
        while (i > 0 && vntp_seq16_ahead(rf->padding[i - 1], seq)) i--;
        memmove(&rf->padding[i + 1], &rf->padding[i], (rf->padding_count - i) * sizeof(rf->padding[0]));
        rf->padding[i] = seq;
        rf->padding_count++;
    }
    padding_update(rf, seq);
    retry_stash(rf);
}

/* Sets the limit that manage applies to later frames and purges the stash by sequence number
   alone. GOP entries stay, so newer frames can still continue them. */
void vntp_ref_finder_clear_to(vntp_ref_finder_s *rf, uint16_t seq, int by_ts, uint32_t ts)
{
    if (!rf) return;
    rf->clear_seq = seq;
    rf->clear_by_ts = by_ts != 0;
    rf->clear_ts = ts;
    for (uint32_t i = 0; i < rf->stash_count;) {
        vntp_rf_frame_s *f = rf->stash[i];
        if (!vntp_seq16_ahead(seq, f->first_seq)) {
            i++;
            continue;
        }
        rf->stash_count--;
        memmove(&rf->stash[i], &rf->stash[i + 1], (rf->stash_count - i) * sizeof(rf->stash[0]));
        discard_payload(rf, f->payload);
        free(f);
    }
}

static void discard_stash(vntp_ref_finder_s *rf)
{
    for (uint32_t i = 0; i < rf->stash_count; i++) {
        discard_payload(rf, rf->stash[i]->payload);
        free(rf->stash[i]);
    }
    rf->stash_count = 0;
}

/* Callbacks and discard counters survive a reset; GOPs, padding, the clear point and the
   unwrapping state do not. */
void vntp_ref_finder_reset(vntp_ref_finder_s *rf)
{
    if (!rf) return;
    discard_stash(rf);
    rf->gop_count = 0;
    rf->padding_count = 0;
    rf->clear_seq = -1;
    rf->clear_by_ts = 0;
    rf->clear_ts = 0;
    rf->unwrapped = 0;
    rf->unwrap_last = 0;
    rf->unwrap_has = 0;
}

/* Stashed payloads still go through release_cb, so its user data must outlive this call. */
void vntp_ref_finder_destroy(vntp_ref_finder_s *rf)
{
    if (!rf) return;
    discard_stash(rf);
    free(rf);
}

/* The released count includes the frames counted under no_gop; either output pointer may be NULL. */
void vntp_ref_finder_dropped(const vntp_ref_finder_s *rf, uint64_t *out_released, uint64_t *out_no_gop)
{
    if (out_released) *out_released = rf ? rf->released : 0;
    if (out_no_gop) *out_no_gop = rf ? rf->no_gop_drops : 0;
}

uint32_t vntp_ref_finder_stash_count(const vntp_ref_finder_s *rf) { return rf ? rf->stash_count : 0; }
