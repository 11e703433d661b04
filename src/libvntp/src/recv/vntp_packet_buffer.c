/* Packet buffer of the audio stream: reordering, frame joining, give-up and skip rules. */
#define VNTP_LOG_SRC "src/recv/vntp_packet_buffer"
#include "recv/vntp_packet_buffer.h"

#include <stdlib.h>
#include <string.h>

#include "core/vntp_log.h"
#include "vntp/vntp.h"

/* The mask needs a power of two. As 2048 also divides 65536, neighbouring numbers stay in
   neighbouring slots across the wrap. Numbers 5 and 2053 share slot 5, so the stored seq must be
   compared. */
#define SLOT(seq) ((seq) & (VNTP_PB_SLOTS - 1))

/* Signed distance on the 16-bit circle, positive when a is newer: sdiff(2, 65534) is 4. */
static int16_t sdiff(uint16_t a, uint16_t b) { return (int16_t)(uint16_t)(a - b); }

static int64_t now_us(const vntp_pb_s *pb)
{
    return pb->clock ? pb->clock(pb->clock_user) : vntp_clock_now_us();
}

vntp_pb_s *vntp_pb_create(vntp_pb_frame_cb frame_cb, void *user)
{
    vntp_pb_s *pb = (vntp_pb_s *)calloc(1, sizeof *pb);
    if (!pb) return NULL;
    pb->slots = (vntp_pb_slot_s *)calloc(VNTP_PB_SLOTS, sizeof *pb->slots);
    pb->assembly = (uint8_t *)malloc(VNTP_PB_ASSEMBLY_BYTES);
    /* Either allocation may have failed; free accepts NULL, so one path cleans up both cases. */
    if (!pb->slots || !pb->assembly) {
        free(pb->slots);
        free(pb->assembly);
        free(pb);
        return NULL;
    }
    pb->frame_cb = frame_cb;
    pb->frame_user = user;
    return pb;
}

void vntp_pb_destroy(vntp_pb_s *pb)
{
    if (!pb) return;
    free(pb->slots);
    free(pb->assembly);
    free(pb);
}

void vntp_pb_set_clock(vntp_pb_s *pb, vntp_pb_clock_fn clock, void *user)
{
    if (!pb) return;
    pb->clock = clock;
    pb->clock_user = user;
}

void vntp_pb_set_audio_mode(vntp_pb_s *pb, int on)
{
    if (pb) pb->audio_mode = on != 0;
}

void vntp_pb_set_kfr_cb(vntp_pb_s *pb, vntp_pb_loss_cb cb, void *user)
{
    if (!pb) return;
    pb->loss_cb = cb;
    pb->loss_user = user;
}

static void lost(vntp_pb_s *pb, int reason)
{
    if (pb->loss_cb) pb->loss_cb(pb->loss_user, reason);
}

/* Looks for Annex B start codes and tests the NAL type after each: type 5 for payload type 96,
   types 16 to 21 for 97. A byte of 0x65 gives 5 under the first rule, and 0x26 gives 19 under the
   second. Other payload types return 0. */
int vntp_pb_scan_keyframe(uint8_t pt, const uint8_t *data, size_t len)
{
    if ((pt != 96 && pt != 97) || !data || len < 4) return 0;
    /* Start codes are sought only in the first 4096 bytes, which bounds the cost on large frames. */
    size_t n = len < 4096 ? len : 4096;
    size_t i = 0;
    while (i + 4 <= n) {
        size_t hdr;
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) hdr = i + 3;
        else if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1) hdr = i + 4;
        else {
            ++i;
            continue;
        }
        /* The header byte may lie just past the scanned part, so it is checked against the full
           length. */
        if (hdr < len) {
            uint8_t b = data[hdr];
            if (pt == 96 && (b & 0x1F) == 5) return 1;
            if (pt == 97) {
                int t = (b >> 1) & 0x3F;
                if (t >= 16 && t <= 21) return 1;
            }
        }
        i = hdr;
    }
    return 0;
}

/* The slot may hold a number a multiple of 2048 away, so being in use is not enough. */
static int holds(const vntp_pb_slot_s *s, uint16_t seq) { return s->used && s->seq == seq; }

