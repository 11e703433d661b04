/*
 * Keeps a short list of pictures per lane, sorted by beat, and hands out one per lane for a common
 * target beat. Push files a picture together with its release function, which runs once the ring
 * lets go of it. Pick sets the target from the newest beat of any lane minus a lag, pins what it
 * hands out and discards what it passed. The pins stop push from evicting pictures still in use,
 * and the last target becomes the limit below which push refuses latecomers. One mutex guards this
 * shared state.
 */
#include "recv/vntp_pic_ring.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform_posix.h"

/* The record layout is fixed at build time, so a field added or moved in the header stops the
   build here. */
_Static_assert(sizeof(vntp_picture_s) == 40, "picture record is 40 bytes");
_Static_assert(offsetof(vntp_picture_s, picture) == 24, "picture offset");
_Static_assert(sizeof(vntp_pictures_info_s) == 56, "pictures info is 56 bytes");
_Static_assert(offsetof(vntp_pictures_info_s, picture_spread_us) == 48, "picture spread offset");

/* Undelivered beats a lane may hand out one per pick before the rest are skipped. */
#define PICK_CATCH_UP_BEATS 2

/* The entry holds its picture until release is called with the ctx given at push. */
typedef struct pic_entry_s {
    void *picture;
    uint64_t beat;
    int64_t capture_us;
    void *ctx;
    vntp_pic_release_fn release;
} pic_entry_s;

typedef struct pic_lane_s {
    /* Ascending by beat, with equal beats in order of arrival. Push inserts accordingly, and pick
       stops at the first beat beyond the target. */
    pic_entry_s *entries;
    uint32_t count;
    int64_t last_beat;
    /* Needed because 0 is a valid last_beat. */
    int32_t has_last;
    void *pinned; /* picture handed out by the last pick, NULL = none */
} pic_lane_s;

struct vntp_pic_ring_s {
    vntp_mutex_t *lock;
    pic_lane_s *lanes;
    int32_t lane_count;
    uint32_t depth;
    /* Shared by the lanes, so the furthest one sets the target for the rest. */
    uint64_t newest_beat;
    int32_t has_newest;
    uint64_t cutoff;
    uint64_t picks;
    uint64_t late_dropped;
    uint64_t ring_dropped;
};

static void release_entry(pic_entry_s *e)
{
    if (e->picture && e->release) e->release(e->ctx, e->picture);
}

/* Only closes the hole; the caller must release the entry first or its picture is lost. */
static void lane_remove(pic_lane_s *l, uint32_t i)
{
    l->count--;
    memmove(&l->entries[i], &l->entries[i + 1], (l->count - i) * sizeof(l->entries[0]));
}

static void lane_release_all(pic_lane_s *l)
{
    for (uint32_t i = 0; i < l->count; i++) release_entry(&l->entries[i]);
    l->count = 0;
    l->pinned = NULL;
}

vntp_pic_ring_s *vntp_pic_ring_create(int32_t lanes, uint32_t depth)
{
    /* Zero and negative counts also become one lane. */
    if (lanes < 2) lanes = 1;
    if (lanes > VNTP_PIC_RING_MAX_LANES) return NULL;
    if (depth < 2) depth = 1;
    vntp_pic_ring_s *r = calloc(1, sizeof(*r));
    if (!r) return NULL;
    r->lock = vntp_mutex_create();
    r->lanes = calloc((size_t)lanes, sizeof(*r->lanes));
    int ok = r->lock && r->lanes;
    for (int32_t i = 0; ok && i < lanes; i++)
        ok = (r->lanes[i].entries = calloc(depth, sizeof(pic_entry_s))) != NULL;
    if (!ok) {
        /* The lane array starts zeroed, so lanes that were not reached hold NULL and can be freed
           like the others. */
        if (r->lanes)
            for (int32_t i = 0; i < lanes; i++) free(r->lanes[i].entries);
        free(r->lanes);
        if (r->lock) vntp_mutex_destroy(r->lock);
        free(r);
        return NULL;
    }
    r->lane_count = lanes;
    r->depth = depth;
    return r;
}

