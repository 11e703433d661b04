// A bare libobs pipeline for the program memory benchmark: a canvas of the given size
// with one FFmpeg source per camera (FFmpeg's testsrc2 through lavfi, like the simulated
// cameras), first only rendering, then also recording (x264 with the settings of the
// program's recordings, and AAC, into an MP4). PRESET is the x264 preset the program
// chose for a file of this size (faster, that of 1080p, when not given); X264OPTS are x264
// options in "name=value" words, such as the program's crf and rate cap
// ("crf=16 vbv-maxrate=200000 vbv-bufsize=400000").
//
//   obs_reference_pipeline WIDTH HEIGHT FPS CAMERAS PREVIEW_S RECORD_S FILE.mp4 [AFTER_S [PRESET [X264OPTS]]]
//
// Prints "phase preview", "phase recording", "phase stopping", "phase after" (the
// recording has stopped; AFTER_S seconds of preview) and "phase done" as each part starts,
// so that the script sampling its memory knows where it is. During the preview, every
// second: "frames <ms since the epoch> <frames rendered> <frames lagged>", libobs' own
// counts since its start. RECORD_S 0: rendering only, no recording. RECORD_S below 0:
// after the preview, "phase convert" and -RECORD_S seconds with a raw video callback that
// takes the canvas as libobs gives it (its conversion to NV12 and read-back, as the
// program's canvas tap takes it) and does nothing with it, "frames" lines every second.

#include <obs-nix-platform.h>
#include <obs.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr char kPluginBin[] = "/usr/lib/x86_64-linux-gnu/obs-plugins/";
constexpr char kPluginData[] = "/usr/share/obs/obs-plugins/";

bool loadModule(const char* name)
{
    const std::string bin = std::string(kPluginBin) + name + ".so";
    const std::string data = std::string(kPluginData) + name;
    obs_module_t* module = nullptr;
    if (obs_open_module(&module, bin.c_str(), data.c_str()) != MODULE_SUCCESS || !obs_init_module(module)) {
        std::fprintf(stderr, "cannot load %s\n", name);
        return false;
    }
    return true;
}

