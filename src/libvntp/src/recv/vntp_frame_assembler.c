/* Reassembles video frames from depacketized packets that may arrive late, twice or out of order.
   An insert copies the packet into a ring slot chosen by its sequence number, updates the missing
   set and starts a search there; at a marker the search walks back to the frame's first packet,
   joins the data and calls the frame callback. H.265 runs are followed by tracks, other types by
   the slots' continuous flags. Callbacks run inside the insert calls and no lock is taken, so
   calls on one object must not overlap. */
#define VNTP_LOG_SRC "src/recv/vntp_frame_assembler"
#include "recv/vntp_frame_assembler.h"

#include <stdlib.h>
#include <string.h>

#include "core/vntp_log.h"
#include "util/vntp_bitstream.h"
#include "util/vntp_seq_order.h"

#define WPB_MAX_NALUS 512
#define WPB_MISSING_SPAN 1000
#define WPB_PADDING_SPAN 512
#define WPB_RESTART_DISTANCE 1024
#define WPB_BUF_BYTES 2048 /* packet copies up to this size come from the spare list */
#define WPB_SPARE_MAX 512

/* A spare buffer stores the list link in its own first bytes, so buffers are allocated at the full
   union size even for a short packet. */
typedef union wpb_buf_u {
    union wpb_buf_u *next;
    uint8_t bytes[WPB_BUF_BYTES];
} wpb_buf_u;

/* A slot owns data until slot_free or emit releases it. len must stay as it was when the buffer
   was obtained, since slot_free uses it to pick between the spare list and free. */
typedef struct wpb_slot_s {
    uint32_t used;
    uint32_t continuous;
    uint16_t seq;
    uint32_t ts;
    uint8_t pt;
    uint64_t capture_us;
    uint64_t arrival_us;
    int32_t nacked;
    uint32_t frame_start, marker, keyframe, has_sps, has_pps, has_idr;
    uint32_t len;
    uint8_t *data;
} wpb_slot_s;

/* Numbers without duplicates, oldest first in circular order; the general search relies on v[0]
   being the oldest missing one. */
typedef struct wpb_set_s {
    uint16_t v[VNTP_WPB_SLOTS];
    uint32_t count;
} wpb_set_s;

struct vntp_wpb_s {
    vntp_wpb_frame_cb frame_cb;
    void *frame_user;
    vntp_wpb_kfr_cb kfr_cb;
    void *kfr_user;
    wpb_slot_s *slots;
    uint8_t *assembly;
    uint16_t first_seq;
    uint32_t first_received;
    /* Set by vntp_wpb_clear_to: from then on packets before first_seq are refused instead of
       moving it back. */
    uint32_t cleared_to_first;
    int64_t newest_seq;
    wpb_set_s missing;
    wpb_set_s padding;
    uint32_t sps_pps_idr_is_key;
    /* Unwrapped last number of a continuous run, INT64_MIN when unused. */
    int64_t h265_tracks[VNTP_WPB_H265_TRACKS];
    int32_t h265_cursor;
    int64_t h265_unwrapped;
    uint16_t h265_last;
    uint32_t h265_has_last;
    uint16_t recent_ends[VNTP_WPB_RECENT_ENDS];
    uint32_t recent_count;
    uint32_t recent_write;
    uint32_t idr_no_ps_logged;
    uint32_t idr_no_ps_frames;
    uint32_t h265_ps_seen; /* a frame brought VPS, SPS and PPS since the last clear */
    wpb_buf_u *spare;      /* packet buffers kept for reuse */
    uint32_t spare_count;
};

/* ---- sorted circular sets ---------------------------------------------- */

static int set_has(const wpb_set_s *s, uint16_t x)
{
    for (uint32_t i = 0; i < s->count; i++)
        if (s->v[i] == x) return 1;
    return 0;
}

