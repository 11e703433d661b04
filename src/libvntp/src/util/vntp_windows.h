/* Frame-rate and loss windows over the last second. */
#ifndef VNTP_UTIL_WINDOWS_H
#define VNTP_UTIL_WINDOWS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* All zeros is a valid empty window. */
typedef struct vntp_frame_window_s {
    /* One bit per millisecond, indexed by time modulo 1024. */
    uint32_t bits[32];
    int64_t newest_ms;
    int32_t count;
    /* Zero until the first add or rate call sets newest_ms. */
    int32_t ready;
} vntp_frame_window_s;

void vntp_frame_window_reset(vntp_frame_window_s *fw);
void vntp_frame_window_add(vntp_frame_window_s *fw, int64_t now_ms);
int32_t vntp_frame_window_rate(vntp_frame_window_s *fw, int64_t now_ms);

#define VNTP_LOSS_WINDOW_ENTRIES 128

typedef struct vntp_loss_entry_s {
    int64_t time_ms;
    uint32_t lost;
    uint32_t total;
} vntp_loss_entry_s;

/* Ring of reports, oldest at head; all zeros is empty. */
typedef struct vntp_loss_window_s {
    vntp_loss_entry_s entries[VNTP_LOSS_WINDOW_ENTRIES];
    int32_t head;
    int32_t count;
    /* Both sums cover exactly the live entries and must change together with them. */
    int64_t lost_sum;
    int64_t total_sum;
    int64_t newest_ms;
    int32_t has_newest;
} vntp_loss_window_s;

void vntp_loss_window_reset(vntp_loss_window_s *lw);
void vntp_loss_window_add(vntp_loss_window_s *lw, uint32_t lost, uint32_t total, int64_t now_ms);
/* Returns 0 when the window holds nothing; the output pointers are optional. */
int vntp_loss_window_get(vntp_loss_window_s *lw, int64_t now_ms, uint32_t *permille, int32_t *lost, int32_t *total);

#ifdef __cplusplus
}
#endif

#endif
