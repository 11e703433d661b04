/*
 * Packets are copied into an audio queue or a paced queue, and a processing pass hands them to the
 * egress callback when they are due. What is sent adds to a media and a padding debt, and elapsed
 * time pays these off at the current rates; the remaining debt decides the next send time. An
 * active probe cluster overrides that schedule and sends its own amount per pass. Padding is
 * produced only once the queues are empty, and it goes through the paced queue too, except for the
 * packet that opens a cluster. The owner asks for the next send time, calls the processing
 * function around then, and sets rates first, since the pacing rate starts at 0.
 */
#include "cc/vntp_pacer.h"

#include <stdlib.h>
#include <string.h>

#define NEVER INT64_MAX
#define AT_ONCE INT64_MIN
#define MAX_ELAPSED_US 2000000
#define MAX_DEBT_US 500000
#define DRAIN_TARGET_US 2000000
#define BURST_BYTES 63000
#define IDLE_US 500000
#define PADDING_BURST_US 5000
#define LATE_SEND_US 50000
#define PROBE_LATE_US 10000
#define PROBE_SLACK_US 1000
/* Kept below VNTP_PACER_MAX_CLUSTERS, so a new cluster never lands on a ring slot still in use. */
#define MAX_PENDING_CLUSTERS 6
#define CLUSTER_MAX_AGE_US 5000000
#define MAX_ITERATIONS 65536

/* Bits times µs to bytes, rounded to nearest: 1000000 bit/s over 5000 µs is 625 bytes. */
static int64_t bytes_for(int64_t rate, int64_t t)
{
    if (rate <= 0 || t <= 0) return 0;
    return (rate * t + 4000000) / 8000000;
}

/* Rounds down, so a small debt at a high rate can come out as 0 µs. The rate must not be 0. */
static int64_t time_for(int64_t bytes, int64_t rate) { return bytes * 8000000 / rate; }

static int64_t add_sat(int64_t a, int64_t b) { return b > 0 && a > INT64_MAX - b ? INT64_MAX : a + b; }

vntp_pacer_s *vntp_pacer_create(vntp_pacer_egress_fn egress, void *user)
{
    vntp_pacer_s *p = (vntp_pacer_s *)calloc(1, sizeof *p);
    if (!p) return NULL;
    p->egress = egress;
    p->egress_user = user;
    p->burst_interval_us = 40000;
    p->probe_state = VNTP_PROBE_INACTIVE;
    p->next_probe_us = NEVER;
    p->max_probe_delay_us = 10000;
    p->min_probe_packet_size = 200;
    return p;
}

void vntp_pacer_set_padding_cb(vntp_pacer_s *p, vntp_pacer_padding_fn fn, void *user)
{
    if (!p) return;
    p->padding = fn;
    p->padding_user = user;
}

/* Packet data lies in the same allocation as its node, so one free releases both. */
static void free_queue(vntp_pacer_queue_s *q)
{
    while (q->head) {
        vntp_pacer_pkt_s *n = q->head->next;
        free(q->head);
        q->head = n;
    }
    q->tail = NULL;
}

void vntp_pacer_destroy(vntp_pacer_s *p)
{
    if (!p) return;
    free_queue(&p->audio);
    free_queue(&p->paced);
    free(p);
}

/* The first call sets the clocks; later calls never go back in time. */
static int64_t clock_in(vntp_pacer_s *p, int64_t now)
{
    if (!p->started) {
        p->started = 1;
        p->last_process_us = p->last_send_us = p->queue_time_clock_us = now;
        p->latest_us = now;
    }
    if (now < p->latest_us) now = p->latest_us;
    p->latest_us = now;
    return now;
}

/* Pays both debts for the time since the last update, never below 0: 10 ms at 1000000 bit/s clears
   1250 bytes. A gap longer than 2 s pays for 2 s only, though the clock still moves all the way to
   t. A time before the last update changes nothing. */
