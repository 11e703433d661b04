/* Audio vectors and the sync buffer. Samples are kept contiguous; popping from
 * the front only moves begin_index, and space is reclaimed when growing. */
#include "neteq/vntp_nq_vector.h"

#include <stdlib.h>
#include <string.h>

/* The contents are the half-open range from begin_index to end_index; what lies outside it in data
   is leftover or spare. */
static int32_t av_len(const vntp_av_s *v) { return v->end_index - v->begin_index; }

/* Room for extra more samples after end_index. */
static int32_t av_room(vntp_av_s *v, int32_t extra)
{
    int32_t size = av_len(v);
    /* The sum is taken in 64 bits so that a huge extra can't wrap past the limit. alloc_failed is
       sticky: clearing the vector keeps it, and it goes away with init or destroy. */
    if (extra < 0 || (int64_t)size + extra > VNTP_AV_MAX_SAMPLES) {
        v->alloc_failed = 1;
        return -1;
    }
    /* Strictly less, so one slot beyond the contents stays free; a capacity of 11 holds 10
       samples. */
    if ((int64_t)v->end_index + extra < v->capacity) return 0;
    /* Reuses the space left by popped samples before allocating. With capacity 11, begin 6, end 10
       and extra 5, the 4 samples slide to the front and 9 fit. The ranges may overlap, hence
       memmove. */
    if (size + extra < v->capacity) {
        if (size) memmove(v->data, v->data + v->begin_index, (size_t)size * 2);
        memset(v->data + size, 0, (size_t)(v->capacity - size) * 2);
        v->begin_index = 0;
        v->end_index = size;
        return 0;
    }
    /* Grows to the exact need plus the spare slot, with no reserve for later pushes: 10 samples
       plus 160 give 171. Callers appending in small pieces can use vntp_av_reserve first. */
    int32_t cap = size + extra + 1;
    int16_t *d = (int16_t *)calloc((size_t)cap, sizeof(int16_t));
    if (!d) {
        v->alloc_failed = 1;
        return -1;
    }
    /* The old buffer is freed after the new one exists, so a failed allocation leaves the contents
       intact. Pointers from vntp_av_samples are stale from here on. */
    if (size) memcpy(d, v->data + v->begin_index, (size_t)size * 2);
    free(v->data);
    v->data = d;
    v->capacity = cap;
    v->begin_index = 0;
    v->end_index = size;
    return 0;
}

int32_t vntp_av_init_empty(vntp_av_s *v)
{
    if (!v) return -1;
    memset(v, 0, sizeof(*v));
    v->data = (int16_t *)calloc(11, sizeof(int16_t));
    if (!v->data) return -1;
    v->capacity = 11;
    return 0;
}

/* Starts with n zero samples as contents, not merely with room for them. An existing buffer in v
   isn't freed, so v must be new or destroyed. */
int32_t vntp_av_init(vntp_av_s *v, int32_t n)
{
    if (!v || n < 0 || n > VNTP_AV_MAX_SAMPLES) return -1;
    memset(v, 0, sizeof(*v));
    v->data = (int16_t *)calloc((size_t)n + 1, sizeof(int16_t));
    if (!v->data) return -1;
    v->capacity = n + 1;
    v->end_index = n;
    return 0;
}

/* Keeps the buffer and its capacity, so refilling a scratch vector of similar length needs no
   allocation. */
void vntp_av_clear(vntp_av_s *v)
{
    if (!v) return;
    v->begin_index = v->end_index = 0;
}

/* Leaves an empty vector with capacity 0, which can be destroyed again or filled again; the next
   push allocates. */
void vntp_av_destroy(vntp_av_s *v)
{
    if (!v) return;
    free(v->data);
    memset(v, 0, sizeof(*v));
}

int32_t vntp_av_size(const vntp_av_s *v) { return v ? av_len(v) : 0; }
int32_t vntp_av_empty(const vntp_av_s *v) { return !v || av_len(v) == 0; }

/* n is the wanted total, not an addition. Space in front of the contents counts as well: a later
   push may slide the samples down but need not allocate until n is exceeded. */
int32_t vntp_av_reserve(vntp_av_s *v, int32_t n)
{
    if (!v || n < 0) return -1;
    if (n < v->capacity) return 0;
    return av_room(v, n - av_len(v));
}

/* An index outside the contents reads as 0, which can't be told from a silent sample; vntp_av_set
   ignores such an index. */
