/*
 * Turns packets that arrive at uneven times into a steady stream of 10 ms PCM blocks. Inserting a
 * packet stores it and feeds the arrival statistics. Each pull of audio gets an operation from the
 * decision logic, decodes if needed, runs the result through a signal operation into
 * algorithm_buffer, appends that to sync_buffer and reads one block from there. The sync buffer's
 * end timestamp says which packet is wanted next, and last_mode carries the outcome of one pull
 * into the next. Init must succeed before the other calls do anything useful.
 */
#include "neteq/vntp_neteq.h"

#include <stdlib.h>
#include <string.h>

#include "neteq/vntp_nq_dsp.h"

/* fs_hz doubles as the initialised flag: init sets it after checking its arguments, and destroy
   zeroes it. */
static int ready(const vntp_neteq_s *nq) { return nq && nq->fs_hz != 0; }

int32_t vntp_neteq_init(vntp_neteq_s *nq, const vntp_audio_decoder_s *decoder, int32_t fs_hz,
                        int32_t channels)
{
    if (!nq) return VNTP_ERR_INVALID;
    /* Wiped before the checks so that a refused object is not ready. The wipe also drops any
       buffers held, so a live object has to be destroyed first. */
    memset(nq, 0, sizeof(*nq));
    if (!decoder || !decoder->decode || !decoder->reset || !vntp_nq_format_ok(fs_hz, channels))
        return VNTP_ERR_INVALID;
    nq->fs_hz = fs_hz;
    nq->fs_mult = fs_hz / 8000;
    nq->channels = channels;
    nq->output_size = fs_hz / 100;
    /* Only the pointer is kept, so the decoder must outlive this object. */
    nq->decoder = decoder;
    nq->last_mode = VNTP_NQ_MODE_UNDEFINED;
    nq->first_packet = 1;
    nq->decoder_frame_length = VNTP_NETEQ_DEFAULT_FRAME;

    const int32_t max_in = fs_hz * 120 / 1000;
    /* Counted over all channels: 120 ms of input plus 30 ms, or 7200 samples for mono at 48 kHz. */
    nq->decoded_capacity = channels * (max_in + fs_hz * 30 / 1000);
    nq->decoded = (int16_t *)calloc((size_t)nq->decoded_capacity, sizeof(int16_t));
    /* Each part is set up only if those before it succeeded, and the order matters: expand takes
       the noise, sync buffer, random vector and callbacks, and merge and normal take expand. After
       a failure, destroy also runs over the parts not reached, which are still zero. */
    int ok = nq->decoded != NULL;
    ok = ok && vntp_npb_init(&nq->packet_buffer, VNTP_NETEQ_MAX_PACKETS, VNTP_NETEQ_MAX_PAYLOAD) == 0;
    ok = ok && vntp_syncbuf_init(&nq->sync_buffer, channels, fs_hz) == 0;
    ok = ok && vntp_bgn_init(&nq->background_noise, channels) == 0;
    ok = ok && vntp_amv_init(&nq->algorithm_buffer, channels) == 0;
    if (ok) {
        vntp_randvec_init(&nq->random_vector);
        vntp_nestat_init(&nq->stats);
        vntp_nestat_bind_expand(&nq->stats, &nq->expand_callbacks);
    }
    ok = ok && vntp_expand_init(&nq->expand, &nq->background_noise, &nq->sync_buffer, &nq->random_vector,
                                &nq->expand_callbacks, fs_hz, channels) == 0;
    ok = ok && vntp_merge_init(&nq->merge, &nq->expand, &nq->sync_buffer, fs_hz, channels, max_in) == 0;
    ok =
        ok && vntp_normal_init(&nq->normal, &nq->expand, &nq->background_noise, fs_hz, channels, max_in) == 0;
    ok = ok && vntp_ts_init(&nq->accelerate, VNTP_TS_KIND_ACCELERATE, &nq->background_noise, fs_hz, channels,
                            nq->decoded_capacity / channels, 0) == 0;
    ok = ok &&
         vntp_ts_init(&nq->preemptive_expand, VNTP_TS_KIND_PREEMPTIVE, &nq->background_noise, fs_hz, channels,
                      nq->decoded_capacity / channels, vntp_expand_overlap_length(&nq->expand)) == 0;
    ok = ok && vntp_dl_init(&nq->decision, VNTP_NETEQ_MAX_PACKETS, 0, 0) == 0;
    if (!ok) {
        vntp_neteq_destroy(nq);
        return VNTP_ERR_INVALID;
    }
    vntp_dl_set_sample_rate(&nq->decision, fs_hz, nq->output_size);
    /* Moves the read index back by the overlap length, so that this margin counts as future audio
       from the start. get_audio restores it after reading a block. */
    vntp_syncbuf_set_next_index(&nq->sync_buffer, vntp_syncbuf_next_index(&nq->sync_buffer) -
                                                      vntp_expand_overlap_length(&nq->expand));
    return VNTP_OK;
}