static void budget_update(vntp_pacer_s *p, int64_t t)
{
    if (t < p->last_process_us) return;
    int64_t e = t - p->last_process_us;
    if (e > MAX_ELAPSED_US) e = MAX_ELAPSED_US;
    p->last_process_us = t;
    int64_t m = bytes_for(p->adjusted_bps, e), d = bytes_for(p->padding_bps, e);
    p->media_debt -= m < p->media_debt ? m : p->media_debt;
    p->padding_debt -= d < p->padding_debt ? d : p->padding_debt;
}

/* Keeps the sum equal to the waiting time of all queued packets up to the queue clock. It must run
   before a packet is added, or the newcomer would be charged for time before it arrived. */
static void queue_time_update(vntp_pacer_s *p, int64_t now)
{
    p->queue_time_sum_us += (now - p->queue_time_clock_us) * p->queued_packets;
    p->queue_time_clock_us = now;
}

/* Raises the rate above the pacing rate when the queue would otherwise miss the 2 s target. With
   500000 bytes queued and an average wait of 1 s, 1 s is left, which needs 4000000 bit/s. It runs
   on append and on a rate change, not on pop, so a raised rate lasts until one of those. */
static void update_adjusted_rate(vntp_pacer_s *p)
{
    p->adjusted_bps = p->pacing_bps;
    if (p->queued_bytes > 0 && p->queued_packets > 0) {
        int64_t left = DRAIN_TARGET_US - p->queue_time_sum_us / p->queued_packets;
        if (left < 1000) left = 1000;
        int64_t drain = p->queued_bytes * 8000000 / left;
        if (drain > p->adjusted_bps) p->adjusted_bps = drain;
    }
}

static vntp_probe_cluster_s *head_cluster(vntp_pacer_s *p)
{
    return p->cluster_count ? &p->clusters[p->cluster_head] : NULL;
}

static void drop_head_cluster(vntp_pacer_s *p)
{
    if (!p->cluster_count) return;
    p->cluster_head = (p->cluster_head + 1) % VNTP_PACER_MAX_CLUSTERS;
    p->cluster_count--;
}

/* Bytes to send in one probe pass, which is what the cluster's bitrate carries in its minimum
   probe interval. */
static int64_t recommended_probe_size(const vntp_probe_cluster_s *c)
{
    return bytes_for(c->bitrate_bps, c->min_probe_delta_us);
}

/* Smallest packet that may start probing: 200 bytes, or less if a whole probe is smaller. */
static int64_t start_size(const vntp_probe_cluster_s *c)
{
    int64_t r = recommended_probe_size(c);
    return r < 200 ? r : 200;
}

static void push(vntp_pacer_queue_s *q, vntp_pacer_pkt_s *n)
{
    n->next = NULL;
    if (q->tail) q->tail->next = n;
    else q->head = n;
    q->tail = n;
}

static vntp_pacer_pkt_s *pop(vntp_pacer_s *p, vntp_pacer_queue_s *q)
{
    vntp_pacer_pkt_s *n = q->head;
    if (!n) return NULL;
    q->head = n->next;
    if (!q->head) q->tail = NULL;
    p->queued_packets--;
    p->queued_bytes -= n->payload_size;
    /* Takes out just the wait counted so far, up to the queue clock and not up to now, so the sum
       stays exact. */
    p->queue_time_sum_us -= p->queue_time_clock_us - n->enqueue_us;
    return n;
}

/* Copies the data, so the caller's buffer, including the reused padding entries, is free again on
   return. If memory runs out the packet is dropped without a report. */
static void append(vntp_pacer_s *p, int32_t type, uint32_t ssrc, int32_t key_frame, uint16_t tag1,
                   uint16_t tag2, const uint8_t *data, int32_t len, int32_t payload_size, int64_t now)
{
    queue_time_update(p, now);
    vntp_pacer_pkt_s *n = (vntp_pacer_pkt_s *)malloc(sizeof *n + (size_t)len);
    if (!n) return;
    memcpy(n->data, data, (size_t)len);
    n->len = (uint32_t)len;
    n->payload_size = payload_size;
    n->ssrc = ssrc;
    n->type = type;
    n->key_frame = key_frame;
    n->tag1 = tag1;
    n->tag2 = tag2;
    n->enqueue_us = now;
    push(type == VNTP_PACER_AUDIO ? &p->audio : &p->paced, n);
    p->queued_packets++;
    p->queued_bytes += payload_size;
    p->seen_packet = 1;
    update_adjusted_rate(p);
}