int16_t vntp_av_at(const vntp_av_s *v, int32_t i)
{
    if (!v || i < 0 || i >= av_len(v)) return 0;
    return v->data[v->begin_index + i];
}

void vntp_av_set(vntp_av_s *v, int32_t i, int16_t value)
{
    if (!v || i < 0 || i >= av_len(v)) return;
    v->data[v->begin_index + i] = value;
}

/* Points into the live buffer, so it holds until the next call that pops, grows or compacts the
   vector. */
int16_t *vntp_av_samples(const vntp_av_s *v)
{
    if (!v || !v->data) return NULL;
    return v->data + v->begin_index;
}

/* Copies what is there and returns the count: with 100 samples, position 90 and n = 20 it copies
   10. vntp_av_copy_to_array_all copies the full n or nothing. */
int32_t vntp_av_copy_to_array(const vntp_av_s *v, int32_t n, int32_t position, int16_t *dst)
{
    if (!v || !dst || n <= 0 || position < 0 || position > av_len(v)) return 0;
    int32_t k = av_len(v) - position;
    if (n < k) k = n;
    if (k > 0) memcpy(dst, v->data + v->begin_index + position, (size_t)k * 2);
    return k;
}

int32_t vntp_av_copy_to_array_all(const vntp_av_s *v, int32_t position, int16_t *dst, int32_t n)
{
    if (!v || !dst || n < 0 || position < 0 || av_len(v) - position < n) return 0;
    if (n) memcpy(dst, v->data + v->begin_index + position, (size_t)n * 2);
    return 1;
}

/* Copying onto itself is refused because dst is cleared first, which would lose the source. If the
   push fails, dst is left empty. */
int32_t vntp_av_copy_to(const vntp_av_s *v, vntp_av_s *dst)
{
    if (!v || !dst || v == dst) return -1;
    vntp_av_clear(dst);
    return vntp_av_push_back(dst, v->data ? v->data + v->begin_index : NULL, av_len(v));
}

/* data must not point into v's own buffer, since making room can move or free it before the copy.
   vntp_av_push_back_vec_range handles that case. */
int32_t vntp_av_push_back(vntp_av_s *v, const int16_t *data, int32_t n)
{
    if (!v || n < 0 || (n > 0 && !data)) return -1;
    if (n == 0) return 0;
    if (av_room(v, n) != 0) return -1;
    memcpy(v->data + v->end_index, data, (size_t)n * 2);
    v->end_index += n;
    return 0;
}

/* Opens n samples at position (clamped to the contents), moving the tail up; the gap, or NULL
 * when there is no room. */
static int16_t *av_open_gap(vntp_av_s *v, int32_t n, int32_t position)
{
    int32_t size = av_len(v);
    if (position < 0) position = 0;
    if (position > size) position = size;
    if (av_room(v, n) != 0) return NULL;
    /* Taken after av_room, which may have replaced the buffer. */
    int16_t *p = v->data + v->begin_index;
    /* With 5 samples, n = 2 and position 3, samples 3 and 4 move to 5 and 6 and the gap is 3 to 4.
       The caller must fill it, as old values remain there. */
    memmove(p + position + n, p + position, (size_t)(size - position) * 2);
    v->end_index += n;
    return p + position;
}

int32_t vntp_av_insert_at(vntp_av_s *v, const int16_t *data, int32_t n, int32_t position)
{
    if (!v || n < 0 || (n > 0 && !data)) return -1;
    if (n == 0) return 0;
    int16_t *gap = av_open_gap(v, n, position);
    if (!gap) return -1;
    memcpy(gap, data, (size_t)n * 2);
    return 0;
}

int32_t vntp_av_insert_zeros_at(vntp_av_s *v, int32_t n, int32_t position)
{
    if (!v || n < 0) return -1;
    if (n == 0) return 0;
    int16_t *gap = av_open_gap(v, n, position);
    if (!gap) return -1;
    memset(gap, 0, (size_t)n * 2);
    return 0;
}

/* Shifts the whole contents up even when popped space lies in front, so its cost grows with the
   length of the vector. */
int32_t vntp_av_push_front(vntp_av_s *v, const int16_t *data, int32_t n)
{
    return vntp_av_insert_at(v, data, n, 0);
}

int32_t vntp_av_push_back_vec(vntp_av_s *v, const vntp_av_s *src)
{
    if (!v || !src) return -1;
    return vntp_av_push_back_vec_range(v, src, av_len(src), 0);
}