static void set_insert(wpb_set_s *s, uint16_t x)
{
    if (s->count >= VNTP_WPB_SLOTS || set_has(s, x)) return;
    uint32_t i = s->count;
    while (i > 0 && vntp_seq16_ahead(s->v[i - 1], x)) i--;
    memmove(&s->v[i + 1], &s->v[i], (s->count - i) * sizeof(s->v[0]));
    s->v[i] = x;
    s->count++;
}

static void set_remove(wpb_set_s *s, uint16_t x)
{
    for (uint32_t i = 0; i < s->count; i++) {
        if (s->v[i] != x) continue;
        s->count--;
        memmove(&s->v[i], &s->v[i + 1], (s->count - i) * sizeof(s->v[0]));
        return;
    }
}

/* Removes the numbers older than x. */
static void set_drop_older(wpb_set_s *s, uint16_t x)
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < s->count; i++)
        if (!vntp_seq16_ahead(x, s->v[i])) s->v[n++] = s->v[i];
    s->count = n;
}

/* Removes the numbers at or before x. */
static void set_drop_upto(wpb_set_s *s, uint16_t x)
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < s->count; i++)
        if (vntp_seq16_ahead(s->v[i], x)) s->v[n++] = s->v[i];
    s->count = n;
}

/* Removes the numbers from a to b (circular, inclusive). */
static void set_drop_range(wpb_set_s *s, uint16_t a, uint16_t b)
{
    /* Distance from a handles the wrap: for 65534 to 1 the span is 3, so 0 at distance 2 goes and
       5 at distance 7 stays. */
    uint16_t span = (uint16_t)(b - a);
    uint32_t n = 0;
    for (uint32_t i = 0; i < s->count; i++)
        if ((uint16_t)(s->v[i] - a) > span) s->v[n++] = s->v[i];
    s->count = n;
}

/* ---- records ------------------------------------------------------------- */

static uint8_t *buf_get(vntp_wpb_s *w, size_t len)
{
    if (len > WPB_BUF_BYTES) return malloc(len);
    wpb_buf_u *b = w->spare;
    if (!b) return malloc(sizeof *b);
    w->spare = b->next;
    w->spare_count--;
    return b->bytes;
}

static void slot_free(vntp_wpb_s *w, wpb_slot_s *sl)
{
    /* The size test mirrors buf_get, which makes larger copies at their exact size; those must not
       enter the list. The limit of 512 keeps the list to 1 MiB. */
    if (sl->data && sl->len <= WPB_BUF_BYTES && w->spare_count < WPB_SPARE_MAX) {
        wpb_buf_u *b = (wpb_buf_u *)(void *)sl->data;
        b->next = w->spare;
        w->spare = b;
        w->spare_count++;
    } else {
        free(sl->data);
    }
    memset(sl, 0, sizeof(*sl));
}

/* The H.265 unwrap state, the spare buffers, the callbacks and the IDR counters survive. With
   newest_seq at -1 the next packet starts afresh and lists no gap before it. */
static void clear_internal(vntp_wpb_s *w)
{
    for (uint32_t i = 0; i < VNTP_WPB_SLOTS; i++)
        if (w->slots[i].used) slot_free(w, &w->slots[i]);
    w->first_received = 0;
    w->cleared_to_first = 0;
    w->missing.count = 0;
    w->padding.count = 0;
    w->recent_count = 0;
    w->newest_seq = -1;
    for (int k = 0; k < VNTP_WPB_H265_TRACKS; k++) w->h265_tracks[k] = INT64_MIN;
    w->h265_cursor = 0;
    w->h265_ps_seen = 0;
}

vntp_wpb_s *vntp_wpb_create(vntp_wpb_frame_cb frame_cb, void *user)
{
    vntp_wpb_s *w = calloc(1, sizeof(*w));
    if (!w) return NULL;
    w->slots = calloc(VNTP_WPB_SLOTS, sizeof(*w->slots));
    w->assembly = malloc(VNTP_WPB_ASSEMBLY_BYTES);
    if (!w->slots || !w->assembly) {
        free(w->slots);
        free(w->assembly);
        free(w);
        return NULL;
    }
    w->frame_cb = frame_cb;
    w->frame_user = user;
    /* Zeroed memory is not yet the empty state: newest_seq must be -1 and the tracks INT64_MIN. */
    clear_internal(w);
    return w;
}