/* Takes no lock, so no other thread may still be using the ring. */
void vntp_pic_ring_destroy(vntp_pic_ring_s *r)
{
    if (!r) return;
    for (int32_t i = 0; i < r->lane_count; i++) {
        lane_release_all(&r->lanes[i]);
        free(r->lanes[i].entries);
    }
    free(r->lanes);
    vntp_mutex_destroy(r->lock);
    free(r);
}

int vntp_pic_ring_set_lanes(vntp_pic_ring_s *r, int32_t lanes)
{
    if (!r || lanes > VNTP_PIC_RING_MAX_LANES) return -1;
    if (lanes < 2) lanes = 1;
    vntp_mutex_lock(r->lock);
    if (lanes < r->lane_count) {
        for (int32_t i = lanes; i < r->lane_count; i++) {
            lane_release_all(&r->lanes[i]);
            free(r->lanes[i].entries);
            /* The array keeps its length when lanes are removed. Zeroing clears the stale pointers
               and the delivery history. */
            memset(&r->lanes[i], 0, sizeof(r->lanes[i]));
        }
    } else if (lanes > r->lane_count) {
        pic_lane_s *na = calloc((size_t)lanes, sizeof(*na));
        int ok = na != NULL;
        /* New lanes are built in a separate array, so a failed allocation leaves the ring as it
           was and returns -3. */
        for (int32_t i = r->lane_count; ok && i < lanes; i++)
            ok = (na[i].entries = calloc(r->depth, sizeof(pic_entry_s))) != NULL;
        if (!ok) {
            if (na)
                for (int32_t i = r->lane_count; i < lanes; i++) free(na[i].entries);
            free(na);
            vntp_mutex_unlock(r->lock);
            return -3;
        }
        /* The copy moves the entry arrays to the new lanes, so only the old outer array is freed. */
        memcpy(na, r->lanes, (size_t)r->lane_count * sizeof(*na));
        free(r->lanes);
        r->lanes = na;
    }
    r->lane_count = lanes;
    vntp_mutex_unlock(r->lock);
    return 0;
}

int vntp_pic_ring_set_depth(vntp_pic_ring_s *r, uint32_t depth)
{
    if (!r || depth == 0) return -1;
    vntp_mutex_lock(r->lock);
    if (depth > r->depth) {
        for (int32_t i = 0; i < r->lane_count; i++) {
            /* If a later lane fails, the earlier ones keep their larger arrays. r->depth is still
               the old value, so the ring stays consistent. */
            pic_entry_s *grown = realloc(r->lanes[i].entries, depth * sizeof(pic_entry_s));
            if (!grown) {
                vntp_mutex_unlock(r->lock);
                return -3;
            }
            r->lanes[i].entries = grown;
        }
    } else {
        for (int32_t i = 0; i < r->lane_count; i++) {
            pic_lane_s *l = &r->lanes[i];
            /* Oldest entries go first: 5 held and a depth of 3 release two. A pin is cleared when
               its picture is among them. */
            while (l->count > depth) {
                if (l->entries[0].picture == l->pinned) l->pinned = NULL;
                release_entry(&l->entries[0]);
                lane_remove(l, 0);
                r->ring_dropped++;
            }
        }
    }
    r->depth = depth;
    vntp_mutex_unlock(r->lock);
    return 0;
}

/* With r and pic present, the ring takes the picture over on every path: it is either stored or
   released before the call returns. If either is NULL, release is not called. */