void vntp_neteq_destroy(vntp_neteq_s *nq)
{
    if (!nq) return;
    vntp_dl_soft_reset(&nq->decision);
    vntp_npb_destroy(&nq->packet_buffer);
    vntp_syncbuf_destroy(&nq->sync_buffer);
    vntp_amv_destroy(&nq->algorithm_buffer);
    vntp_expand_destroy(&nq->expand);
    vntp_merge_destroy(&nq->merge);
    vntp_normal_destroy(&nq->normal);
    vntp_ts_destroy(&nq->accelerate);
    vntp_ts_destroy(&nq->preemptive_expand);
    free(nq->decoded);
    memset(nq, 0, sizeof(*nq));
}

/* Drops queued packets and pending audio but leaves the statistics alone. With first_packet set
   again, the next insert anchors the time line anew. */
void vntp_neteq_flush(vntp_neteq_s *nq)
{
    if (!ready(nq)) return;
    vntp_npb_flush(&nq->packet_buffer);
    vntp_syncbuf_flush(&nq->sync_buffer);
    vntp_syncbuf_set_next_index(&nq->sync_buffer, vntp_syncbuf_next_index(&nq->sync_buffer) -
                                                      vntp_expand_overlap_length(&nq->expand));
    nq->last_mode = VNTP_NQ_MODE_UNDEFINED;
    nq->first_packet = 1;
    nq->generated_samples = 0;
    nq->decoder->reset(nq->decoder->ctx);
    vntp_expand_reset(&nq->expand);
    vntp_dl_hold_for_refill(&nq->decision);
}

int32_t vntp_neteq_insert_packet(vntp_neteq_s *nq, uint32_t timestamp, uint16_t sequence,
                                 const uint8_t *payload, int32_t length, int64_t now_us)
{
    if (!ready(nq) || !payload || length <= 0) return VNTP_ERR_INVALID;
    if (length > VNTP_NETEQ_MAX_PAYLOAD) return VNTP_ERR_INVALID;
    int32_t duration = 0;
    if (nq->decoder->packet_duration)
        duration = nq->decoder->packet_duration(nq->decoder->ctx, payload, length);
    if (duration <= 0) duration = VNTP_NETEQ_DEFAULT_FRAME;
    /* The first packet anchors the time line: its timestamp becomes the end of the sync buffer,
       which makes it the packet wanted next, and also the playout position. */
    if (nq->first_packet) {
        vntp_syncbuf_set_end_timestamp(&nq->sync_buffer, timestamp);
        nq->playout_timestamp = timestamp;
        nq->first_packet = 0;
    }
    int32_t r = vntp_npb_insert(&nq->packet_buffer, timestamp, sequence, payload, length, duration);
    if (r == VNTP_NPB_INVALID) return VNTP_ERR_INVALID;
    vntp_nestat_received_packet(&nq->stats);
    /* An insert that flushed the buffer is booked as a full buffer of discarded packets. */
    if (r == VNTP_NPB_FLUSHED) vntp_nestat_packets_discarded(&nq->stats, VNTP_NETEQ_MAX_PACKETS);
    int32_t delay =
        vntp_dl_packet_arrived(&nq->decision, nq->fs_hz, timestamp, duration, r == VNTP_NPB_FLUSHED, now_us);
    if (delay >= 0) vntp_nestat_relative_arrival_delay(&nq->stats, delay);
    return VNTP_OK;
}