void vntp_wpb_set_kfr_cb(vntp_wpb_s *w, vntp_wpb_kfr_cb cb, void *user)
{
    if (!w) return;
    w->kfr_cb = cb;
    w->kfr_user = user;
}

void vntp_wpb_reset(vntp_wpb_s *w)
{
    if (w) clear_internal(w);
}

void vntp_wpb_destroy(vntp_wpb_s *w)
{
    if (!w) return;
    /* Comes first because freeing the slots puts buffers on the spare list, which the loop then
       empties. */
    clear_internal(w);
    while (w->spare) {
        wpb_buf_u *b = w->spare;
        w->spare = b->next;
        free(b);
    }
    free(w->slots);
    free(w->assembly);
    free(w);
}

void vntp_wpb_force_sps_pps_idr(vntp_wpb_s *w, int on)
{
    if (w) w->sps_pps_idr_is_key = on != 0;
}

uint32_t vntp_wpb_idr_no_ps_frames(const vntp_wpb_s *w) { return w ? w->idr_no_ps_frames : 0; }
uint32_t vntp_wpb_missing_count(const vntp_wpb_s *w) { return w ? w->missing.count : 0; }

static wpb_slot_s *slot_of(vntp_wpb_s *w, uint16_t seq) { return &w->slots[seq % VNTP_WPB_SLOTS]; }

static int holds(vntp_wpb_s *w, uint16_t seq)
{
    const wpb_slot_s *sl = slot_of(w, seq);
    return sl->used && sl->seq == seq;
}

/* ---- missing set ---------------------------------------------------------- */

static void update_missing(vntp_wpb_s *w, uint16_t seq)
{
    if (w->newest_seq < 0) {
        w->newest_seq = seq;
        return;
    }
    uint16_t newest = (uint16_t)w->newest_seq;
    if (!vntp_seq16_ahead(seq, newest)) {
        set_remove(&w->missing, seq);
        return;
    }
    uint16_t floor_seq = (uint16_t)(seq - WPB_MISSING_SPAN);
    set_drop_older(&w->missing, floor_seq);
    /* Going from 10 to 14 lists 11, 12 and 13. A long jump starts at the floor instead: from 10 to
       5000 the list begins at 4001, as far as the set has room. Appending keeps the order because
       the new numbers are ahead of those listed. */
    uint16_t start = vntp_seq16_ahead(floor_seq, newest) ? floor_seq : newest;
    for (uint16_t n = (uint16_t)(start + 1); n != seq; n++) {
        if (w->missing.count >= VNTP_WPB_SLOTS) break;
        w->missing.v[w->missing.count++] = n;
    }
    w->newest_seq = seq;
}

/* ---- emit ------------------------------------------------------------------ */

