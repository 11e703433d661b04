/*
 * Keeps sliding statistics over roughly the last second, with all state in the caller's structs
 * and no locking. The frame window is a ring of one bit per millisecond, and the loss window is a
 * ring of timed reports with running sums. Adding and reading both first move the window to the
 * given time, so even a query changes the state.
 */
#include "util/vntp_windows.h"

#include <string.h>

/* The second modulo makes negative times land in range: -1 maps to 1023. */
static uint32_t slot(int64_t ms) { return (uint32_t)(((ms % 1024) + 1024) % 1024); }

void vntp_frame_window_reset(vntp_frame_window_s *fw)
{
    if (fw) memset(fw, 0, sizeof *fw);
}

/* Moves the window forward, never back; afterwards it covers now_ms - 1000 to now_ms, which fits
   the 1024 slots without aliasing. */
static void fw_advance(vntp_frame_window_s *fw, int64_t now_ms)
{
    if (!fw->ready) {
        fw->newest_ms = now_ms;
        fw->ready = 1;
    }
    if (now_ms <= fw->newest_ms) return;
    if (now_ms - fw->newest_ms <= 1000) {
        /* Clears the milliseconds that fall out: going from 5000 to 5003 clears 4000, 4001 and
           4002. */
        for (int64_t k = fw->newest_ms; k < now_ms; k++) {
            uint32_t s = slot(k - 1000);
            uint32_t m = 1u << (s % 32);
            if (fw->bits[s / 32] & m) {
                fw->bits[s / 32] &= ~m;
                fw->count--;
            }
        }
    } else {
        memset(fw->bits, 0, sizeof fw->bits);
        fw->count = 0;
    }
    fw->newest_ms = now_ms;
}

void vntp_frame_window_add(vntp_frame_window_s *fw, int64_t now_ms)
{
    if (!fw) return;
    fw_advance(fw, now_ms);
    /* A late frame still counts if its millisecond is inside the window. */
    if (now_ms >= fw->newest_ms - 1000) {
        uint32_t s = slot(now_ms);
        uint32_t m = 1u << (s % 32);
        /* Frames sharing a millisecond count once, keeping count equal to the number of set bits. */
        if (!(fw->bits[s / 32] & m)) {
            fw->bits[s / 32] |= m;
            fw->count++;
        }
    }
}

int32_t vntp_frame_window_rate(vntp_frame_window_s *fw, int64_t now_ms)
{
    if (!fw) return 0;
    fw_advance(fw, now_ms);
    return (int32_t)(((int64_t)fw->count * 1000 + 500) / 1000);
}

void vntp_loss_window_reset(vntp_loss_window_s *lw)
{
    if (lw) memset(lw, 0, sizeof *lw);
}

/* The caller must ensure the ring is not empty. */
static void lw_drop_head(vntp_loss_window_s *lw)
{
    vntp_loss_entry_s *e = &lw->entries[lw->head];
    lw->lost_sum -= e->lost;
    lw->total_sum -= e->total;
    lw->head = (lw->head + 1) % VNTP_LOSS_WINDOW_ENTRIES;
    lw->count--;
}

static void lw_expire(vntp_loss_window_s *lw, int64_t now_ms)
{
    while (lw->count > 0 && lw->entries[lw->head].time_ms < now_ms - 999) lw_drop_head(lw);
    if (!lw->has_newest || now_ms > lw->newest_ms) lw->newest_ms = now_ms;
    lw->has_newest = 1;
}

void vntp_loss_window_add(vntp_loss_window_s *lw, uint32_t lost, uint32_t total, int64_t now_ms)
{
    if (!lw || total == 0) return;
    if (lost > total) lost = total;
    lw_expire(lw, now_ms);
    if (lw->count > 0) {
        vntp_loss_entry_s *last = &lw->entries[(lw->head + lw->count - 1) % VNTP_LOSS_WINDOW_ENTRIES];
        /* Reports at the same or an earlier time join the last entry, so the ring stays in time
           order and expiry can stop at the first fresh head. */
        if (last->time_ms >= now_ms) {
            last->lost += lost;
            last->total += total;
            lw->lost_sum += lost;
            lw->total_sum += total;
            return;
        }
    }
    /* When full, the oldest report leaves early and the window spans less than a second. */
    if (lw->count == VNTP_LOSS_WINDOW_ENTRIES) lw_drop_head(lw);
    vntp_loss_entry_s *e = &lw->entries[(lw->head + lw->count) % VNTP_LOSS_WINDOW_ENTRIES];
    e->time_ms = now_ms;
    e->lost = lost;
    e->total = total;
    lw->count++;
    lw->lost_sum += lost;
    lw->total_sum += total;
}

int vntp_loss_window_get(vntp_loss_window_s *lw, int64_t now_ms, uint32_t *permille, int32_t *lost, int32_t *total)
{
    if (!lw) return 0;
    lw_expire(lw, now_ms);
    if (lw->total_sum == 0) return 0;
    /* Truncates: 1 lost of 3 gives 333. With no reports the outputs stay untouched. */
    if (permille) *permille = (uint32_t)((uint64_t)lw->lost_sum * 1000u / (uint64_t)lw->total_sum);
    if (lost) *lost = (int32_t)lw->lost_sum;
    if (total) *total = (int32_t)lw->total_sum;
    return 1;
}