/* Refuses v as its own source, because opening the gap can move the samples that src points to. */
int32_t vntp_av_push_front_vec(vntp_av_s *v, const vntp_av_s *src)
{
    if (!v || !src || v == src) return -1;
    if (av_len(src) == 0) return 0;
    return vntp_av_insert_at(v, src->data + src->begin_index, av_len(src), 0);
}

int32_t vntp_av_push_back_vec_range(vntp_av_s *v, const vntp_av_s *src, int32_t n, int32_t position)
{
    if (!v || !src || n < 0 || position < 0 || (int64_t)position + n > av_len(src)) return -1;
    if (n == 0) return 0;
    /* Appending a vector to itself: the source address is worked out after av_room, so it is right
       even if the buffer was moved or replaced. */
    if (v == src) {
        if (av_room(v, n) != 0) return -1;
        memmove(v->data + v->end_index, v->data + v->begin_index + position, (size_t)n * 2);
        v->end_index += n;
        return 0;
    }
    return vntp_av_push_back(v, src->data + src->begin_index + position, n);
}

void vntp_av_pop_front(vntp_av_s *v, int32_t n)
{
    if (!v || n <= 0) return;
    if (n > av_len(v)) n = av_len(v);
    v->begin_index += n;
    /* Rewinding an emptied vector makes its full capacity usable again without a move. */
    if (v->begin_index == v->end_index) v->begin_index = v->end_index = 0;
}

void vntp_av_pop_back(vntp_av_s *v, int32_t n)
{
    if (!v || n <= 0) return;
    if (n > av_len(v)) n = av_len(v);
    v->end_index -= n;
}

int32_t vntp_av_extend(vntp_av_s *v, int32_t n)
{
    if (!v) return -1;
    return vntp_av_insert_zeros_at(v, n, av_len(v));
}

int32_t vntp_av_overwrite_at(vntp_av_s *v, const int16_t *data, int32_t n, int32_t position)
{
    if (!v || n < 0 || (n > 0 && !data)) return -1;
    if (n == 0) return 0;
    int32_t size = av_len(v);
    if (position < 0) position = 0;
    if (position > size) position = size;
    /* Writing past the end lengthens the vector: 10 samples, position 8 and n = 5 give 13. As
       position was limited to size, no unset samples can appear in between. */
    if (position + n > size) {
        if (av_room(v, position + n - size) != 0) return -1;
        v->end_index = v->begin_index + position + n;
    }
    memmove(v->data + v->begin_index + position, data, (size_t)n * 2);
    return 0;
}

int32_t vntp_av_overwrite_at_vec(vntp_av_s *v, const vntp_av_s *src, int32_t n, int32_t position)
{
    if (!v || !src || v == src || n < 0 || n > av_len(src)) return -1;
    if (n == 0) return 0;
    return vntp_av_overwrite_at(v, src->data + src->begin_index, n, position);
}

/* Blends the last samples of v with the first of append, then adds the rest, so the size becomes
   size + asz - n. The fade is limited to the shorter side; with n = 0 this is a plain append. */
int32_t vntp_av_cross_fade(vntp_av_s *v, const vntp_av_s *append, int32_t fade_length)
{
    if (!v || !append || !append->data || v == append) return -1;
    int32_t size = av_len(v), asz = av_len(append);
    int32_t n = fade_length;
    if (n > size) n = size;
    if (n > asz) n = asz;
    if (n < 0) n = 0;
    /* Dividing by n + 1 keeps both ends off full weight: for n = 3 the step is 4096 and v weighs
       12288, 8192 and 4096 of 16384. */
    int32_t step = 16384 / (n + 1), alpha = 16384;
    int16_t *t = v->data + v->end_index - n;
    const int16_t *a = append->data + append->begin_index;
    for (int32_t i = 0; i < n; i++) {
        alpha -= step;
        /* The two weights add up to 16384, so the result stays within 16 bits; 8192 rounds to
           nearest. */
        t[i] = (int16_t)((alpha * t[i] + (16384 - alpha) * a[i] + 8192) >> 14);
    }
    return vntp_av_push_back(v, a + n, asz - n);
}

/* ---- multi-channel ---- */

int32_t vntp_amv_init(vntp_amv_s *a, int32_t channels) { return vntp_amv_init_sized(a, channels, 0); }

