/* Audio containers of the jitter buffer: a growable s16 vector (one channel),
 * a multi-channel vector and the fixed-length sync buffer with a play position.
 * Results are 0 on success and -1 on failure unless stated. */
#ifndef VNTP_NETEQ_VECTOR_H
#define VNTP_NETEQ_VECTOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* At two bytes a sample this count is 8 MiB for one channel, and 16 channels of it interleaved are
   67108864 samples, which still fits the int32_t counts used here. */
#define VNTP_AV_MAX_SAMPLES 4194304
#define VNTP_AMV_MAX_CHANNELS 16
/* What the sync buffer holds, in ms. */
#define VNTP_NEQ_SYNC_BUFFER_MS 1080

/* Samples live in data[begin_index, end_index); capacity is one more than the
 * most the vector holds without reallocating. */
typedef struct vntp_av_s {
    /* The end index is exclusive: begin_index 3 and end_index 10 mean seven samples, data[3] to
       data[9], and equal indices mean an empty vector. */
    int16_t *data;
    /* A capacity of 481 holds 480 samples before the storage has to grow. */
    int32_t capacity;
    int32_t begin_index;
    int32_t end_index;
    int32_t alloc_failed;
} vntp_av_s;

int32_t vntp_av_init(vntp_av_s *v, int32_t n);
int32_t vntp_av_init_empty(vntp_av_s *v);
void vntp_av_clear(vntp_av_s *v);
void vntp_av_destroy(vntp_av_s *v);
int32_t vntp_av_size(const vntp_av_s *v);
int32_t vntp_av_empty(const vntp_av_s *v);
int32_t vntp_av_reserve(vntp_av_s *v, int32_t n);
/* The return value is the sample itself, so it cannot carry an error: -1 here is a valid
   amplitude, not the failure code. */
int16_t vntp_av_at(const vntp_av_s *v, int32_t i);
void vntp_av_set(vntp_av_s *v, int32_t i, int16_t value);
/* Contiguous samples (size of them); NULL when empty. */
int16_t *vntp_av_samples(const vntp_av_s *v);
/* The count comes before the position here, while vntp_av_copy_to_array_all takes the position
   first and the count last. All are int32_t, so the compiler accepts swapped arguments silently. */
int32_t vntp_av_copy_to_array(const vntp_av_s *v, int32_t n, int32_t position, int16_t *dst);
int32_t vntp_av_copy_to_array_all(const vntp_av_s *v, int32_t position, int16_t *dst, int32_t n);
int32_t vntp_av_copy_to(const vntp_av_s *v, vntp_av_s *dst);
/* Adding samples beyond the capacity reallocates, so a pointer taken earlier from vntp_av_samples
   must be fetched again afterwards. */
int32_t vntp_av_push_back(vntp_av_s *v, const int16_t *data, int32_t n);
int32_t vntp_av_push_front(vntp_av_s *v, const int16_t *data, int32_t n);
int32_t vntp_av_push_back_vec(vntp_av_s *v, const vntp_av_s *src);
int32_t vntp_av_push_front_vec(vntp_av_s *v, const vntp_av_s *src);
int32_t vntp_av_push_back_vec_range(vntp_av_s *v, const vntp_av_s *src, int32_t n, int32_t position);
void vntp_av_pop_front(vntp_av_s *v, int32_t n);
void vntp_av_pop_back(vntp_av_s *v, int32_t n);
int32_t vntp_av_extend(vntp_av_s *v, int32_t n);
/* In the insert and overwrite calls the count precedes the position, as in vntp_av_copy_to_array. */
int32_t vntp_av_insert_at(vntp_av_s *v, const int16_t *data, int32_t n, int32_t position);
int32_t vntp_av_insert_zeros_at(vntp_av_s *v, int32_t n, int32_t position);
int32_t vntp_av_overwrite_at(vntp_av_s *v, const int16_t *data, int32_t n, int32_t position);
int32_t vntp_av_overwrite_at_vec(vntp_av_s *v, const vntp_av_s *src, int32_t n, int32_t position);
/* Cross-fades the first samples of append into the tail, then appends the rest. */
int32_t vntp_av_cross_fade(vntp_av_s *v, const vntp_av_s *append, int32_t fade_length);

/* One vntp_av_s per channel, so audio is stored channel by channel; the interleaved calls convert
   to and from the frame order L R L R. */
typedef struct vntp_amv_s {
    vntp_av_s *ch;
    int32_t channels;
} vntp_amv_s;

int32_t vntp_amv_init(vntp_amv_s *a, int32_t channels);
int32_t vntp_amv_init_sized(vntp_amv_s *a, int32_t channels, int32_t n);
void vntp_amv_destroy(vntp_amv_s *a);
void vntp_amv_clear(vntp_amv_s *a);
int32_t vntp_amv_zeros(vntp_amv_s *a, int32_t n);
int32_t vntp_amv_channels(const vntp_amv_s *a);
/* A single length stands for the whole set, which describes each channel only while they are
   equally long. */
int32_t vntp_amv_size(const vntp_amv_s *a);
int32_t vntp_amv_empty(const vntp_amv_s *a);
const vntp_av_s *vntp_amv_channel_const(const vntp_amv_s *a, int32_t i);
/* Gives write access to one channel. A caller that lengthens or shortens it must do the same to
   the others, or vntp_amv_size no longer fits them all. */