static void emit(vntp_pb_s *pb, const vntp_pb_slot_s *first, const uint8_t *data, size_t len)
{
    pb->stats.frames++;
    if (pb->frame_cb)
        pb->frame_cb(pb->frame_user, first->pt, vntp_pb_scan_keyframe(first->pt, data, len), first->ts,
                     first->capture_us, first->extra, data, len);
}

/* Tries to assemble and hand out the frame starting at t; 1 when it ended, 0 when it must wait. */
static int assemble_from(vntp_pb_s *pb, uint16_t t, int64_t now)
{
    /* The caller must have checked that this slot holds t. A gap before the end of the frame
       returns 0 with the slots untouched; only the scratch buffer has been written. */
    vntp_pb_slot_s *first = &pb->slots[SLOT(t)];
    uint32_t ts0 = first->ts;
    size_t joined = 0;
    int too_big = 0;
    uint16_t last = t;
    int ended = 0;
    for (uint32_t k = 0; k < VNTP_PB_SLOTS; ++k) {
        uint16_t s = (uint16_t)(t + k);
        vntp_pb_slot_s *sl = &pb->slots[SLOT(s)];
        if (!holds(sl, s)) break;
        if (sl->ts != ts0) {
            if (k > 0) ended = 1; /* ends just before a present packet of another timestamp */
            break;
        }
        /* Once set, copying stops but the walk goes on to find the end, so the whole oversized
           frame is consumed and reported as a single loss. */
        if (joined + sl->len > VNTP_PB_ASSEMBLY_BYTES) too_big = 1;
        else if (!too_big) {
            memcpy(pb->assembly + joined, sl->data, sl->len);
            joined += sl->len;
        }
        last = s;
        if (sl->marker) {
            ended = 1;
            break;
        }
    }
    if (!ended) return 0;
    if (too_big) {
        VNTP_LOGW("frame too big (> %u), dropped", VNTP_PB_ASSEMBLY_BYTES);
        pb->stats.dropped++;
        lost(pb, 0);
    } else {
        vntp_pb_slot_s head = *first; /* the callback may not see slots change under it */
        emit(pb, &head, pb->assembly, joined);
    }
    /* Tested at the bottom because the range may wrap: from 65534 to 1 it covers four slots. */
    for (uint16_t s = t;; ++s) {
        vntp_pb_slot_s *sl = &pb->slots[SLOT(s)];
        /* The slot keeps its seq and timestamp, which later identify duplicates and the frame that
           preceded a new packet. */
        sl->used = 0;
        sl->delivered = 1;
        if (s == last) break;
    }
    pb->synced = 1;
    pb->last_ts = ts0;
    pb->has_last_ts = 1;
    pb->next_seq = (uint16_t)(last + 1);
    pb->progress_us = now;
    return 1;
}

static int timed_out(const vntp_pb_s *pb, int64_t now)
{
    /* A progress time of 0 means the wait has not started. */
    return pb->progress_us && now > pb->progress_us && now - pb->progress_us >= VNTP_PB_GIVE_UP_US;
}

/* Advances next_seq as far as the stored packets allow. It runs after each stored packet and has
   no timer of its own, so a timeout takes effect only when another packet is inserted. */
static void walk(vntp_pb_s *pb, int64_t now)
{
    /* every pass consumes, steps over or skips a number, or returns */
    for (uint32_t guard = 0; guard < 0x20000u; ++guard) {
        uint16_t t = pb->next_seq;
        vntp_pb_slot_s *sl = &pb->slots[SLOT(t)];
        if (holds(sl, t)) {
            if (assemble_from(pb, t, now)) continue;
            /* An incomplete frame is waited for until the timeout. Then just the packet at
               next_seq is dropped and the wait starts over. */
            if (!timed_out(pb, now)) return;
            pb->stats.dropped++;
            lost(pb, 1);
            pb->last_ts = sl->ts;
            pb->has_last_ts = 1;
            sl->used = 0;
            pb->next_seq = (uint16_t)(t + 1);
            pb->progress_us = now;
            continue;
        }
        /* This packet already went out on arrival, so it is stepped over without counting as a
           loss. */
        if (pb->audio_mode && !sl->used && sl->delivered && sl->seq == t) {
            pb->next_seq = (uint16_t)(t + 1);
            pb->progress_us = now;
            continue;
        }
        int fired = timed_out(pb, now);
        /* A missing number is given up on timeout or when the stream is far ahead. With t at 100,
           a highest of 1124 still waits and 1125 skips. */
        if (!fired && sdiff(pb->highest_seq, t) < 1025) return;
        pb->stats.skipped++;
        lost(pb, fired ? 1 : 0);
        pb->next_seq = (uint16_t)(t + 1);
        pb->progress_us = now;
    }
}