/* Samples per channel still to be played, overlap margin included; what can be played without
   touching the margin is future(nq) - overlap(nq). */
static int32_t future(const vntp_neteq_s *nq) { return vntp_syncbuf_future_length(&nq->sync_buffer); }
static int32_t overlap(const vntp_neteq_s *nq) { return vntp_expand_overlap_length(&nq->expand); }

static void do_expand(vntp_neteq_s *nq)
{
    /* Repeats until a whole block lies beyond the overlap margin. An error or an empty result ends
       the loop, which could otherwise run forever; get_audio then falls back to silence. */
    while (future(nq) - overlap(nq) < nq->output_size) {
        vntp_amv_clear(&nq->algorithm_buffer);
        if (vntp_expand_process(&nq->expand, &nq->algorithm_buffer) != 0) break;
        int32_t produced = vntp_amv_size(&nq->algorithm_buffer);
        if (produced <= 0) break;
        /* last_mode changes inside the loop, so only the first round after another mode counts as
           a new concealment event. */
        int32_t new_event = nq->last_mode != VNTP_NQ_MODE_EXPAND;
        if (vntp_expand_muted(&nq->expand)) vntp_nestat_expanded_noise(&nq->stats, produced, new_event);
        else vntp_nestat_expanded_voice(&nq->stats, produced, new_event);
        nq->last_mode = VNTP_NQ_MODE_EXPAND;
        vntp_syncbuf_push_back(&nq->sync_buffer, &nq->algorithm_buffer);
        nq->generated_samples += produced;
    }
    vntp_amv_clear(&nq->algorithm_buffer);
}