void phase(const char* name)
{
    std::printf("phase %s\n", name);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 8 || argc > 11) {
        std::fprintf(stderr,
                     "usage: %s WIDTH HEIGHT FPS CAMERAS PREVIEW_S RECORD_S FILE.mp4 [AFTER_S [PRESET [X264OPTS]]]\n",
                     argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const int fps = std::atoi(argv[3]);
    const int cameras = std::atoi(argv[4]);
    const int previewS = std::atoi(argv[5]);
    const int recordS = std::atoi(argv[6]);
    const char* file = argv[7];
    const int afterS = argc >= 9 ? std::atoi(argv[8]) : 0;
    const char* preset = argc >= 10 ? argv[9] : "faster";
    const std::string x264opts = std::string("bframes=0") + (argc == 11 ? std::string(" ") + argv[10] : "");

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 3;
    }
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(display);
    if (!obs_startup("en-US", nullptr, nullptr))
        return 4;
    obs_video_info ovi{};
    ovi.graphics_module = "libobs-opengl";
    ovi.fps_num = uint32_t(fps);
    ovi.fps_den = 1;
    ovi.base_width = ovi.output_width = uint32_t(width);
    ovi.base_height = ovi.output_height = uint32_t(height);
    ovi.output_format = VIDEO_FORMAT_NV12;
    ovi.colorspace = VIDEO_CS_709;
    ovi.range = VIDEO_RANGE_PARTIAL;
    ovi.gpu_conversion = true;
    ovi.scale_type = OBS_SCALE_BICUBIC;
    if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS)
        return 5;
    obs_audio_info oai{48000, SPEAKERS_STEREO};
    if (!obs_reset_audio(&oai))
        return 6;
    if (!loadModule("obs-ffmpeg") || !loadModule("obs-x264"))
        return 7;
    obs_post_load_modules();

    obs_scene_t* scene = obs_scene_create("reference");
    for (int i = 0; i < cameras; ++i) {
        obs_data_t* s = obs_data_create();
        obs_data_set_bool(s, "is_local_file", false);
        obs_data_set_string(s, "input",
                            ("testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) +
                             ":rate=" + std::to_string(fps))
                                .c_str());
        obs_data_set_string(s, "input_format", "lavfi");
        obs_data_set_bool(s, "hw_decode", false);
        obs_source_t* source = obs_source_create("ffmpeg_source", ("camera " + std::to_string(i)).c_str(), s, nullptr);
        obs_data_release(s);
        if (!source)
            return 8;
        obs_sceneitem_t* item = obs_scene_add(scene, source);
        // Side by side, as a canvas showing every camera would.
        if (cameras > 1) {
            vec2 scale{1.0f / float(cameras), 1.0f / float(cameras)};
            vec2 pos{float(i * width / cameras), 0.0f};
            obs_sceneitem_set_scale(item, &scale);
            obs_sceneitem_set_pos(item, &pos);
        }
        obs_source_release(source);
    }
    obs_set_output_source(0, obs_scene_get_source(scene));

    const auto frames = [](int seconds) {
        for (int s = 0; s < seconds; ++s) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
            std::printf("frames %lld %u %u\n", static_cast<long long>(ms), obs_get_total_frames(),
                        obs_get_lagged_frames());
            std::fflush(stdout);
        }
    };
    phase("preview");
    frames(previewS);
    if (recordS < 0) {
        const auto taken = [](void*, video_data*) {};
        obs_add_raw_video_callback(nullptr, taken, nullptr);
        phase("convert");
        frames(-recordS);
        obs_remove_raw_video_callback(taken, nullptr);
    }
    if (recordS <= 0) {
        phase("done");
        obs_set_output_source(0, nullptr);
        obs_scene_release(scene);
        obs_shutdown();
        XCloseDisplay(display);
        return 0;
    }

    // The x264 settings the program's recorder uses for a file.
    obs_data_t* vs = obs_data_create();
    obs_data_set_string(vs, "rate_control", "CRF");
    obs_data_set_int(vs, "crf", 16);
    obs_data_set_string(vs, "preset", preset);
    obs_data_set_string(vs, "profile", "high");
    obs_data_set_int(vs, "keyint_sec", 1);
    obs_data_set_string(vs, "x264opts", x264opts.c_str());
    obs_encoder_t* video = obs_video_encoder_create("obs_x264", "video", vs, nullptr);
    obs_data_release(vs);
    obs_encoder_t* audio = obs_audio_encoder_create("ffmpeg_aac", "audio", nullptr, 0, nullptr);
    obs_data_t* os = obs_data_create();
    obs_data_set_string(os, "path", file);
    obs_output_t* output = obs_output_create("ffmpeg_muxer", "recording", os, nullptr);
    obs_data_release(os);
    if (!video || !audio || !output)
        return 9;
    obs_encoder_set_video(video, obs_get_video());
    obs_encoder_set_audio(audio, obs_get_audio());
    obs_output_set_video_encoder(output, video);
    obs_output_set_audio_encoder(output, audio, 0);
    if (!obs_output_start(output)) {
        std::fprintf(stderr, "recording did not start: %s\n", obs_output_get_last_error(output));
        return 10;
    }
    phase("recording");
    std::this_thread::sleep_for(std::chrono::seconds(recordS));
    phase("stopping");
    obs_output_stop(output);
    while (obs_output_active(output))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    phase("after");
    std::this_thread::sleep_for(std::chrono::seconds(afterS));
    phase("done");

    obs_output_release(output);
    obs_encoder_release(video);
    obs_encoder_release(audio);
    obs_set_output_source(0, nullptr);
    obs_scene_release(scene);
    obs_shutdown();
    XCloseDisplay(display);
    return 0;
}