static void emit(vntp_wpb_s *w, uint16_t first, uint16_t last, int key)
{
    uint32_t total = 0;
    int too_big = 0;
    wpb_slot_s *f = slot_of(w, first);
    uint8_t pt = f->pt;
    uint32_t ts = f->ts;
    /* Capture time comes from the first packet, arrival time from the latest one, and nacked is
       the highest count. A frame over the assembly size skips the callback, but its slots are
       still freed, so the search can go on. */
    uint64_t capture = f->capture_us, arrival = 0;
    int32_t nacked = 0;
    uint16_t n = (uint16_t)(last - first + 1);
    for (uint16_t i = 0; i < n; i++) {
        wpb_slot_s *sl = slot_of(w, (uint16_t)(first + i));
        if (sl->arrival_us > arrival) arrival = sl->arrival_us;
        if (sl->nacked > nacked) nacked = sl->nacked;
        if (!too_big) {
            if ((uint64_t)total + sl->len > VNTP_WPB_ASSEMBLY_BYTES) {
                too_big = 1;
            } else {
                memcpy(w->assembly + total, sl->data, sl->len);
                total += sl->len;
            }
        }
    }
    /* The callback gets the shared assembly buffer, which the next frame overwrites, so it must
       copy what it keeps. */
    if (too_big) VNTP_LOGW("wpb: 帧超 %u 丢弃", (unsigned)VNTP_WPB_ASSEMBLY_BYTES);
    else if (w->frame_cb)
        w->frame_cb(w->frame_user, pt, key, ts, capture, arrival, nacked, first, last, w->assembly, total);
    for (uint16_t i = 0; i < n; i++) slot_free(w, slot_of(w, (uint16_t)(first + i)));
    w->recent_ends[w->recent_write] = last;
    w->recent_write = (w->recent_write + 1) % VNTP_WPB_RECENT_ENDS;
    if (w->recent_count < VNTP_WPB_RECENT_ENDS) w->recent_count++;
}

static int recent_end(const vntp_wpb_s *w, uint16_t seq)
{
    for (uint32_t i = 0; i < w->recent_count; i++)
        if (w->recent_ends[i] == seq) return 1;
    return 0;
}

/* ---- H.265 rules ------------------------------------------------------------ */

typedef struct h265_flags_s {
    int irap, vps, sps, pps;
} h265_flags_s;

static void scan_h265(const wpb_slot_s *sl, h265_flags_s *fl)
{
    vntp_nalu_span_s spans[WPB_MAX_NALUS];
    size_t n = vntp_annexb_find_nalus(sl->data, sl->len, spans, WPB_MAX_NALUS);
    for (size_t i = 0; i < n; i++) {
        if (spans[i].size < 1) continue;
        uint8_t b = sl->data[spans[i].offset];
        uint8_t type = (uint8_t)((b >> 1) & 0x3F);
        if ((b & 0x70) == 0x20 && type >= 16 && type <= 23) fl->irap = 1;
        if (type == 32) fl->vps = 1;
        if (type == 33) fl->sps = 1;
        if (type == 34) fl->pps = 1;
    }
}

static int has_vps(const wpb_slot_s *sl)
{
    h265_flags_s fl = {0, 0, 0, 0};
    scan_h265(sl, &fl);
    return fl.vps;
}

/* 1 and the key flag when the frame may be emitted; 0 when an IRAP lacks
 * parameter sets. An IRAP (a CRA in an open GOP, say) whose sender repeats the
 * parameter sets only before IDR pictures is decodable with the ones seen
 * earlier, so it needs them in its own packets only until a frame brought them. */
static int check_h265(vntp_wpb_s *w, uint16_t first, uint16_t last, int *key)
{
    h265_flags_s fl = {0, 0, 0, 0};
    uint16_t n = (uint16_t)(last - first + 1);
    for (uint16_t i = 0; i < n; i++) {
        scan_h265(slot_of(w, (uint16_t)(first + i)), &fl);
        /* Tested after each packet, so parameter sets must come before the IRAP slice or in the
           same packet, unless an earlier frame brought them. A frame refused here stays in its
           slots. */
        if (fl.irap && !(fl.vps && fl.sps && fl.pps) && !w->h265_ps_seen) return 0;
    }
    if (fl.vps && fl.sps && fl.pps) w->h265_ps_seen = 1;
    *key = fl.irap;
    return 1;
}

/* First number of the frame ending at marker: back while the previous number
 * is held with the same timestamp. */
static uint16_t walk_back_by_seq(vntp_wpb_s *w, uint16_t marker, uint32_t ts)
{
    uint16_t s = marker;
    for (int steps = 0; steps < VNTP_WPB_SLOTS - 1; steps++) {
        uint16_t p = (uint16_t)(s - 1);
        if (!holds(w, p) || slot_of(w, p)->ts != ts) break;
        s = p;
    }
    return s;
}