static int has_key_frame(const vntp_pacer_queue_s *q, uint32_t ssrc)
{
    for (const vntp_pacer_pkt_s *n = q->head; n; n = n->next)
        if (n->ssrc == ssrc && n->key_frame) return 1;
    return 0;
}

/* Removes the stream's packets in place through a pointer to the link, so head and middle nodes
   need no separate cases. The tail is rebuilt from the last node kept and becomes null if none is
   left. */
static int64_t purge_ssrc(vntp_pacer_s *p, vntp_pacer_queue_s *q, uint32_t ssrc)
{
    int64_t dropped = 0;
    vntp_pacer_pkt_s **link = &q->head, *last = NULL;
    while (*link) {
        vntp_pacer_pkt_s *n = *link;
        if (n->ssrc == ssrc) {
            *link = n->next;
            p->queued_packets--;
            p->queued_bytes -= n->payload_size;
            p->queue_time_sum_us -= p->queue_time_clock_us - n->enqueue_us;
            free(n);
            dropped++;
        } else {
            last = n;
            link = &n->next;
        }
    }
    q->tail = last;
    return dropped;
}

/* The cases are in order of priority: a running probe, then audio, which is due from the moment it
   was queued, then the debts. A time in the past means due now. */
static int64_t next_send_time(vntp_pacer_s *p, int64_t now)
{
    /* After a probe pass that sent nothing, the normal schedule applies, so the probe time already
       reached doesn't make every call due. */
    if (p->probe_state == VNTP_PROBE_ACTIVE && !p->probe_send_failure && p->cluster_count > 0 &&
        p->next_probe_us != NEVER)
        return p->next_probe_us == AT_ONCE ? now : p->next_probe_us;
    if (p->audio.head) return p->audio.head->enqueue_us;
    if (!p->seen_packet) return p->last_send_us + IDLE_US;
    if (p->adjusted_bps > 0 && p->queued_packets > 0) {
        int64_t drain = time_for(p->media_debt, p->adjusted_bps);
        int64_t burst = time_for(BURST_BYTES, p->adjusted_bps);
        /* Debt worth less than the burst time doesn't delay sending. At 1000000 bit/s the burst is
           40 ms, so 4000 bytes of debt (32 ms) send now and 6000 bytes wait 48 ms. Above 12600000
           bit/s the 63000 byte limit is the shorter one. */
        if (burst > p->burst_interval_us) burst = p->burst_interval_us;
        return p->last_process_us + (drain < burst ? 0 : drain);
    }
    if (p->padding_bps > 0 && p->queued_packets == 0) {
        int64_t drain = time_for(p->padding_debt, p->padding_bps);
        int64_t media = p->adjusted_bps > 0 ? time_for(p->media_debt, p->adjusted_bps) : NEVER;
        if (media > drain) drain = media;
        /* A debt that rounds down to 0 µs still has to be paid before padding may go out; without
           this 1 µs the time would stand still and the debt with it. */
        if (drain == 0 && (p->media_debt > 0 || p->padding_debt > 0)) drain = 1;
        return add_sat(p->last_process_us, drain);
    }
    return p->last_process_us + IDLE_US;
}

void vntp_pacer_set_rates(vntp_pacer_s *p, int64_t pacing_bps, int64_t padding_bps, int64_t now)
{
    if (!p) return;
    now = clock_in(p, now);
    p->padding_bps = padding_bps < pacing_bps ? padding_bps : pacing_bps;
    p->pacing_bps = pacing_bps;
    /* The drain rate depends on the average wait, so the wait is brought up to now first. */
    queue_time_update(p, now);
    update_adjusted_rate(p);
}