static void do_timestretch(vntp_neteq_s *nq, int32_t d, int32_t preemptive, int32_t fast)
{
    const int32_t ch = nq->channels, required = nq->fs_hz * 30 / 1000;
    int32_t borrowed = 0, old_borrowed = 0, len = d;
    /* Stretching is given at least 30 ms, so a shorter frame borrows the rest from the end of the
       sync buffer: 20 ms at 48 kHz is 960 samples and borrows 480. The borrowed samples go in
       front, and the decoded ones move up with memmove because the ranges can overlap. */
    if (d < required && nq->decoded_capacity >= required * ch) {
        borrowed = required - d;
        memmove(nq->decoded + (size_t)borrowed * ch, nq->decoded, sizeof(int16_t) * (size_t)(d * ch));
        vntp_amv_read_interleaved_from_end(vntp_syncbuf_data(&nq->sync_buffer), borrowed, nq->decoded);
        /* Some of the borrowed audio may have been played already: with 480 borrowed and 200 still
           to play, 280 are old, and preemptive expand is told so. */
        if (preemptive) old_borrowed = borrowed > future(nq) ? borrowed - future(nq) : 0;
        len = required;
    }
    int32_t change = 0, r;
    if (preemptive) {
        r = vntp_preemptive_expand_process(&nq->preemptive_expand, nq->decoded, len * ch, old_borrowed,
                                           &nq->algorithm_buffer, &change);
        vntp_nestat_preemptive_samples(&nq->stats, change);
        nq->last_mode = r == VNTP_TS_SUCCESS              ? VNTP_NQ_MODE_PREEMPTIVE_SUCCESS
                        : r == VNTP_TS_SUCCESS_LOW_ENERGY ? VNTP_NQ_MODE_PREEMPTIVE_LOW_ENERGY
                                                          : VNTP_NQ_MODE_PREEMPTIVE_FAIL;
    } else {
        r = vntp_accelerate_process(&nq->accelerate, nq->decoded, len * ch, fast, &nq->algorithm_buffer,
                                    &change);
        vntp_nestat_accelerated_samples(&nq->stats, change);
        nq->last_mode = r == VNTP_TS_SUCCESS              ? VNTP_NQ_MODE_ACCELERATE_SUCCESS
                        : r == VNTP_TS_SUCCESS_LOW_ENERGY ? VNTP_NQ_MODE_ACCELERATE_LOW_ENERGY
                                                          : VNTP_NQ_MODE_ACCELERATE_FAIL;
    }
    vntp_dl_set_prev_time_scale(&nq->decision, 1);
    /* The borrowed samples are still in the sync buffer, so the first part of the result
       overwrites them there; appending it would play them twice. */
    if (borrowed > 0) {
        int32_t held = vntp_amv_size(&nq->algorithm_buffer), size = vntp_syncbuf_size(&nq->sync_buffer);
        /* Accelerate can leave less than was borrowed: 240 decoded and 1200 borrowed with 480
           removed leave 960. These replace the old tail, 240 zeros go in at the front, and nothing
           remains to append. */
        if (held < borrowed) {
            vntp_syncbuf_replace_at_index(&nq->sync_buffer, &nq->algorithm_buffer, -1, size - borrowed);
            vntp_syncbuf_push_front_zeros(&nq->sync_buffer, borrowed - held);
            vntp_amv_clear(&nq->algorithm_buffer);
        } else {
            vntp_syncbuf_replace_at_index(&nq->sync_buffer, &nq->algorithm_buffer, borrowed, size - borrowed);
            /* What is left is the new audio, which get_audio appends. */
            vntp_amv_pop_front(&nq->algorithm_buffer, borrowed);
        }
    }
    vntp_expand_reset(&nq->expand);
}

/* Decodes the next packet into nq->decoded after the `at` samples per channel already there;
 * samples per channel, or -1 when the block has to be concealed instead. */
static int32_t decode_next(vntp_neteq_s *nq, int32_t at)
{
    vntp_npb_packet_s pkt;
    int32_t length = 0;
    /* The packet leaves the buffer here, so a failed decode is concealed and not tried again. */
    if (vntp_npb_pop(&nq->packet_buffer, &pkt, nq->payload, VNTP_NETEQ_MAX_PAYLOAD, &length) != VNTP_NPB_OK)
        return -1;
    int32_t duration = pkt.duration > 0 ? pkt.duration : nq->decoder_frame_length;
    vntp_nestat_store_waiting_time(&nq->stats, pkt.waiting_ms);
    vntp_nestat_jitter_buffer_delay(&nq->stats, duration, pkt.waiting_ms,
                                    vntp_dl_target_level_ms(&nq->decision),
                                    vntp_dl_unlimited_target_level_ms(&nq->decision), 0);
    int32_t speech = 1;
    /* Room counts samples over all channels, while `at` and the returned length count per channel. */
    const int32_t room = nq->decoded_capacity - at * nq->channels;
    int32_t r = nq->decoder->decode(nq->decoder->ctx, nq->payload, length, nq->fs_hz,
                                    nq->decoded + (size_t)at * nq->channels, room, &speech);
    if (r < 0 || r > room) {
        vntp_nestat_decode_failed(&nq->stats);
        return -1;
    }
    int32_t d = r / nq->channels;
    /* Sets which timestamp is wanted next: a packet at 48000 that decodes to 960 samples moves the
       end to 48960. An empty decode moves it to the packet's own timestamp. */
    vntp_syncbuf_set_end_timestamp(&nq->sync_buffer, pkt.timestamp + (uint32_t)d);
    if (d == 0) {
        /* An empty decode keeps the previous frame length as the fallback duration. */
        vntp_nestat_decode_zero(&nq->stats);
        return -1;
    }
    nq->decoder_frame_length = d;
    return d;
}