void vntp_pic_ring_push(vntp_pic_ring_s *r, const vntp_picture_s *pic, void *ctx, vntp_pic_release_fn release)
{
    if (!r || !pic) return;
    vntp_mutex_lock(r->lock);
    if (pic->lane < 0 || pic->lane >= r->lane_count) {
        vntp_mutex_unlock(r->lock);
        if (release) release(ctx, pic->picture);
        return;
    }
    uint64_t beat = (uint64_t)pic->beat;
    /* A beat below the last target is too late. With a cutoff of 50, beat 49 is released and 50
       still enters. */
    if (r->picks > 0 && beat < r->cutoff) {
        r->late_dropped++;
        vntp_mutex_unlock(r->lock);
        if (release) release(ctx, pic->picture);
        return;
    }
    pic_lane_s *l = &r->lanes[pic->lane];
    if (l->count >= r->depth) {
        /* The oldest entry that is not the picture the host got at the last pick. */
        uint32_t victim = 0;
        while (victim < l->count && l->pinned && l->entries[victim].picture == l->pinned) victim++;
        if (victim == l->count) {
            /* Only the pinned picture is held (depth 1): the new one cannot enter. */
            r->ring_dropped++;
            vntp_mutex_unlock(r->lock);
            if (release) release(ctx, pic->picture);
            return;
        }
        /* Runs the release function with the lock held, unlike the refused pictures above, which
           are released after unlocking. */
        release_entry(&l->entries[victim]);
        lane_remove(l, victim);
        r->ring_dropped++;
    }
    /* Searching from the end puts an equal beat after those already held. Among beats 3, 5, 5 a
       new 5 goes to index 3 and a new 4 to index 1. */
    uint32_t at = l->count;
    while (at > 0 && l->entries[at - 1].beat > beat) at--;
    /* The eviction above left room for one more entry. */
    memmove(&l->entries[at + 1], &l->entries[at], (l->count - at) * sizeof(l->entries[0]));
    pic_entry_s e = {pic->picture, beat, pic->capture_us, ctx, release};
    l->entries[at] = e;
    l->count++;
    if (!r->has_newest || beat > r->newest_beat) {
        r->newest_beat = beat;
        r->has_newest = 1;
    }
    vntp_mutex_unlock(r->lock);
}

/* Returns 0 with out and info unwritten if out is too small or nothing was pushed since the last
   reset, else 1, even when some lanes are empty. The beat argument is only copied into info and
   does not affect the choice. The pictures stay owned by the ring. */