void vntp_pacer_enqueue(vntp_pacer_s *p, int32_t type, uint32_t ssrc, int32_t key_frame,
                        int32_t first_of_frame, uint16_t tag1, uint16_t tag2, const uint8_t *data,
                        int32_t len, int32_t payload_size, int64_t now)
{
    if (!p || !data || len <= 0) return;
    now = clock_in(p, now);
    /* A new key frame makes older queued packets of its stream needless, so they are dropped from
       both queues. If a key frame of that stream is already queued, nothing is dropped, which
       protects its packets. */
    if (type == VNTP_PACER_VIDEO && key_frame && first_of_frame && !has_key_frame(&p->audio, ssrc) &&
        !has_key_frame(&p->paced, ssrc)) {
        int64_t dropped = purge_ssrc(p, &p->audio, ssrc) + purge_ssrc(p, &p->paced, ssrc);
        if (dropped > 0) {
            p->purged_packets += dropped;
            p->purge_events++;
        }
    }
    vntp_probe_cluster_s *c = head_cluster(p);
    /* Probing waits for a packet large enough to probe with, then starts on the next pass. */
    if (c && p->probe_state == VNTP_PROBE_INACTIVE && len >= start_size(c)) {
        p->probe_state = VNTP_PROBE_ACTIVE;
        p->next_probe_us = AT_ONCE;
    }
    /* The idle time is settled at the rate in force so far, before the append can raise it for the
       new packet. */
    if (p->queued_packets == 0) {
        int64_t t = next_send_time(p, now);
        budget_update(p, t < now ? t : now);
    }
    append(p, type, ssrc, key_frame, tag1, tag2, data, len, payload_size, now);
}

int64_t vntp_pacer_next_send_time(vntp_pacer_s *p, int64_t now)
{
    if (!p) return NEVER;
    now = clock_in(p, now);
    return next_send_time(p, now);
}

/* Each debt is capped at 500 ms of its rate, 62500 bytes at 1000000 bit/s. Media counts as padding
   debt too, so padding fills only what media leaves unused. */
static void add_debts(vntp_pacer_s *p, int64_t size)
{
    int64_t cap = bytes_for(p->adjusted_bps, MAX_DEBT_US);
    p->media_debt = p->media_debt + size < cap ? p->media_debt + size : cap;
    cap = bytes_for(p->padding_bps, MAX_DEBT_US);
    p->padding_debt = p->padding_debt + size < cap ? p->padding_debt + size : cap;
}

static void add_padding_debt(vntp_pacer_s *p, int64_t bytes)
{
    int64_t cap = bytes_for(p->padding_bps, MAX_DEBT_US);
    p->padding_debt = p->padding_debt + bytes < cap ? p->padding_debt + bytes : cap;
}

/* Asks the generator for about `want` bytes and queues what it gives; the bytes queued. */
static int64_t generate_padding(vntp_pacer_s *p, int64_t want, int64_t now)
{
    int64_t produced = 0;
    for (int calls = 0; want - produced > 0 && calls < MAX_ITERATIONS; calls++) {
        int32_t n = p->padding(p->padding_user, want - produced, p->entries, VNTP_PACER_PADDING_ENTRIES);
        /* Stops when the generator gives nothing, and below when no entry was usable, so a bad
           generator can't hold the loop. */
        if (n <= 0) break;
        if (n > VNTP_PACER_PADDING_ENTRIES) n = VNTP_PACER_PADDING_ENTRIES;
        int64_t added = 0;
        for (int32_t i = 0; i < n; i++) {
            vntp_padding_entry_s *e = &p->entries[i];
            if (e->size <= 0 || e->padding_size <= 0 || e->size > VNTP_PACER_PADDING_MAX) continue;
            append(p, VNTP_PACER_PADDING, e->ssrc, 0, e->tag, 0, e->data, e->size, e->padding_size, now);
            p->padding_packets++;
            p->padding_bytes += e->padding_size;
            added += e->padding_size;
        }
        if (added == 0) break;
        produced += added;
    }
    return produced;
}

/* One pass: settle the budget up to the due time, pick the probe cluster if one is active, send
   until the schedule or the probe amount says stop, then update the cluster. Called too early, it
   only pays off debt. */