/* Accelerate takes out up to 15 ms: the packets that follow on are decoded with the first until a
 * full block is left to play after that. With too few, the block plays as it is rather than
 * being cut short and then concealed. */
static int32_t decode_for_accelerate(vntp_neteq_s *nq, int32_t d, int32_t *op)
{
    const int32_t most_removed = 120 * nq->fs_mult;
    uint32_t next = 0;
    /* At 48 kHz, 480 to play plus 720 removed need 1200 samples: 120 pending and 960 decoded fall
       short, so another packet is taken. It must start exactly at the end timestamp, so a gap ends
       the loop. The last frame length serves as the estimate of its size. */
    while (future(nq) + d - most_removed < nq->output_size &&
           (d + nq->decoder_frame_length) * nq->channels <= nq->decoded_capacity &&
           vntp_npb_next_timestamp(&nq->packet_buffer, &next) == VNTP_NPB_OK &&
           next == vntp_syncbuf_end_timestamp(&nq->sync_buffer)) {
        int32_t more = decode_next(nq, d);
        if (more < 0) break;
        d += more;
    }
    if (future(nq) + d - most_removed < nq->output_size) *op = VNTP_NQ_OP_NORMAL;
    return d;
}

static int32_t stretched_ok(int32_t mode)
{
    return mode == VNTP_NQ_MODE_ACCELERATE_SUCCESS || mode == VNTP_NQ_MODE_ACCELERATE_LOW_ENERGY ||
           mode == VNTP_NQ_MODE_PREEMPTIVE_SUCCESS || mode == VNTP_NQ_MODE_PREEMPTIVE_LOW_ENERGY;
}

