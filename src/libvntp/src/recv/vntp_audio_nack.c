/* Audio NACK list: gap listing with timestamp estimates, window trim and RTT-aged queries. */
#include "recv/vntp_audio_nack.h"

#include <string.h>

/* a is newer than b: forward distance below 0x8000, at 0x8000 the larger value. */
static int newer(uint16_t a, uint16_t b)
{
    uint16_t d = (uint16_t)(a - b);
    return (d != 0 && d < 0x8000) || (d == 0x8000 && a > b);
}

int vntp_anack_init(vntp_anack_s *list, int32_t window)
{
    if (!list) return -1;
    memset(list, 0, sizeof *list);
    list->window =
        window <= 0 ? 250u : (window > VNTP_ANACK_MAX ? (uint32_t)VNTP_ANACK_MAX : (uint32_t)window);
    list->sample_rate = 48000;
    return 0;
}

void vntp_anack_reset(vntp_anack_s *list)
{
    if (!list) return;
    list->count = 0;
    list->last_seq = 0;
    list->last_ts = 0;
    list->started = 0;
    list->sample_rate = 48000;
}

void vntp_anack_update_sample_rate(vntp_anack_s *list, int32_t hz)
{
    if (!list || hz <= 0 || (uint32_t)hz == list->sample_rate) return;
    vntp_anack_reset(list);
    list->sample_rate = (uint32_t)hz;
}

static int find(const vntp_anack_s *list, uint16_t seq)
{
    for (int i = 0; i < list->count; ++i)
        if (list->entries[i].seq == seq) return i;
    return -1;
}

void vntp_anack_on_received(vntp_anack_s *list, uint16_t seq, uint32_t ts)
{
    if (!list) return;
    if (!list->started) {
        list->last_seq = seq;
        list->last_ts = ts;
        list->started = 1;
        return;
    }
    int at = find(list, seq);
    if (at >= 0) {
        memmove(&list->entries[at], &list->entries[at + 1],
                (size_t)(list->count - at - 1) * sizeof list->entries[0]);
        list->count--;
    }
    if (!newer(seq, list->last_seq)) return;
    if (seq != (uint16_t)(list->last_seq + 1)) {
        uint16_t d = (uint16_t)(seq - list->last_seq);
        uint32_t dts = ts - list->last_ts;
        uint32_t step = dts / d;
        if (!(dts < d || (uint64_t)step > (uint64_t)list->sample_rate * 120u / 1000u)) {
            uint16_t from = (uint16_t)(list->last_seq + 1), floor_seq = (uint16_t)(seq - list->window);
            if (newer(floor_seq, from)) from = floor_seq;
            for (uint16_t k = from; k != seq; ++k) {
                if (list->count >= VNTP_ANACK_MAX) break;
                list->entries[list->count].seq = k;
                list->entries[list->count].ts =
                    list->last_ts + (uint32_t)(uint16_t)(k - list->last_seq) * step;
                list->count++;
            }
        }
    }
    list->last_seq = seq;
    list->last_ts = ts;
    uint16_t oldest_kept = (uint16_t)(seq - list->window);
    int drop = 0;
    while (drop < list->count && !newer(list->entries[drop].seq, (uint16_t)(oldest_kept - 1))) drop++;
    if (drop) {
        memmove(&list->entries[0], &list->entries[drop],
                (size_t)(list->count - drop) * sizeof list->entries[0]);
        list->count -= drop;
    }
}

int vntp_anack_get_list(const vntp_anack_s *list, int64_t rtt_us, uint16_t *out, int max)
{
    if (!list || !out || max <= 0 || list->sample_rate == 0) return 0;
    int64_t limit = rtt_us < 0 ? 899999 : 999999 - rtt_us;
    int n = 0;
    for (int i = 0; i < list->count && n < max; ++i) {
        uint64_t age =
            (uint64_t)(uint32_t)(list->last_ts - list->entries[i].ts) * 1000000u / list->sample_rate;
        if ((int64_t)age <= limit) out[n++] = list->entries[i].seq;
    }
    return n;
}

int vntp_anack_pending(const vntp_anack_s *list) { return list ? list->count : 0; }

int vntp_anack_is_pending(const vntp_anack_s *list, uint16_t seq) { return list && find(list, seq) >= 0; }