void vntp_pacer_process(vntp_pacer_s *p, int64_t now)
{
    if (!p) return;
    now = clock_in(p, now);
    int64_t target = next_send_time(p, now);
    int64_t slack = p->probe_state == VNTP_PROBE_ACTIVE ? PROBE_SLACK_US : 0;
    if (now + slack < target) {
        budget_update(p, now);
        return;
    }
    /* Settles up to the due time rather than now, so that after a late call the remaining time can
       still release further packets in the loop. */
    budget_update(p, target);

    int probing = 0;
    int32_t cid = -1, cmin_probes = -1, cmin_bytes = -1;
    int64_t csent = 0, recommended = 0;
    vntp_probe_cluster_s *c = head_cluster(p);
    if (p->probe_state == VNTP_PROBE_ACTIVE && c) {
        if (p->next_probe_us != NEVER && p->next_probe_us != AT_ONCE &&
            now - p->next_probe_us > PROBE_LATE_US) {
            drop_head_cluster(p);
            if (!p->cluster_count) p->probe_state = VNTP_PROBE_INACTIVE;
            /* The next cluster takes this pass: the late probe time would otherwise stay the
             * target, and a paced pass would send the whole queue at once. */
            c = head_cluster(p);
        }
        /* An id of -1 is what egress gets outside probing, so a cluster with that id isn't probed. */
        if (c && c->id != -1) {
            probing = 1;
            cid = c->id;
            cmin_probes = c->min_probes;
            cmin_bytes = c->min_bytes;
            csent = c->sent_bytes;
            recommended = recommended_probe_size(c);
        }
    }

    int64_t data_sent = 0;
    for (int iter = 0; iter < MAX_ITERATIONS; iter++) {
        vntp_pacer_pkt_s *pkt = NULL;
        const uint8_t *data = NULL;
        uint32_t len = 0;
        int32_t type = 0, key = 0, size = 0;
        uint16_t tag1 = 0, tag2 = 0;
        /* A cluster opens with one padding packet sent directly, ahead of the queues. Once it has
           gone out, csent is above 0 and the next packets come from the queues. */
        if (probing && csent == 0 && p->padding) {
            vntp_padding_entry_s *e = &p->entries[0];
            if (p->padding(p->padding_user, 1, e, 1) > 0 && e->size > 0 && e->padding_size > 0 &&
                e->size <= VNTP_PACER_PADDING_MAX) {
                data = e->data;
                len = (uint32_t)e->size;
                type = VNTP_PACER_PADDING;
                size = e->padding_size;
                tag1 = e->tag;
                p->padding_packets++;
                p->padding_bytes += e->padding_size;
            }
        }
        if (!data) {
            pkt = pop(p, p->audio.head ? &p->audio : &p->paced);
            if (pkt) {
                data = pkt->data;
                len = pkt->len;
                type = pkt->type;
                key = pkt->key_frame;
                size = pkt->payload_size;
                tag1 = pkt->tag1;
                tag2 = pkt->tag2;
            }
        }
        if (data) {
            /* The data may point into the packet node, so egress must run before the free; the
               pointer is valid only during the call. For direct padding pkt is null, which free
               accepts. */
            if (p->egress)
                p->egress(p->egress_user, data, len, type, key, tag1, tag2, cid, cmin_probes, cmin_bytes);
            free(pkt);
            /* Audio adds no debt and so doesn't slow down the video behind it. */
            if (type != VNTP_PACER_AUDIO && size > 0) add_debts(p, size);
            p->last_send_us = now;
            data_sent += size;
            if (probing) {
                if (data_sent >= recommended) break;
                csent += size;
            }
            target = next_send_time(p, now);
            if (!probing && now < target) break;
            /* Moves the budget on to this packet's due time, not straight to now, so a late pass
               sends packet by packet until it has caught up. */
            budget_update(p, target < now ? target : now);
            continue;
        }
        /* With nothing queued, at most 50 ms of missed time is made up, so a long pause isn't
           followed by a flood of padding. */
        if (now - target > LATE_SEND_US) {
            target = now - LATE_SEND_US;
            if (p->last_process_us < target) p->last_process_us = target;
        }
        int64_t want;
        if (probing) {
            want = recommended - data_sent;
            if (want <= 0) break;
        } else if (p->padding_bps > 0 && p->padding_debt == 0) {
            /* Padding comes in portions of 5 ms of its rate, 625 bytes at 1000000 bit/s. */
            want = bytes_for(p->padding_bps, PADDING_BURST_US);
            if (want <= 0) break;
        } else {
            break;
        }
        if (!p->padding) {
            /* Booked as if sent; otherwise the padding debt would stay 0 and padding would be due
               again at once. */
            add_padding_debt(p, want);
            break;
        }
        if (generate_padding(p, want, now) == 0) {
            add_padding_debt(p, want);
            break;
        }
    }

    if (probing && (c = head_cluster(p)) != NULL) {
        /* Makes next_send_time ignore the probe time until a later probing pass sends something. */
        p->probe_send_failure = data_sent == 0;
        if (data_sent > 0) {
            if (c->started_us == INT64_MIN) c->started_us = now;
            c->sent_bytes += (int32_t)data_sent;
            c->sent_probes++;
            /* Timed from the cluster's start over all bytes sent, so delays don't add up: at
               2000000 bit/s, 5000 bytes put the next probe 20 ms after the start. */
            p->next_probe_us = c->started_us + time_for(c->sent_bytes, c->bitrate_bps);
            /* Both minimums must be met. If another cluster waits behind this one, probing stays
               active. */
            if (c->sent_bytes >= c->min_bytes && c->sent_probes >= c->min_probes) {
                drop_head_cluster(p);
                if (!p->cluster_count) p->probe_state = VNTP_PROBE_INACTIVE;
            }
        }
    }
}