int32_t vntp_neteq_get_audio(vntp_neteq_s *nq, int16_t *out, int32_t capacity, uint32_t *mode, int64_t now_us)
{
    if (!ready(nq) || !out || capacity < nq->channels * nq->output_size) return VNTP_ERR_INVALID;
    const int32_t block = nq->channels * nq->output_size;
    /* The first call, or a clock that stands still or runs back, adds no waiting time. */
    if (nq->last_call_us > 0 && now_us > nq->last_call_us)
        vntp_npb_advance_time(&nq->packet_buffer, (int32_t)((now_us - nq->last_call_us) / 1000));
    nq->last_call_us = now_us;

    /* Once concealment has faded out and no packet is queued, the block is plain silence and the
       decision logic is not asked. The playout position still advances, so frame timestamps keep
       moving. */
    if (vntp_expand_muted(&nq->expand) && vntp_npb_empty(&nq->packet_buffer)) {
        memset(out, 0, sizeof(int16_t) * (size_t)block);
        nq->playout_timestamp += (uint32_t)nq->output_size;
        nq->output_muted = 1;
        nq->refilling = 0;
        vntp_nestat_expanded_noise(&nq->stats, nq->output_size, 0);
        vntp_nestat_increase_counter(&nq->stats, nq->output_size, nq->fs_hz);
        if (mode) *mode = VNTP_NQ_MODE_EXPAND;
        return VNTP_OK;
    }
    nq->output_muted = 0;
    /* This value and the one given to set_sample_memory add up to the samples the stretch removed.
       With 960 decoded, nothing pending beyond the margin, 480 removed and 480 played, that is 960
       - 480 = 480; a lengthened block gives a negative sum. */
    if (stretched_ok(nq->last_mode))
        vntp_dl_add_sample_memory(&nq->decision, overlap(nq) - future(nq) - nq->output_size);

    /* Discarding comes before the status is filled in, so the decision is based on the packets
       that remain. The window is five seconds, 240000 samples at 48 kHz. */
    uint32_t end_ts = vntp_syncbuf_end_timestamp(&nq->sync_buffer);
    int32_t discarded = vntp_npb_discard_old(&nq->packet_buffer, end_ts, (uint32_t)(5 * nq->fs_hz));
    discarded += vntp_npb_discard_far(&nq->packet_buffer, end_ts, (uint32_t)(5 * nq->fs_hz));
    vntp_nestat_packets_discarded(&nq->stats, discarded);

    vntp_nq_status_s st;
    memset(&st, 0, sizeof(st));
    st.last_mode = nq->last_mode;
    st.has_packet = !vntp_npb_empty(&nq->packet_buffer);
    if (st.has_packet) vntp_npb_next_timestamp(&nq->packet_buffer, &st.next_timestamp);
    st.target_timestamp = end_ts;
    st.expand_mute_factor = vntp_expand_mute_factor(&nq->expand, 0);
    st.generated_samples = nq->generated_samples;
    st.sync_buffer_samples = future(nq);
    st.span_samples = vntp_npb_span_samples(&nq->packet_buffer, nq->decoder_frame_length, nq->fs_hz, 0);
    st.span_samples_wait = vntp_npb_span_samples(&nq->packet_buffer, nq->decoder_frame_length, nq->fs_hz, 1);
    int32_t op = vntp_dl_get_decision(&nq->decision, &st, now_us);
    if (op == VNTP_NQ_OP_EXPAND && nq->decision.refill_hold) nq->refilling = 1;

    /* The flush empties the buffers, so there is nothing to decode and this pull conceals. */
    if (op == VNTP_NQ_OP_RESET) {
        vntp_nestat_resync_flush(&nq->stats);
        vntp_neteq_flush(nq);
        op = VNTP_NQ_OP_EXPAND;
    }
    int32_t d = 0, concealed = 0;
    int decode = 1;
    /* A block already waiting is played without decoding, even if concealment was chosen. Merge
       and the stretch operations are excepted because they work on newly decoded samples. */
    if (future(nq) - overlap(nq) >= nq->output_size && op != VNTP_NQ_OP_MERGE &&
        op != VNTP_NQ_OP_ACCELERATE && op != VNTP_NQ_OP_FAST_ACCELERATE &&
        op != VNTP_NQ_OP_PREEMPTIVE_EXPAND) {
        op = VNTP_NQ_OP_NORMAL;
        decode = 0;
    }
    vntp_amv_clear(&nq->algorithm_buffer);
    if (op == VNTP_NQ_OP_EXPAND || op == VNTP_NQ_OP_RESET) decode = 0;
    if (decode) {
        d = decode_next(nq, 0);
        if (d < 0) {
            d = 0;
            concealed = 1;
        } else if (op == VNTP_NQ_OP_ACCELERATE || op == VNTP_NQ_OP_FAST_ACCELERATE) {
            d = decode_for_accelerate(nq, d, &op);
        }
        /* Checked after decode_for_accelerate(), which may have changed the operation to normal
           play. */
        if (op == VNTP_NQ_OP_ACCELERATE || op == VNTP_NQ_OP_FAST_ACCELERATE ||
            op == VNTP_NQ_OP_PREEMPTIVE_EXPAND)
            vntp_dl_set_sample_memory(&nq->decision, d + future(nq) - overlap(nq));
    }
    if (concealed || op == VNTP_NQ_OP_EXPAND) {
        do_expand(nq);
    } else {
        switch (op) {
        case VNTP_NQ_OP_MERGE: {
            int32_t r = vntp_merge_process(&nq->merge, nq->decoded, d * nq->channels, &nq->algorithm_buffer);
            /* The difference in length is booked to concealment: 1060 samples out for 960 decoded
               adds 100. The muted state has to be read before vntp_expand_reset() below. */
            if (r >= 0) {
                if (vntp_expand_muted(&nq->expand))
                    vntp_nestat_expanded_noise_correction(&nq->stats, (int64_t)r - d);
                else vntp_nestat_expanded_voice_correction(&nq->stats, (int64_t)r - d);
            }
            nq->last_mode = VNTP_NQ_MODE_MERGE;
            nq->generated_samples = 0;
            vntp_expand_reset(&nq->expand);
            break;
        }
        case VNTP_NQ_OP_ACCELERATE:
        case VNTP_NQ_OP_FAST_ACCELERATE:
            do_timestretch(nq, d, 0, op == VNTP_NQ_OP_FAST_ACCELERATE);
            nq->generated_samples = 0;
            break;
        case VNTP_NQ_OP_PREEMPTIVE_EXPAND:
            do_timestretch(nq, d, 1, 0);
            nq->generated_samples = 0;
            break;
        default:
            /* Normal is given the mode of the previous block, so last_mode may be overwritten only
               after the call. */
            vntp_normal_process(&nq->normal, nq->decoded, d * nq->channels, nq->last_mode,
                                &nq->algorithm_buffer);
            nq->last_mode = VNTP_NQ_MODE_NORMAL;
            nq->generated_samples = 0;
            vntp_nestat_decoded_output_played(&nq->stats);
            break;
        }
        if (!vntp_amv_empty(&nq->algorithm_buffer))
            vntp_syncbuf_push_back(&nq->sync_buffer, &nq->algorithm_buffer);
    }

    /* If less than a block is available, concealment fills up and the read is tried again; silence
       is the last resort. */
    if (!vntp_syncbuf_get_next_interleaved(&nq->sync_buffer, out, nq->output_size)) {
        do_expand(nq);
        if (!vntp_syncbuf_get_next_interleaved(&nq->sync_buffer, out, nq->output_size)) {
            memset(out, 0, sizeof(int16_t) * (size_t)block);
            nq->output_muted = 1;
        }
    }
    /* Reading the block can eat into the overlap margin. Moving the index back restores it for the
       next concealment. */
    if (future(nq) < overlap(nq))
        vntp_syncbuf_set_next_index(&nq->sync_buffer,
                                    vntp_syncbuf_next_index(&nq->sync_buffer) - (overlap(nq) - future(nq)));
    /* Only blocks whose decoded audio was not concealed, merged or changed in length feed the
       noise estimate. */
    if (nq->last_mode == VNTP_NQ_MODE_NORMAL || nq->last_mode == VNTP_NQ_MODE_ACCELERATE_FAIL ||
        nq->last_mode == VNTP_NQ_MODE_PREEMPTIVE_FAIL)
        vntp_bgn_update(&nq->background_noise, vntp_syncbuf_data(&nq->sync_buffer));

    /* Concealment does not move the end timestamp, so the position is advanced by hand, one block
       at a time. */
    if (nq->last_mode == VNTP_NQ_MODE_EXPAND) {
        nq->playout_timestamp += (uint32_t)nq->output_size;
    } else {
        uint32_t real = vntp_syncbuf_end_timestamp(&nq->sync_buffer) - (uint32_t)future(nq);
        /* The signed difference holds across timestamp wraparound: playout 100 and real 4294967196
           give a lead of 200. */
        int32_t lead = (int32_t)(nq->playout_timestamp - real);
        /* Running ahead by more than a second: a packet stamped far ahead was played, and the
         * time line goes back to what is really played. */
        if (vntp_ts_newer(real, nq->playout_timestamp) || lead > nq->fs_hz) {
            nq->playout_timestamp = real;
            lead = 0;
        }
        /* After concealment the position may be ahead, say 49440 against a real 48960. It then
           stands still with a lead of 480 until the real position passes it. */
        nq->timestamp_lead = lead > 0 ? lead : 0;
        if (nq->timestamp_lead == 0) nq->refilling = 0;
    }
    vntp_nestat_increase_counter(&nq->stats, nq->output_size, nq->fs_hz);
    if (mode) *mode = (uint32_t)nq->last_mode;
    return VNTP_OK;
}