static int64_t h265_unwrap(vntp_wpb_s *w, uint16_t s)
{
    if (!w->h265_has_last) {
        w->h265_unwrapped = s;
        w->h265_has_last = 1;
    } else {
        /* Adds the signed circular step to a running 64-bit number: after 65535, 1 becomes 65537
           and a late 0 then gives 65536. Tracks can thus be matched by plain equality. */
        int64_t d = vntp_seq16_ahead(s, w->h265_last) || s == w->h265_last
                        ? (int64_t)(uint16_t)(s - w->h265_last)
                        : -(int64_t)(uint16_t)(w->h265_last - s);
        w->h265_unwrapped += d;
    }
    w->h265_last = s;
    return w->h265_unwrapped;
}

static int find_track(const vntp_wpb_s *w, int64_t prev)
{
    for (int k = 0; k < VNTP_WPB_H265_TRACKS; k++)
        if (w->h265_tracks[k] != INT64_MIN && w->h265_tracks[k] == prev) return k;
    return -1;
}

static void search_h265(vntp_wpb_s *w, uint16_t s)
{
    int64_t u = h265_unwrap(w, s);
    int k = find_track(w, u - 1);
    if (k < 0) {
        /* With no track ending just before this packet, a new one opens if its data holds a VPS;
           otherwise the packet waits in its slot. */
        if (!has_vps(slot_of(w, s))) return;
        k = w->h265_cursor;
        w->h265_tracks[k] = u;
        w->h265_cursor = (w->h265_cursor + 1) % VNTP_WPB_H265_TRACKS;
    }
    /* Goes on through packets that came early: with a track at 20 and 22 and 23 held, the arrival
       of 21 moves it to 23 in one call. */
    for (int64_t n = u; n < u + VNTP_WPB_SLOTS; n++) {
        uint16_t q = (uint16_t)n;
        if (!holds(w, q)) return;
        wpb_slot_s *sl = slot_of(w, q);
        w->h265_tracks[k] = n;
        sl->continuous = 1;
        if (!sl->marker) continue;
        uint16_t first = walk_back_by_seq(w, q, sl->ts);
        int key = 0;
        /* The track already points at q, so the next packet still continues the run after a
           refused frame. */
        if (!check_h265(w, first, q, &key)) return;
        emit(w, first, q, key);
        set_drop_upto(&w->missing, q);
    }
}

/* ---- general search --------------------------------------------------------- */