int vntp_pic_ring_pick(vntp_pic_ring_s *r, int64_t lag, int64_t beat, vntp_picture_s *out, int32_t out_cap,
                       vntp_pictures_info_s *info, int64_t beat_spread_us)
{
    if (!r || !out || !info) return 0;
    vntp_mutex_lock(r->lock);
    if (out_cap < r->lane_count || !r->has_newest) {
        vntp_mutex_unlock(r->lock);
        return 0;
    }
    uint64_t ulag = lag > 0 ? (uint64_t)lag : 0;
    /* Clamped at 0 to avoid wrapping: newest 100 with lag 3 gives 97, and with lag 200 gives 0. */
    uint64_t target = r->newest_beat < ulag ? 0 : r->newest_beat - ulag;
    memset(info, 0, sizeof(*info));
    info->struct_size = (uint32_t)sizeof(*info);
    info->beat = beat;
    info->lanes = r->lane_count;
    info->beat_spread_us = beat_spread_us;
    int have = 0;
    int64_t lo = 0, hi = 0;
    uint32_t passed[VNTP_PIC_RING_MAX_LANES] = {0};
    for (int32_t i = 0; i < r->lane_count; i++) {
        pic_lane_s *l = &r->lanes[i];
        memset(&out[i], 0, sizeof(out[i]));
        out[i].lane = i;
        /* The previous pick's picture loses its protection here, even if the lane is now empty. */
        l->pinned = NULL;
        if (l->count == 0) {
            info->empty++;
            continue;
        }
        pic_entry_s *e;
        /* Everything held is ahead of the target, so the oldest is shown early. last_beat is left
           alone, so this beat still counts as undelivered later. */
        if (l->entries[0].beat > target) {
            info->inexact++;
            e = &l->entries[0];
        } else {
            /* The next beat this lane has not delivered yet, so that a picture decoded just
             * before a newer one is not passed over; a backlog of more than a few beats is
             * skipped to the newest. Of entries with one beat the last is delivered. */
            uint32_t newest = 0, first = 0, beats = 0;
            for (uint32_t k = 0; k < l->count && l->entries[k].beat <= target; k++) {
                newest = k;
                /* Delivered beats add nothing to the backlog but still move newest, so a lane with
                   nothing new repeats its latest picture. */
                if (l->has_last && (int64_t)l->entries[k].beat <= l->last_beat) continue;
                if (beats == 0 || l->entries[k].beat != l->entries[k - 1].beat) beats++;
                if (beats == 1) first = k;
            }
            /* With beats 7 to 10 held and target 10, a last beat of 8 leaves two undelivered and 9
               is chosen. A last beat of 7 leaves three, so the lane skips to 10. */
            const uint32_t k = beats >= 1 && beats <= PICK_CATCH_UP_BEATS ? first : newest;
            passed[i] = k;
            e = &l->entries[k];
            /* A repeat is also counted as exact or inexact below. */
            if (l->has_last && (int64_t)e->beat == l->last_beat) info->repeats++;
            if (e->beat == target) info->exact++;
            else info->inexact++;
            l->last_beat = (int64_t)e->beat;
            l->has_last = 1;
        }
        out[i].beat = (int64_t)e->beat;
        out[i].capture_us = e->capture_us;
        out[i].picture = e->picture;
        l->pinned = e->picture;
        /* The spread covers only lanes that gave a picture; capture times 1000 and 1400 yield 400. */
        if (!have || e->capture_us < lo) lo = e->capture_us;
        if (!have || e->capture_us > hi) hi = e->capture_us;
        have = 1;
    }
    info->picture_spread_us = have ? hi - lo : 0;
    /* Entries before the delivered one are passed. */
    for (int32_t i = 0; i < r->lane_count; i++) {
        pic_lane_s *l = &r->lanes[i];
        /* The chosen entry moves to the front and stays in the lane, so the next pick can repeat
           it. */
        for (uint32_t n = 0; n < passed[i] && l->count >= 2; n++) {
            release_entry(&l->entries[0]);
            lane_remove(l, 0);
        }
    }
    r->cutoff = target;
    r->picks++;
    vntp_mutex_unlock(r->lock);
    return 1;
}

/* After this call push may evict the pictures from the last pick. */
void vntp_pic_ring_unpin(vntp_pic_ring_s *r)
{
    if (!r) return;
    vntp_mutex_lock(r->lock);
    for (int32_t i = 0; i < r->lane_count; i++) r->lanes[i].pinned = NULL;
    vntp_mutex_unlock(r->lock);
}

/* Releases the stored pictures, pinned ones included, and forgets the beat history so that
   numbering may start again from a low beat. The two drop counters are kept. */
void vntp_pic_ring_reset(vntp_pic_ring_s *r)
{
    if (!r) return;
    vntp_mutex_lock(r->lock);
    for (int32_t i = 0; i < r->lane_count; i++) {
        lane_release_all(&r->lanes[i]);
        r->lanes[i].last_beat = 0;
        r->lanes[i].has_last = 0;
    }
    r->newest_beat = 0;
    r->has_newest = 0;
    r->cutoff = 0;
    r->picks = 0;
    vntp_mutex_unlock(r->lock);
}

/* The counters are read under the lock: the push threads write them. */
static uint64_t read_counter(const vntp_pic_ring_s *r, const uint64_t *field)
{
    if (!r) return 0;
    vntp_mutex_lock(r->lock);
    uint64_t v = *field;
    vntp_mutex_unlock(r->lock);
    return v;
}

uint64_t vntp_pic_ring_late_dropped(const vntp_pic_ring_s *r)
{
    /* The check comes first so that no member address is formed from a NULL ring. */
    return r ? read_counter(r, &r->late_dropped) : 0;
}
uint64_t vntp_pic_ring_ring_dropped(const vntp_pic_ring_s *r)
{
    return r ? read_counter(r, &r->ring_dropped) : 0;
}
uint64_t vntp_pic_ring_picks(const vntp_pic_ring_s *r) { return r ? read_counter(r, &r->picks) : 0; }