void vntp_pacer_create_probe_cluster(vntp_pacer_s *p, int32_t id, int64_t bitrate_bps, int64_t duration_us,
                                     int64_t min_probe_delta_us, int32_t min_probes, int64_t now)
{
    if (!p) return;
    now = clock_in(p, now);
    if (min_probe_delta_us <= 0) return;
    /* Makes room by dropping the oldest clusters, those over 5 s old and the head while six are
       pending, even if it is being probed. */
    while (p->cluster_count > 0 && (p->cluster_count >= MAX_PENDING_CLUSTERS ||
                                    now - head_cluster(p)->created_us > CLUSTER_MAX_AGE_US))
        drop_head_cluster(p);
    vntp_probe_cluster_s *c = &p->clusters[(p->cluster_head + p->cluster_count) % VNTP_PACER_MAX_CLUSTERS];
    p->cluster_count++;
    memset(c, 0, sizeof *c);
    c->id = id;
    c->bitrate_bps = bitrate_bps;
    c->min_probes = min_probes;
    int64_t min_bytes = bytes_for(bitrate_bps, duration_us);
    c->min_bytes = min_bytes > INT32_MAX ? INT32_MAX : (int32_t)min_bytes;
    c->min_probe_delta_us = min_probe_delta_us;
    c->created_us = now;
    c->started_us = INT64_MIN;
    /* When the start size rounds to 0 bytes there is no packet size to wait for, so probing starts
       without an enqueue. */
    if (p->probe_state == VNTP_PROBE_INACTIVE && start_size(head_cluster(p)) == 0) {
        p->probe_state = VNTP_PROBE_ACTIVE;
        p->next_probe_us = AT_ONCE;
    }
}

int32_t vntp_pacer_queue_packets(const vntp_pacer_s *p) { return p ? p->queued_packets : 0; }
int64_t vntp_pacer_purged_packets(const vntp_pacer_s *p) { return p ? p->purged_packets : 0; }
int64_t vntp_pacer_purged_events(const vntp_pacer_s *p) { return p ? p->purge_events : 0; }
int64_t vntp_pacer_padding_packets(const vntp_pacer_s *p) { return p ? p->padding_packets : 0; }
int64_t vntp_pacer_padding_bytes(const vntp_pacer_s *p) { return p ? p->padding_bytes : 0; }

/* Average as of the last append or rate change; waiting since then isn't included. */
int64_t vntp_pacer_avg_queue_time_us(const vntp_pacer_s *p)
{
    return p && p->queued_packets > 0 ? p->queue_time_sum_us / p->queued_packets : 0;
}

int vntp_pacer_is_probing(const vntp_pacer_s *p) { return p && p->probe_state == VNTP_PROBE_ACTIVE; }