int32_t vntp_neteq_output_size(const vntp_neteq_s *nq) { return ready(nq) ? nq->output_size : 0; }
int32_t vntp_neteq_target_level_ms(const vntp_neteq_s *nq)
{
    return ready(nq) ? vntp_dl_target_level_ms(&nq->decision) : 0;
}

uint32_t vntp_neteq_frame_timestamp(const vntp_neteq_s *nq)
{
    if (!ready(nq) || nq->first_packet) return 0;
    /* playout_timestamp marks the end of the last block, so one block is taken off to get its
       start. */
    return nq->playout_timestamp - (uint32_t)nq->output_size;
}

uint32_t vntp_neteq_frame_timestamp_true(const vntp_neteq_s *nq)
{
    if (!ready(nq) || nq->first_packet) return 0;
    /* Also takes off the lead: at 48 kHz a position of 49440 with a lead of 480 gives 48480
       instead of 48960. */
    return nq->playout_timestamp - (uint32_t)nq->output_size - (uint32_t)nq->timestamp_lead;
}

int32_t vntp_neteq_ts_lead(const vntp_neteq_s *nq) { return ready(nq) ? nq->timestamp_lead : 0; }
int32_t vntp_neteq_output_muted(const vntp_neteq_s *nq) { return ready(nq) ? nq->output_muted : 0; }
int32_t vntp_neteq_refilling(const vntp_neteq_s *nq) { return ready(nq) ? nq->refilling : 0; }