static void search_general(vntp_wpb_s *w, uint16_t s0)
{
    uint16_t s = s0;
    for (int iter = 0; iter < VNTP_WPB_SLOTS; iter++, s++) {
        if (set_has(&w->padding, s)) continue;
        if (!holds(w, s)) return;
        wpb_slot_s *sl = slot_of(w, s);
        uint16_t prev = (uint16_t)(s - 1);
        /* A packet joins the run when it starts a frame, or when the one before is held, has the
           same time stamp and is itself continuous. H.264 is looser: a held neighbour with another
           time stamp is enough. */
        int start_ok = sl->frame_start != 0;
        if (!start_ok && holds(w, prev)) {
            wpb_slot_s *pv = slot_of(w, prev);
            if (pv->ts == sl->ts) start_ok = pv->continuous != 0;
            else start_ok = sl->pt == VNTP_PT_H264;
        } else if (!start_ok) {
            start_ok = sl->pt == VNTP_PT_H264 && recent_end(w, prev);
        }
        if (!start_ok) return;
        sl->continuous = 1;
        if (!sl->marker) continue;

        uint32_t ts = sl->ts;
        uint16_t first = s;
        int key = 0;
        if (sl->pt == VNTP_PT_H264) {
            uint32_t sps = 0, pps = 0, idr = 0;
            /* The walk back compares time stamps and stops at an empty slot, gathering the flags
               of the packets it passes. The step limit keeps it to one turn of the ring. */
            uint32_t pos = s % VNTP_WPB_SLOTS;
            for (int steps = 0;; steps++) {
                wpb_slot_s *v = &w->slots[pos];
                sps |= v->has_sps;
                pps |= v->has_pps;
                idr |= v->has_idr;
                if (steps == VNTP_WPB_SLOTS - 1) break;
                uint32_t pp = (pos + VNTP_WPB_SLOTS - 1) % VNTP_WPB_SLOTS;
                if (!w->slots[pp].used || w->slots[pp].ts != ts) break;
                pos = pp;
                first--;
            }
            /* An IDR picture counts as key by itself, unless vntp_wpb_force_sps_pps_idr asks for
               SPS and PPS in the same frame too. */
            key = idr && (!w->sps_pps_idr_is_key || (sps && pps));
            if (idr && !(sps && pps)) {
                w->idr_no_ps_frames++;
                if (!w->idr_no_ps_logged) {
                    VNTP_LOGW(
                        "wpb: IDR frame without parameter sets (sps=%u pps=%u) is delivered as a key frame; "
                        "a real decoder cannot decode it",
                        (unsigned)sps, (unsigned)pps);
                    w->idr_no_ps_logged = 1;
                }
            } else if (idr) {
                w->idr_no_ps_logged = 0;
            }
            /* A delta frame may depend on pictures before it, so it waits while an earlier number
               is missing: with first at 100, a missing 97 holds it back and 105 alone does not. A
               key frame goes out regardless, and the older numbers are then dropped. */
            if (!key && w->missing.count > 0 && !vntp_seq16_ahead(w->missing.v[0], first)) return;
        } else if (sl->pt == VNTP_PT_H265) {
            int steps = 0;
            for (; steps < VNTP_WPB_SLOTS - 1; steps++) {
                uint32_t pp = (uint32_t)((uint16_t)(first - 1)) % VNTP_WPB_SLOTS;
                if (!w->slots[pp].used || w->slots[pp].ts != ts) break;
                first--;
            }
            if (steps == VNTP_WPB_SLOTS - 1) continue;
            if (!check_h265(w, first, s, &key)) return;
        } else {
            /* For other types the walk back looks for frame_start and gives up at an empty slot;
               the packets then stay in place and the search moves on. */
            int found = 0;
            for (int steps = 0; steps < VNTP_WPB_SLOTS; steps++) {
                wpb_slot_s *v = slot_of(w, first);
                if (!v->used) break;
                key |= v->keyframe != 0;
                if (v->frame_start) {
                    found = 1;
                    break;
                }
                first--;
            }
            if (!found) continue;
        }
        emit(w, first, s, key);
        /* Numbers up to the emitted frame are no longer waited for. The loop goes on, so several
           complete frames can leave in one call. */
        set_drop_upto(&w->missing, s);
        set_drop_range(&w->padding, s0, s);
    }
}

static void search(vntp_wpb_s *w, uint16_t s)
{
    if (holds(w, s) && slot_of(w, s)->pt == VNTP_PT_H265) search_h265(w, s);
    else search_general(w, s);
}

/* ---- entry points -------------------------------------------------------- */