int32_t vntp_amv_init_sized(vntp_amv_s *a, int32_t channels, int32_t n)
{
    if (!a) return -1;
    memset(a, 0, sizeof(*a));
    if (channels < 1 || channels > VNTP_AMV_MAX_CHANNELS || n < 0) return -1;
    a->ch = (vntp_av_s *)calloc((size_t)channels, sizeof(vntp_av_s));
    if (!a->ch) return -1;
    /* Set before the loop so that a failure halfway lets vntp_amv_destroy visit every channel.
       Those not yet reached are zeroed by calloc, and freeing their NULL data does nothing. */
    a->channels = channels;
    for (int32_t c = 0; c < channels; c++) {
        int32_t r = n > 0 ? vntp_av_init(&a->ch[c], n) : vntp_av_init_empty(&a->ch[c]);
        if (r != 0) {
            vntp_amv_destroy(a);
            return -1;
        }
    }
    return 0;
}

void vntp_amv_destroy(vntp_amv_s *a)
{
    if (!a) return;
    if (a->ch)
        for (int32_t c = 0; c < a->channels; c++) vntp_av_destroy(&a->ch[c]);
    free(a->ch);
    memset(a, 0, sizeof(*a));
}

void vntp_amv_clear(vntp_amv_s *a)
{
    if (!a || !a->ch) return;
    for (int32_t c = 0; c < a->channels; c++) vntp_av_clear(&a->ch[c]);
}

/* Replaces the contents with n zeros per channel, however long they were, and reuses the buffers
   where they are large enough. */
int32_t vntp_amv_zeros(vntp_amv_s *a, int32_t n)
{
    if (!a || !a->ch || n < 0) return -1;
    for (int32_t c = 0; c < a->channels; c++) {
        vntp_av_clear(&a->ch[c]);
        if (vntp_av_extend(&a->ch[c], n) != 0) return -1;
    }
    return 0;
}

int32_t vntp_amv_channels(const vntp_amv_s *a) { return a && a->ch ? a->channels : 0; }
/* Channel 0 speaks for the rest, so code that changes one channel's length directly must do the
   same to the others. */
int32_t vntp_amv_size(const vntp_amv_s *a) { return a && a->ch ? av_len(&a->ch[0]) : 0; }
int32_t vntp_amv_empty(const vntp_amv_s *a) { return vntp_amv_size(a) == 0; }

/* Returns NULL for a bad index. The vntp_av accessors accept that, which lets the sync buffer
   chain the calls without a check. */
const vntp_av_s *vntp_amv_channel_const(const vntp_amv_s *a, int32_t i)
{
    if (!a || !a->ch || i < 0 || i >= a->channels) return NULL;
    return &a->ch[i];
}

vntp_av_s *vntp_amv_channel(vntp_amv_s *a, int32_t i)
{
    if (!a || !a->ch || i < 0 || i >= a->channels) return NULL;
    return &a->ch[i];
}

/* dst must already be initialised with the same number of channels; its old contents are dropped. */
int32_t vntp_amv_copy_to(const vntp_amv_s *a, vntp_amv_s *dst)
{
    if (!a || !dst || !a->ch || !dst->ch || a->channels != dst->channels) return -1;
    for (int32_t c = 0; c < a->channels; c++)
        if (vntp_av_copy_to(&a->ch[c], &dst->ch[c]) != 0) return -1;
    return 0;
}

int32_t vntp_amv_copy_channel(vntp_amv_s *a, int32_t from, int32_t to)
{
    if (!a || !a->ch || from < 0 || to < 0 || from >= a->channels || to >= a->channels) return -1;
    if (from == to) return 0;
    return vntp_av_copy_to(&a->ch[from], &a->ch[to]);
}

/* total counts samples over all channels and must divide evenly: 6 stereo samples add 3 to each
   channel. */
int32_t vntp_amv_push_back_interleaved(vntp_amv_s *a, const int16_t *data, int32_t total)
{
    if (!a || !a->ch || total < 0 || total % a->channels != 0 || (total > 0 && !data)) return -1;
    int32_t n = total / a->channels;
    if (n == 0) return 0;
    for (int32_t c = 0; c < a->channels; c++) {
        vntp_av_s *v = &a->ch[c];
        /* A failure in a later channel leaves the earlier ones already longer, so after -1 the
           channel sizes may differ. */
        if (av_room(v, n) != 0) return -1;
        int16_t *d = v->data + v->end_index;
        for (int32_t i = 0; i < n; i++) d[i] = data[i * a->channels + c];
        v->end_index += n;
    }
    return 0;
}

