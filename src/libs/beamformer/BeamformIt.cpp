/*
 * Runs the whole chain for one block: set up, correlate frame by frame, filter and decode the
 * delays, then sum. The frame loop only gathers delay candidates; the sum is made once, with the
 * delays chosen for frame 0.
 */
#include "BeamformIt.h"

#include "TDOA.h"

#include <memory>

void exec_beamformlt(AudioInOut* io)
{
    if (!io) {
        return;
    }
    Configuration config;
    io->set_config(&config);
    TDOA tdoa(io, &config);
    // The delay-and-sum carries large fixed tables: kept off the caller's stack.
    auto sum = std::make_unique<DelaySum>(&config, &tdoa, io);

    // This comes first because Set_Show_Parameters copies its counts; sum->init then sets the
    // num_frames_ that bounds the loop.
    io->init();
    const int channels = io->num_channels_;
    if (channels > DelaySum::kMaxChannels) {
        return;
    }
    sum->Set_Show_Parameters();
    sum->init();
    tdoa.init(channels, sum->start_offset_);
    config.reference_channel = 0;

    for (int i = 0; i < tdoa.num_frames_; ++i) {
        const long start = sum->get_start_frame(i);
        if (start == -1) {
            break;
        }
        sum->computeTDOAValues(start, i);
    }
    if (config.do_optimum_delays) {
        tdoa.Optimum_delays_filtering();
        if (config.optimum_delays_method == 2) {
            tdoa.continuity_filter();
        } else if (config.optimum_delays_method == 1) {
            tdoa.Optimum_delays_acoustic_modelling();
        }
    }
    tdoa.Optimum_delays_write_out();
    if (config.do_channels_sum) {
        sum->Channels_Sum(0);
    }
}