int vntp_pb_insert(vntp_pb_s *pb, uint16_t seq, int marker, uint32_t ts, uint8_t pt, uint64_t capture_us,
                   uint32_t extra, const uint8_t *data, size_t len)
{
    if (!pb || !data) return -1;
    /* Slots have a fixed size, so a larger payload is refused before any state changes, yet the
       call still returns 0. */
    if (len > VNTP_PB_SLOT_BYTES) {
        VNTP_LOGW("packet payload %u > slot cap, dropped", (unsigned)len);
        return 0;
    }
    int64_t now = now_us(pb);
    pb->stats.packets++;
    if (!pb->started) {
        pb->started = 1;
        pb->next_seq = pb->highest_seq = seq;
        pb->progress_us = now;
    } else if (sdiff(seq, pb->highest_seq) > 0) {
        pb->highest_seq = seq;
    } else if (seq != pb->highest_seq) {
        pb->stats.late++;
    }
    vntp_pb_slot_s *sl = &pb->slots[SLOT(seq)];
    /* A repeat of a delivered audio packet stops here; otherwise it would be handed out twice. */
    if (pb->audio_mode && sl->delivered && sl->seq == seq) return 0;
    /* From now on a marker alone no longer proves that a packet is a whole frame. */
    if (!marker) pb->multi_packet_seen = 1;
    sl->used = 1;
    sl->delivered = 0;
    sl->marker = marker != 0;
    sl->seq = seq;
    sl->pt = pt;
    sl->ts = ts;
    sl->capture_us = capture_us;
    sl->extra = extra;
    sl->len = (uint32_t)len;
    memcpy(sl->data, data, len);
    /* Early delivery needs one frame to have been completed through walk first. Then a marked
       packet goes out at once if no unmarked packet was ever seen, or if its direct predecessor is
       known and has another timestamp. */
    if (pb->audio_mode && marker && pb->synced) {
        const vntp_pb_slot_s *prev = &pb->slots[SLOT((uint16_t)(seq - 1))];
        int prev_other_frame =
            (prev->used || prev->delivered) && prev->seq == (uint16_t)(seq - 1) && prev->ts != ts;
        if (!pb->multi_packet_seen || prev_other_frame) {
            /* Marked delivered before walk runs, so walk steps over it rather than emitting it
               again. */
            sl->used = 0;
            sl->delivered = 1;
            emit(pb, sl, sl->data, sl->len);
        }
    }
    walk(pb, now);
    return 0;
}

/* True only for a number not yet passed and neither held nor delivered, where a late packet would
   still be of use. */
int vntp_pb_can_fill(const vntp_pb_s *pb, uint16_t seq)
{
    if (!pb || !pb->started || sdiff(seq, pb->next_seq) < 0) return 0;
    const vntp_pb_slot_s *sl = &pb->slots[SLOT(seq)];
    if (sl->seq == seq && (sl->used || sl->delivered)) return 0;
    return 1;
}

/* Returns 0 before the first packet, which is also a valid sequence number. */
uint16_t vntp_pb_next_seq(const vntp_pb_s *pb) { return pb && pb->started ? pb->next_seq : 0; }

void vntp_pb_reset(vntp_pb_s *pb)
{
    if (!pb) return;
    /* Clearing the two flags is enough, since old numbers and payloads are ignored without them.
       Statistics, callbacks, clock and audio mode survive. */
    for (uint32_t i = 0; i < VNTP_PB_SLOTS; ++i) pb->slots[i].used = pb->slots[i].delivered = 0;
    pb->started = 0;
    pb->next_seq = pb->highest_seq = 0;
    pb->progress_us = 0;
    pb->has_last_ts = pb->last_ts = 0;
    pb->multi_packet_seen = 0;
    pb->synced = 0;
}

void vntp_pb_get_stats(const vntp_pb_s *pb, vntp_pb_stats_s *out)
{
    if (!pb || !out) return;
    *out = pb->stats;
}