int32_t vntp_amv_push_back(vntp_amv_s *a, const vntp_amv_s *src)
{
    if (!a || !src || !a->ch || !src->ch || a->channels != src->channels) return -1;
    for (int32_t c = 0; c < a->channels; c++)
        if (vntp_av_push_back_vec(&a->ch[c], &src->ch[c]) != 0) return -1;
    return 0;
}

int32_t vntp_amv_push_back_from_index(vntp_amv_s *a, const vntp_amv_s *src, int32_t index)
{
    if (!a || !src || !a->ch || !src->ch || a->channels != src->channels) return -1;
    int32_t size = vntp_amv_size(src);
    if (size == 0) return -1;
    /* Limited to the last sample, so a non-empty source adds at least one: with 100 samples, index
       100 copies sample 99. */
    if (index > size - 1) index = size - 1;
    if (index < 0) index = 0;
    for (int32_t c = 0; c < a->channels; c++)
        if (vntp_av_push_back_vec_range(&a->ch[c], &src->ch[c], av_len(&src->ch[c]) - index, index) != 0)
            return -1;
    return 0;
}

void vntp_amv_pop_front(vntp_amv_s *a, int32_t n)
{
    if (!a || !a->ch) return;
    for (int32_t c = 0; c < a->channels; c++) vntp_av_pop_front(&a->ch[c], n);
}

void vntp_amv_pop_back(vntp_amv_s *a, int32_t n)
{
    if (!a || !a->ch) return;
    for (int32_t c = 0; c < a->channels; c++) vntp_av_pop_back(&a->ch[c], n);
}

/* start and n are per channel, the return value counts all channels: a stereo vector of 100 read
   from 90 with n = 20 yields 10 per channel and returns 20. */
int32_t vntp_amv_read_interleaved_from_index(const vntp_amv_s *a, int32_t start, int32_t n, int16_t *dst)
{
    if (!a || !a->ch || !dst || n <= 0) return 0;
    int32_t size = vntp_amv_size(a);
    if (start < 0) start = 0;
    if (start > size) start = size;
    if (n > size - start) n = size - start;
    int32_t k = 0;
    for (int32_t i = 0; i < n; i++)
        for (int32_t c = 0; c < a->channels; c++) dst[k++] = vntp_av_at(&a->ch[c], start + i);
    return k;
}

int32_t vntp_amv_read_interleaved(const vntp_amv_s *a, int32_t n, int16_t *dst)
{
    return vntp_amv_read_interleaved_from_index(a, 0, n, dst);
}

int32_t vntp_amv_read_interleaved_from_end(const vntp_amv_s *a, int32_t n, int16_t *dst)
{
    int32_t size = vntp_amv_size(a);
    if (n > size) n = size;
    return vntp_amv_read_interleaved_from_index(a, size - n, n, dst);
}

/* Checks the range first and writes nothing unless it fits; n = 0 succeeds. */
int32_t vntp_amv_read_interleaved_all(const vntp_amv_s *a, int32_t start, int16_t *dst, int32_t n)
{
    if (!a || !a->ch || !dst || start < 0 || n < 0 || (int64_t)start + n > vntp_amv_size(a)) return 0;
    vntp_amv_read_interleaved_from_index(a, start, n, dst);
    return 1;
}

/* n is cut to the size of src, but the target may grow, as in vntp_av_overwrite_at. */
int32_t vntp_amv_overwrite_at(vntp_amv_s *a, const vntp_amv_s *src, int32_t n, int32_t position)
{
    if (!a || !src || !a->ch || !src->ch || a->channels != src->channels) return -1;
    if (n > vntp_amv_size(src)) n = vntp_amv_size(src);
    for (int32_t c = 0; c < a->channels; c++)
        if (vntp_av_overwrite_at_vec(&a->ch[c], &src->ch[c], n, position) != 0) return -1;
    return 0;
}

int32_t vntp_amv_cross_fade(vntp_amv_s *a, const vntp_amv_s *append, int32_t fade_length)
{
    if (!a || !append || !a->ch || !append->ch || a->channels != append->channels) return -1;
    for (int32_t c = 0; c < a->channels; c++)
        if (vntp_av_cross_fade(&a->ch[c], &append->ch[c], fade_length) != 0) return -1;
    return 0;
}

