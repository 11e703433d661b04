/* NTP time, compact NTP, round-trip time and the randomised report interval. */
#include "rtp/rtcp/rtcp_internal.h"

#include "util/vntp_random.h"

uint64_t vntp_rtcp_ntp_from_wallclock_us(int64_t wall_us)
{
    uint64_t t = (uint64_t)wall_us + VNTP_NTP_UNIX_OFFSET_US;
    uint64_t sec = t / 1000000u;
    /* The remainder is below 1000000, so the shift fits 64 bits; half a second becomes 0x80000000. */
    uint64_t frac = ((t % 1000000u) << 32) / 1000000u;
    return (sec << 32) | frac;
}

int64_t vntp_rtcp_ntp_to_wallclock_us(uint64_t ntp)
{
    uint64_t us = (ntp >> 32) * 1000000u + (((ntp & 0xFFFFFFFFu) * 1000000u) >> 32);
    /* Times before the Unix epoch come back as 0. */
    if (us < VNTP_NTP_UNIX_OFFSET_US) return 0;
    return (int64_t)(us - VNTP_NTP_UNIX_OFFSET_US);
}

uint32_t vntp_rtcp_compact_ntp(uint64_t ntp) { return (uint32_t)(ntp >> 16); }

int64_t vntp_rtcp_rtt_us(uint32_t lsr, uint32_t dlsr, uint64_t arrival_ntp)
{
    /* Zero means no sender report to measure from; a real result is at least 1000. */
    if (lsr == 0) return 0;
    uint32_t d = vntp_rtcp_compact_ntp(arrival_ntp) - lsr - dlsr;
    /* A difference above half the range is taken as negative and ends up as the 1000 µs minimum. */
    if (d > 0x80000000u) d = 0;
    int64_t rtt = (int64_t)(((uint64_t)d * 1000000u + 32768u) >> 16);
    return rtt < 1000 ? 1000 : rtt;
}

int64_t vntp_rtcp_next_report_delay_us(uint64_t *rng, int64_t interval_us)
{
    if (!rng || *rng == 0 || interval_us <= 0) return 1000;
    int64_t m = (interval_us + 500) / 1000;
    if (m < 1) m = 1;
    /* The cap keeps 3 * m within 32 bits. An interval of 1000 ms asks for a value between 500 and
       1500. */
    if (m > 0x7FFFFFFF / 3) m = 0x7FFFFFFF / 3;
    uint32_t d = vntp_rand_range(rng, (uint32_t)(m / 2), (uint32_t)(3 * m / 2));
    if (d < 1) d = 1;
    return (int64_t)d * 1000;
}