int32_t vntp_neteq_filtered_current_delay_ms(const vntp_neteq_s *nq)
{
    if (!ready(nq)) return 0;
    /* Both terms are samples per channel; at 48 kHz, 48 of them make a millisecond. */
    return (vntp_dl_filtered_buffer_level(&nq->decision) + future(nq)) / (nq->fs_hz / 1000);
}

int32_t vntp_neteq_has_played(const vntp_neteq_s *nq)
{
    return ready(nq) ? vntp_nestat_has_played(&nq->stats) : 0;
}
int32_t vntp_neteq_sync_buffer_ms(const vntp_neteq_s *nq)
{
    return ready(nq) ? future(nq) / (nq->fs_hz / 1000) : 0;
}

uint64_t vntp_neteq_sync_buffer_overrun_samples(const vntp_neteq_s *nq)
{
    return ready(nq) ? vntp_syncbuf_overrun_samples(&nq->sync_buffer) : 0;
}

/* From the packets' sample counts: their timestamps may be anything a sender or the path wrote. */
int32_t vntp_neteq_packet_buffer_ms(const vntp_neteq_s *nq)
{
    if (!ready(nq)) return 0;
    return vntp_npb_num_samples(&nq->packet_buffer, nq->decoder_frame_length) / (nq->fs_hz / 1000);
}

int32_t vntp_neteq_max_delay_ms(const vntp_neteq_s *nq)
{
    if (!ready(nq)) return 0;
    /* Assumes a full packet buffer of frames as long as the last one decoded, or 20 ms if that is
       unknown: 50 slots of 960 samples at 48 kHz give 1000 ms, plus the sync buffer. The product
       is taken in 64 bits to avoid overflow. */
    int64_t frame = nq->decoder_frame_length > 0 ? nq->decoder_frame_length : nq->fs_hz / 50;
    return (int32_t)((int64_t)nq->packet_buffer.capacity * frame / (nq->fs_hz / 1000)) +
           VNTP_NEQ_SYNC_BUFFER_MS;
}

int32_t vntp_neteq_packet_buffer_packets(const vntp_neteq_s *nq)
{
    return ready(nq) ? vntp_npb_num_packets(&nq->packet_buffer) : 0;
}
