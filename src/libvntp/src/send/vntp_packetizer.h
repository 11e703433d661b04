/* Packetizer of H.264 and H.265 access units (Annex B): single NAL unit packets, STAP-A / AP
 * aggregation and FU-A / FU fragments of about equal size. Also the parameter-set cache that
 * can prefix a key frame with the sets it lacks. One thread at a time. */
#ifndef VNTP_SEND_PACKETIZER_H
#define VNTP_SEND_PACKETIZER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_PKTZ_MAX_NALUS 1024

typedef struct vntp_pktz_unit_s {
    uint32_t offset;
    uint32_t length;
    uint8_t first;
    uint8_t last;
    uint8_t aggregated;
    uint8_t header0, header1;
} vntp_pktz_unit_s;

typedef struct vntp_pktz_s {
    uint8_t codec;
    int32_t nal_header_size;
    const uint8_t *data;
    vntp_pktz_unit_s *units;
    int32_t unit_count, unit_capacity;
    int32_t next_unit;
} vntp_pktz_s;

/* Number of packets planned, or -1. */
int vntp_pktz_init(vntp_pktz_s *p, uint8_t pt, const uint8_t *data, size_t len, uint32_t max_payload,
                   uint32_t first_reduction, uint32_t last_reduction, uint32_t single_reduction);
/* 1 and one payload in out, or 0 when nothing is left or out is too small. */
int vntp_pktz_next(vntp_pktz_s *p, uint8_t *out, size_t out_cap, size_t *out_len, int *is_first,
                   int *is_last);
void vntp_pktz_free(vntp_pktz_s *p);

#define VNTP_PS_MAX_BYTES 512

typedef struct vntp_h26x_ps_s {
    int32_t is_h265;
    int32_t vps_len, sps_len, pps_len;
    uint8_t vps[VNTP_PS_MAX_BYTES];
    uint8_t sps[VNTP_PS_MAX_BYTES];
    uint8_t pps[VNTP_PS_MAX_BYTES];
} vntp_h26x_ps_s;

enum {
    VNTP_PS_FLAG_VPS = 1,
    VNTP_PS_FLAG_SPS = 2,
    VNTP_PS_FLAG_PPS = 4,
    VNTP_PS_FLAG_KEY = 8
};

void vntp_h26x_ps_init(vntp_h26x_ps_s *c, int is_h265);
int vntp_h26x_ps_scan(vntp_h26x_ps_s *c, const uint8_t *data, size_t len);
size_t vntp_h26x_ps_prefix(const vntp_h26x_ps_s *c, int flags, uint8_t *out, size_t out_cap);

#ifdef __cplusplus
}
#endif

#endif