void vntp_wpb_insert(vntp_wpb_s *w, uint16_t seq, int marker, uint32_t ts, uint8_t pt, uint64_t capture_us,
                     uint64_t arrival_us, int32_t nacked, const vntp_payload_desc_s *desc,
                     const uint8_t *data, size_t len)
{
    if (!w || !desc || !data) return;
    if (!w->first_received) {
        w->first_seq = seq;
        w->first_received = 1;
    } else if (vntp_seq16_ahead(w->first_seq, seq)) {
        if (w->cleared_to_first) return;
        /* Before any clear_to, an older packet moves first_seq back, but from 1024 numbers back it
           counts as a restart and empties the buffer. With first_seq at 5000, 4990 moves it and
           100 clears. */
        if ((uint16_t)(w->first_seq - seq) >= WPB_RESTART_DISTANCE) {
            clear_internal(w);
            w->first_received = 1;
        }
        w->first_seq = seq;
    }
    wpb_slot_s *sl = slot_of(w, seq);
    if (sl->used) {
        /* In an occupied slot, an H.265 packet with a later time stamp replaces the old one, and
           others, duplicates included, are dropped. For the rest the same number is a duplicate,
           while a different one means the ring came round onto undelivered data: the buffer is
           cleared, a key frame requested and this packet dropped too. */
        if (pt == VNTP_PT_H265) {
            if (!vntp_ts32_ahead(ts, sl->ts)) return;
            slot_free(w, sl);
        } else {
            if (sl->seq == seq) return;
            VNTP_LOGW("wpb: 缓冲溢出，强清并请关键帧");
            clear_internal(w);
            if (w->kfr_cb) w->kfr_cb(w->kfr_user);
            return;
        }
    }
    if (len > UINT32_MAX) return;
    uint8_t *copy = buf_get(w, len);
    if (!copy) return;
    if (len) memcpy(copy, data, len);
    sl->used = 1;
    sl->continuous = 0;
    sl->seq = seq;
    sl->ts = ts;
    sl->pt = pt;
    sl->capture_us = capture_us;
    sl->arrival_us = arrival_us;
    sl->nacked = nacked > 0 ? nacked : 0;
    sl->marker = marker != 0;
    sl->frame_start = desc->frame_start != 0;
    sl->keyframe = desc->keyframe != 0;
    sl->has_sps = desc->has_sps != 0;
    sl->has_pps = desc->has_pps != 0;
    sl->has_idr = desc->has_idr != 0;
    sl->len = (uint32_t)len;
    sl->data = copy;
    /* Must come before the search, which would hold back a delta frame while this number is still
       listed as missing. */
    update_missing(w, seq);
    set_drop_older(&w->padding, (uint16_t)(seq - WPB_PADDING_SPAN));
    search(w, seq);
}

void vntp_wpb_insert_padding(vntp_wpb_s *w, uint16_t seq, uint8_t pt)
{
    if (!w) return;
    if (pt == VNTP_PT_H265) {
        /* Padding has no data to store: it moves the track that ends just before it, or opens one
           without a VPS, so the next packet can continue the run. */
        int64_t u = h265_unwrap(w, seq);
        int k = find_track(w, u - 1);
        if (k < 0) {
            k = w->h265_cursor;
            w->h265_cursor = (w->h265_cursor + 1) % VNTP_WPB_H265_TRACKS;
        }
        w->h265_tracks[k] = u;
        return;
    }
    update_missing(w, seq);
    set_insert(&w->padding, seq);
    /* Packets after the padding may have been waiting for it, so the search starts at the next
       number. */
    search(w, (uint16_t)(seq + 1));
}

void vntp_wpb_clear_to(vntp_wpb_s *w, uint16_t seq)
{
    if (!w || !w->first_received || vntp_seq16_ahead(w->first_seq, seq)) return;
    uint16_t end = (uint16_t)(seq + 1);
    uint16_t s = w->first_seq;
    /* One turn of the ring visits each slot, so longer ranges need no more; the comparison with
       end spares slots that hold newer numbers. Clearing 100 to 120 leaves first_seq at 121, after
       which 115 is refused. */
    for (int i = 0; i < VNTP_WPB_SLOTS && s != end; i++, s++) {
        wpb_slot_s *sl = slot_of(w, s);
        if (sl->used && vntp_seq16_ahead(end, sl->seq)) slot_free(w, sl);
    }
    w->first_seq = end;
    w->cleared_to_first = 1;
    set_drop_older(&w->missing, end);
    set_drop_older(&w->padding, end);
}