/* Pads with zeros up to n samples and doesn't shorten a longer vector. */
int32_t vntp_amv_assert_size(vntp_amv_s *a, int32_t n)
{
    if (!a || !a->ch) return -1;
    int32_t size = vntp_amv_size(a);
    if (size >= n) return 0;
    for (int32_t c = 0; c < a->channels; c++)
        if (vntp_av_extend(&a->ch[c], n - av_len(&a->ch[c])) != 0) return -1;
    return 0;
}

/* ---- sync buffer ---- */

int32_t vntp_syncbuf_init_samples(vntp_syncbuf_s *s, int32_t channels, int32_t n)
{
    if (!s) return -1;
    memset(s, 0, sizeof(*s));
    if (channels < 1 || channels > 2 || n <= 0) return -1;
    if (vntp_amv_init_sized(&s->audio, channels, n) != 0) return -1;
    /* The buffer starts as n zeros that count as already played, so there is nothing to fetch
       before the first push. */
    s->next_index = n;
    return 0;
}

int32_t vntp_syncbuf_init(vntp_syncbuf_s *s, int32_t channels, int32_t fs_hz)
{
    if (fs_hz <= 0) {
        if (s) memset(s, 0, sizeof(*s));
        return -1;
    }
    /* The product is formed in 64 bits because rate times milliseconds can exceed 32 bits before
       the division. */
    return vntp_syncbuf_init_samples(s, channels, (int32_t)((int64_t)fs_hz * VNTP_NEQ_SYNC_BUFFER_MS / 1000));
}

void vntp_syncbuf_destroy(vntp_syncbuf_s *s)
{
    if (!s) return;
    vntp_amv_destroy(&s->audio);
    memset(s, 0, sizeof(*s));
}

int32_t vntp_syncbuf_size(const vntp_syncbuf_s *s) { return s ? vntp_amv_size(&s->audio) : 0; }
int32_t vntp_syncbuf_channels(const vntp_syncbuf_s *s) { return s ? vntp_amv_channels(&s->audio) : 0; }
/* next_index splits the buffer: samples before it are history, those from it on are still to be
   played. */
int32_t vntp_syncbuf_future_length(const vntp_syncbuf_s *s)
{
    return s ? vntp_syncbuf_size(s) - s->next_index : 0;
}
uint64_t vntp_syncbuf_overrun_samples(const vntp_syncbuf_s *s) { return s ? s->overrun_samples : 0; }

/* Drops as many samples as were added, so the size stays fixed and next_index moves down with its
   sample. With size 100 and next_index 10, pushing 20 loses 10 unplayed samples, which are counted
   as overrun, and next_index becomes 0. */
static void syncbuf_after_push(vntp_syncbuf_s *s, int32_t n)
{
    vntp_amv_pop_front(&s->audio, n);
    if (s->next_index < n) s->overrun_samples += (uint64_t)(n - s->next_index);
    s->next_index -= s->next_index < n ? s->next_index : n;
}

int32_t vntp_syncbuf_push_back(vntp_syncbuf_s *s, const vntp_amv_s *a)
{
    if (!s || !a) return -1;
    int32_t n = vntp_amv_size(a);
    if (n == 0) return 0;
    if (vntp_amv_push_back(&s->audio, a) != 0) return -1;
    syncbuf_after_push(s, n);
    return 0;
}

/* n is per channel here, unlike the total of vntp_amv_push_back_interleaved. */
int32_t vntp_syncbuf_push_back_interleaved(vntp_syncbuf_s *s, const int16_t *data, int32_t n)
{
    if (!s || !data || n <= 0 || !s->audio.ch) return -1;
    int32_t size = vntp_syncbuf_size(s), ch = s->audio.channels;
    /* Just the newest size samples could survive, so the lead is skipped instead of growing the
       buffer for it. */
    if (n > size) {
        data += (size_t)(n - size) * ch;
        n = size;
    }
    if (vntp_amv_push_back_interleaved(&s->audio, data, n * ch) != 0) return -1;
    syncbuf_after_push(s, n);
    return 0;
}

/* Delivers n samples per channel or none; dst needs n times the channel count. Fetched samples
   stay in the buffer as history. */
int32_t vntp_syncbuf_get_next_interleaved(vntp_syncbuf_s *s, int16_t *dst, int32_t n)
{
    if (!s || !dst || n < 0 || vntp_syncbuf_future_length(s) < n) return 0;
    vntp_amv_read_interleaved_from_index(&s->audio, s->next_index, n, dst);
    s->next_index += n;
    return 1;
}