vntp_av_s *vntp_amv_channel(vntp_amv_s *a, int32_t i);
int32_t vntp_amv_copy_to(const vntp_amv_s *a, vntp_amv_s *dst);
int32_t vntp_amv_copy_channel(vntp_amv_s *a, int32_t from, int32_t to);
int32_t vntp_amv_push_back_interleaved(vntp_amv_s *a, const int16_t *data, int32_t total);
int32_t vntp_amv_push_back(vntp_amv_s *a, const vntp_amv_s *src);
int32_t vntp_amv_push_back_from_index(vntp_amv_s *a, const vntp_amv_s *src, int32_t index);
void vntp_amv_pop_front(vntp_amv_s *a, int32_t n);
void vntp_amv_pop_back(vntp_amv_s *a, int32_t n);
/* The start comes before the count here, the reverse of vntp_amv_overwrite_at. */
int32_t vntp_amv_read_interleaved_from_index(const vntp_amv_s *a, int32_t start, int32_t n, int16_t *dst);
int32_t vntp_amv_read_interleaved(const vntp_amv_s *a, int32_t n, int16_t *dst);
int32_t vntp_amv_read_interleaved_from_end(const vntp_amv_s *a, int32_t n, int16_t *dst);
int32_t vntp_amv_read_interleaved_all(const vntp_amv_s *a, int32_t start, int16_t *dst, int32_t n);
int32_t vntp_amv_overwrite_at(vntp_amv_s *a, const vntp_amv_s *src, int32_t n, int32_t position);
int32_t vntp_amv_cross_fade(vntp_amv_s *a, const vntp_amv_s *append, int32_t fade_length);
int32_t vntp_amv_assert_size(vntp_amv_s *a, int32_t n);

/* Joins the audio with a play position and the timestamp of its end. Samples before next_index are
   history, those from it onwards are still to be played. */
typedef struct vntp_syncbuf_s {
    vntp_amv_s audio;
    /* With 51840 samples per channel and next_index 50880, 960 future samples remain. */
    int32_t next_index;
    /* Unsigned 32-bit arithmetic wraps: 960 added to 0xFFFFFF00 gives 0x2C0, so compare timestamps
       by difference, not by size. */
    uint32_t end_timestamp;
    uint64_t overrun_samples;
} vntp_syncbuf_s;

/* Takes a rate where vntp_syncbuf_init_samples takes a length. 1080 ms at 48000 Hz are 51840
   samples per channel. */
int32_t vntp_syncbuf_init(vntp_syncbuf_s *s, int32_t channels, int32_t fs_hz);
int32_t vntp_syncbuf_init_samples(vntp_syncbuf_s *s, int32_t channels, int32_t n);
void vntp_syncbuf_destroy(vntp_syncbuf_s *s);
int32_t vntp_syncbuf_size(const vntp_syncbuf_s *s);
int32_t vntp_syncbuf_channels(const vntp_syncbuf_s *s);
int32_t vntp_syncbuf_future_length(const vntp_syncbuf_s *s);
uint64_t vntp_syncbuf_overrun_samples(const vntp_syncbuf_s *s);
int32_t vntp_syncbuf_push_back(vntp_syncbuf_s *s, const vntp_amv_s *a);
int32_t vntp_syncbuf_push_back_interleaved(vntp_syncbuf_s *s, const int16_t *data, int32_t n);
/* 1 and n future samples per channel interleaved into dst; 0 when fewer exist. */
int32_t vntp_syncbuf_get_next_interleaved(vntp_syncbuf_s *s, int16_t *dst, int32_t n);
void vntp_syncbuf_flush(vntp_syncbuf_s *s);
void vntp_syncbuf_set_end_timestamp(vntp_syncbuf_s *s, uint32_t t);
void vntp_syncbuf_increase_end_timestamp(vntp_syncbuf_s *s, uint32_t d);
uint32_t vntp_syncbuf_end_timestamp(const vntp_syncbuf_s *s);
int32_t vntp_syncbuf_next_index(const vntp_syncbuf_s *s);
void vntp_syncbuf_set_next_index(vntp_syncbuf_s *s, int32_t i);
/* As with vntp_av_at, the sample is the whole result and no value is left over to signal a bad
   channel or index. */
int16_t vntp_syncbuf_at(const vntp_syncbuf_s *s, int32_t channel, int32_t i);
void vntp_syncbuf_set_sample(vntp_syncbuf_s *s, int32_t channel, int32_t i, int16_t v);
int32_t vntp_syncbuf_copy_to(const vntp_syncbuf_s *s, int32_t channel, int32_t position, int32_t n,
                             int16_t *dst);
/* This call and the two after it return nothing, so the caller cannot learn of a failure from
   them. */
void vntp_syncbuf_insert_zeros_at_index(vntp_syncbuf_s *s, int32_t n, int32_t position);
void vntp_syncbuf_push_front_zeros(vntp_syncbuf_s *s, int32_t n);
void vntp_syncbuf_replace_at_index(vntp_syncbuf_s *s, const vntp_amv_s *a, int32_t n, int32_t position);
/* The returned set carries neither next_index nor end_timestamp, so vntp_amv calls made on it
   cannot keep those two in step. */
vntp_amv_s *vntp_syncbuf_data(vntp_syncbuf_s *s);

#ifdef __cplusplus
}
#endif

#endif