/* Fills the buffer with silence at unchanged size and marks it as played. The overrun count is
   kept. */
void vntp_syncbuf_flush(vntp_syncbuf_s *s)
{
    if (!s || !s->audio.ch) return;
    int32_t size = vntp_syncbuf_size(s);
    vntp_amv_zeros(&s->audio, size);
    s->next_index = size;
    s->end_timestamp = 0;
}

void vntp_syncbuf_set_end_timestamp(vntp_syncbuf_s *s, uint32_t t)
{
    if (s) s->end_timestamp = t;
}

/* The push functions don't touch the timestamp, so the caller must advance it. It wraps modulo
   2^32: 0xFFFFFFB0 plus 160 gives 80. */
void vntp_syncbuf_increase_end_timestamp(vntp_syncbuf_s *s, uint32_t d)
{
    if (s) s->end_timestamp += d;
}

uint32_t vntp_syncbuf_end_timestamp(const vntp_syncbuf_s *s) { return s ? s->end_timestamp : 0; }
int32_t vntp_syncbuf_next_index(const vntp_syncbuf_s *s) { return s ? s->next_index : 0; }

void vntp_syncbuf_set_next_index(vntp_syncbuf_s *s, int32_t i)
{
    if (!s) return;
    int32_t size = vntp_syncbuf_size(s);
    /* Keeps the index within 0 to size, which the future length and the overrun count rely on. */
    s->next_index = i < 0 ? 0 : (i > size ? size : i);
}

int16_t vntp_syncbuf_at(const vntp_syncbuf_s *s, int32_t channel, int32_t i)
{
    return s ? vntp_av_at(vntp_amv_channel_const(&s->audio, channel), i) : 0;
}

void vntp_syncbuf_set_sample(vntp_syncbuf_s *s, int32_t channel, int32_t i, int16_t v)
{
    if (s) vntp_av_set(vntp_amv_channel(&s->audio, channel), i, v);
}

int32_t vntp_syncbuf_copy_to(const vntp_syncbuf_s *s, int32_t channel, int32_t position, int32_t n,
                             int16_t *dst)
{
    if (!s) return 0;
    return vntp_av_copy_to_array(vntp_amv_channel_const(&s->audio, channel), n, position, dst);
}

void vntp_syncbuf_insert_zeros_at_index(vntp_syncbuf_s *s, int32_t n, int32_t position)
{
    if (!s || !s->audio.ch || n <= 0) return;
    int32_t size = vntp_syncbuf_size(s);
    if (position < 0) position = 0;
    if (position > size) position = size;
    if (n > size - position) n = size - position;
    if (n <= 0) return;
    /* Removing n samples from the end first keeps the size fixed. With size 100, position 60 and n
       = 10, samples 90 to 99 are lost and the old 60 to 89 end up at 70 to 99. */
    vntp_amv_pop_back(&s->audio, n);
    for (int32_t c = 0; c < s->audio.channels; c++) vntp_av_insert_zeros_at(&s->audio.ch[c], n, position);
    /* Follows the sample it pointed to: 80 becomes 90 in that case. An index equal to position
       moves too, so the zeros count as history. */
    if (s->next_index >= position) s->next_index = s->next_index + n > size ? size : s->next_index + n;
}

void vntp_syncbuf_push_front_zeros(vntp_syncbuf_s *s, int32_t n)
{
    vntp_syncbuf_insert_zeros_at_index(s, n, 0);
}

/* A negative n means all of a. The length is cut at the buffer's end because vntp_amv_overwrite_at
   would otherwise make it longer; next_index and the timestamp stay as they are. */
void vntp_syncbuf_replace_at_index(vntp_syncbuf_s *s, const vntp_amv_s *a, int32_t n, int32_t position)
{
    if (!s || !a) return;
    int32_t size = vntp_syncbuf_size(s);
    if (position < 0) position = 0;
    if (position > size) position = size;
    if (n < 0) n = vntp_amv_size(a);
    if (n > size - position) n = size - position;
    vntp_amv_overwrite_at(&s->audio, a, n, position);
}

/* Gives direct access to the samples. A caller that changes the length here must restore it or
   adjust next_index, since neither is tracked. */
vntp_amv_s *vntp_syncbuf_data(vntp_syncbuf_s *s) { return s ? &s->audio : NULL; }
