// Every command, one table row each: the keys of the
// device-side answer, and whether a reply reaches the response handler when it is
// good, lacks its keys, has mistyped values or does not parse.
#include "VlinkTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace vlt;

namespace {

// outcome per reply case (good, missing, wrong type, unparsable):
// H handler, D dropped; for status-only replies the status passed: 3 = 32, 6 = 64, 0 = 0
struct Row {
    // Must match a name in lib_vlink_cmd_table() exactly, since byName() looks the descriptor up
    // by this text.
    const char *name;
    // Keys are separated by spaces, and a key with no suffix stands for a number. payload() builds
    // the reply text from this list, and DeviceSideAnswerKeys reuses it as the expected answer
    // when answer is "=".
    const char *reply;   // reply keys ($ string, [ array); "" empty
    // Compared as one string with the output of keysOf(), so the order of the keys counts as well
    // as their names and suffixes.
    const char *answer;  // keys of the automatic answer; "-" none; "=" same as reply
    // Exactly four characters, indexed by case number in ReplyCases. For example "366D" means that
    // the good reply arrives with status 32, the missing and mistyped ones still reach the handler
    // but with status 64, and the unparsable one is dropped.
    const char *outcome;
};

// Adding a command to the library means adding a row here, or the count in
// TableCoversTheDispatchTable no longer matches. The order of rows does not matter. Some answers
// differ from the reply list in order, as for device_battery_level_get, or in content, as for
// device_basic_info_get, whose answer has no device_alias_name.
const Row kRows[] = {
    { "power_manage_mode_set", "status_code", "=", "366D" },
    { "power_manage_mode_get", "power_manage_type", "=", "HHHD" },
    { "device_battery_level_get", "status_code battery_level", "battery_level status_code", "HHHD" },
    { "device_charge_status_get", "status_code charge_status", "charge_status status_code", "HHHD" },
    { "usb_insert_status_get", "usb_insert_status", "=", "HHHD" },
    { "auto_shutdown_time_set", "status_code", "=", "3666" },
    { "auto_shutdown_time_get", "auto_shutdown_time is_enable", "=", "HHHH" },
    { "usb_auto_power_on_is_enable_set", "status_code", "=", "3666" },
    { "usb_auto_power_on_is_enable_get", "usb_auto_power_on_is_enable", "=", "HHHH" },
    { "version_info_get", "chip_count chip_version_info[", "=", "HDDH" },
    { "device_function_use_status_get", "network_cmd_transfer_is_connected record_is_using rist_stream_push_is_using rtmp_stream_push_is_using rtsp_stream_push_is_using uvc_is_using", "=", "HHHH" },
    { "device_basic_info_get", "device_name$ device_alias_name$ device_model$ device_id$ sn$", "device_name$ device_model$ device_id$ sn$", "HHHD" },
    { "device_alias_get", "device_alias_name$", "=", "HHHD" },
    { "identity_verify_set", "status_code", "=", "3D0D" },
    { "factory_reset_set", "status_code", "=", "3D0D" },
    { "device_alias_set", "status_code", "=", "366D" },
    { "device_version_set", "status_code device_version$", "=", "HHHD" },
    { "device_version_get", "status_code device_version$", "=", "HHHD" },
    { "device_mode_set", "status_code", "=", "3666" },
    { "device_mode_get", "mode_type", "-", "HHHH" },
    { "interaction_led_light_switch_status_set", "status_code", "=", "3666" },
    { "interaction_led_light_switch_status_get", "led_light_type is_open", "-", "HHHH" },
    { "interaction_led_light_brightness_set", "status_code led_light_type", "=", "HHHH" },
    { "interaction_led_light_brightness_get", "led_light_type brightness", "-", "HHHH" },
    { "interaction_led_light_tally_light_switch_set", "status_code", "=", "3666" },
    { "interaction_led_light_tally_light_switch_get", "is_open", "=", "HHHH" },
    { "key_action_set", "status_code", "=", "3DDD" },
    { "key_action_get", "action", "=", "HDDD" },
    { "system_mode_privacy_trigger_time_set", "status_code", "=", "3666" },
    { "system_mode_privacy_trigger_time_get", "auto_privacy_mode_trigger_time", "=", "HHHH" },
    { "motor_position_set", "status_code", "=", "3666" },
    { "motor_position_get", "current_position dst_position motor_type", "-", "HHHH" },
    { "motor_relative_position_set", "status_code", "=", "3666" },
    { "move_motor_with_one_key_set", "status_code", "=", "3666" },
    { "motor_poweron_default_position_mode_set", "status_code", "=", "366D" },
    { "motor_poweron_default_position_mode_get", "default_position_mode default_yaw_position default_pitch_position default_roll_position", "=", "HHHD" },
    { "image_all_flip_switch_status_get", "is_auto_flip_open is_horizontal_flip_open is_vertical_flip_open", "-", "HHHD" },
    { "image_all_flip_switch_status_set", "status_code", "=", "3DDD" },
    { "image_default_power_line_set", "status_code", "=", "3666" },
    { "image_exposure_metering_set", "status_code", "=", "3666" },
    { "image_exposure_metering_get", "metering_mode x y width height", "=", "HHHH" },
    { "image_brightness_set", "status_code", "=", "3666" },
    { "image_brightness_get", "current_value default_value max_value min_value", "=", "HHHH" },
    { "image_contrast_set", "status_code", "=", "3666" },
    { "image_contrast_get", "current_value default_value max_value min_value", "=", "HHHH" },
    { "image_hue_set", "status_code", "=", "3666" },
    { "image_hue_get", "current_value default_value max_value min_value", "=", "HHHH" },
    { "image_saturation_set", "status_code", "=", "3666" },
    { "image_saturation_get", "current_value default_value max_value min_value", "=", "HHHH" },
    { "image_sharpness_set", "status_code", "=", "3666" },
    { "image_sharpness_get", "current_value default_value max_value min_value", "=", "HHHH" },
    { "image_white_balance_mode_set", "status_code", "=", "3666" },
    { "image_white_balance_mode_get", "white_balance_mode", "=", "HHHH" },
    { "image_white_balance_set", "status_code", "=", "3666" },
    { "image_white_balance_get", "current_value default_value max_value min_value", "=", "HHHH" },
    { "image_backlight_compensation_set", "status_code", "=", "3666" },
    { "image_backlight_compensation_get", "current_value default_value max_value min_value", "=", "HHHH" },
    { "image_gain_set", "status_code", "=", "3666" },
    { "image_gain_get", "current_value default_value max_value min_value", "=", "HHHH" },
    { "image_exposure_mode_set", "status_code", "=", "3666" },
    { "image_exposure_mode_get", "exposure_mode", "=", "HHHH" },
    { "image_hdr_switch_set", "status_code", "=", "3666" },
    { "image_hdr_switch_get", "hdr_is_open", "=", "HHHH" },
    { "image_default_power_line_get", "default_power_line", "=", "HHHH" },
    { "image_exposure_time_set", "status_code", "=", "3666" },
    { "image_exposure_time_get", "current_value default_value max_value min_value", "=", "HHHH" },
    { "image_restore_default_params_set", "status_code", "=", "3666" },
    { "image_params_set_with_one_key_set", "status_code", "=", "3666" },
    { "interaction_gesture_recognition_set", "status_code", "-", "3666" },
    { "interaction_gesture_recognition_get", "gesture_type is_enable", "-", "HHHH" },
    { "audio_gain_gain_set", "status_code", "=", "3666" },
    { "audio_gain_gain_get", "gain_type gain_default_value gain_cur_value gain_max_value gain_min_value", "=", "HHHH" },
    { "microphone_switch_set", "status_code", "=", "3DDD" },
    { "microphone_current_in_use_get", "mic_type", "=", "HDDD" },
    { "microphone_pickup_status_set", "status_code", "=", "3666" },
    { "microphone_pickup_status_get", "is_pickup mic_type", "=", "HHHH" },
    { "microphone_mute_status_set", "status_code", "=", "3666" },
    { "microphone_mute_status_get", "is_mute mic_type", "=", "HHHH" },
    { "audio_effects_audio_mode_set", "status_code", "=", "3666" },
    { "audio_effects_audio_mode_get", "audio_mode", "=", "HHHH" },
    { "audio_effects_agc_enable_status_set", "status_code", "=", "3666" },
    { "audio_effects_agc_enable_status_get", "is_enable", "=", "HHHH" },
    { "device_password_set", "status_code", "=", "366D" },
    { "verify_device_password_set", "status_code", "=", "366D" },
    { "sta_network_get", "ssid$ connection_status band channel gateway_ipv4$ local_ipv4$ local_ipv6$ subnet_mask$ dns1$ dns2$ rssi mac_address$", "=", "HHHH" },
    { "ap_network_get", "ssid$ band channel gateway_ipv4$ local_ipv4$ local_ipv6$ subnet_mask$ dns1$ dns2$ mac_address$", "=", "HHHH" },
    { "wifi_current_operating_mode_get", "wifi_operating_mode", "=", "HHHD" },
    { "country_code_get", "country_code$", "=", "HHHH" },
    { "heart_beat_get", "", "=", "HHHH" },
    { "rtmp_push_start_set", "status_code rtmp_stream_id", "=", "HHHD" },
    { "rtmp_push_stop_set", "status_code", "=", "3DDD" },
    { "rtmp_push_status_get", "is_open", "=", "HDDD" },
    { "rtmp_push_av_info_get", "status_code lens_id audio_bitrate audio_channel audio_format audio_sample_rate video_bitrate video_format video_fps video_height video_width", "=", "HHHD" },
    { "rist_push_start_set", "status_code rist_stream_id rist_url$", "=", "HHHD" },
    { "rist_push_stop_set", "status_code", "=", "3DDD" },
    { "rist_push_status_get", "is_open", "=", "HDDD" },
    { "rist_push_av_info_get", "lens_id audio_bitrate audio_channel audio_format audio_sample_rate status_code video_bitrate video_format video_fps video_height video_width", "=", "HHHD" },
    { "rist_push_video_bitrate_set", "status_code", "=", "366D" },
    { "rtsp_push_start_set", "status_code rtsp_stream_id rtsp_url$", "=", "HHHD" },
    { "rtsp_push_stop_set", "status_code", "=", "3DDD" },
    { "rtsp_push_status_get", "is_open", "=", "HDDD" },
    { "rtsp_push_av_info_get", "lens_id audio_bitrate audio_channel audio_format audio_sample_rate status_code video_bitrate video_format video_fps video_height video_width", "=", "HHHD" },
    { "rtsp_push_url_info_get", "status_code rtsp_url$", "=", "HHHD" },
    { "rtsp_push_video_bitrate_set", "status_code", "=", "366D" },
    { "rist_push_supported_video_params_get", "video_param_count video_param_list[", "=", "HDDH" },
    { "device_discovery_probe_set", "src_ip$ device_name$ device_model$ device_id$ battery_level charge_status uvc_is_using record_is_using rtmp_stream_push_is_using rist_stream_push_is_using rtsp_stream_push_is_using network_cmd_transfer_is_connected wifi_ssid$ wifi_rssi is_ap_mode_open", "=", "HHHD" },
    { "disconnect_set", "status_code", "=", "3666" },
    { "ntp_time_sync_start_set", "status_code", "=", "3666" },
    { "sdcard_info_get", "sdcard_is_mount sdcard_file_system sdcard_total_space sdcard_used_space", "=", "HHHD" },
    { "sdcard_format_set", "status_code", "=", "3666" },
    { "sdcard_record_param_set", "status_code", "=", "3666" },
    { "sdcard_record_param_get", "video_format video_bitrate video_width video_height video_fps audio_format audio_bitrate audio_channel", "=", "HHHH" },
    { "sdcard_record_start_set", "status_code", "=", "3666" },
    { "sdcard_record_stop_set", "status_code", "=", "3666" },
    { "sdcard_record_status_get", "is_open", "=", "HHHH" },
    { "sdcard_error_status_get", "error_code", "=", "HHHH" },
    { "sdcard_record_duration_get", "record_duration", "=", "HHHH" },
    { "sdcard_record_supported_video_params_get", "video_param_count video_param_list[", "=", "HDDH" },
    { "sdcard_max_record_duration_set", "status_code", "=", "3666" },
    { "sdcard_max_record_duration_get", "max_record_duration", "=", "HHHH" },
    { "sdcard_record_video_total_count_get", "sdcard_id video_total_count", "=", "HHHH" },
    { "sdcard_record_video_list_get", "video_count sdcard_id start_index end_index video_list[", "=", "HDDH" },
    { "sdcard_record_video_delete_set", "sdcard_id delete_video_count status_code", "=", "HHHH" },
    { "dev_update_start_set", "status_code", "=", "3666" },
    { "dev_update_start_target_ic_set", "status_code", "=", "3666" },
    { "dev_update_start_target_ic_partition_set", "status_code", "=", "3666" },
    { "finish_target_ic_partition_set", "status_code", "=", "3666" },
    { "dev_update_finish_target_ic_set", "status_code", "=", "3666" },
    { "finish_device_update_set", "status_code", "=", "3666" },
    { "device_update_target_ic_result_get", "ic_num update_result", "=", "HHHH" },
    { "device_update_status_get", "update_status", "=", "HHHH" },
};

// Cuts a key list at spaces and never yields an empty token, which payload() relies on when it
// reads the last character of each one. An empty list gives an empty vector.
std::vector<std::string> split(const std::string &s)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find(' ', i);
        if (j == std::string::npos)
            j = s.size();
        // Skips the empty piece between two adjacent spaces. For "a  b", i goes 0, 2, 3: "a" is
        // stored, nothing is stored at 2, then "b" is stored.
        if (j > i)
            out.push_back(s.substr(i, j - i));
        // After the last token j equals s.size(), so i moves past the end and the loop stops.
        i = j + 1;
    }
    return out;
}

// Turns JSON text back into the notation of the table, so that an answer can be compared with a
// row directly. {"status_code": 0, "rtsp_url": ""} becomes "status_code rtsp_url$", given that
// topLevelKeys() reports the keys in that order.
std::string keysOf(const std::string &json)
{
    std::string s;
    for (auto &[k, t] : topLevelKeys(json)) {
        if (!s.empty())
            s += ' ';
        s += k;
        // Only strings and arrays get a suffix. Any other value type leaves the bare key, so this
        // comparison cannot tell a number from a boolean or an object.
        if (t == '"')
            s += '$';
        else if (t == '[')
            s += '[';
    }
    return s;
}

// {"k": value...} with each key's listed type (good) or another type (wrong)
std::string payload(const std::string &keys, bool wrong)
{
    // For "status_code" the result is {"status_code": 32}, or {"status_code": "32"} when wrong is
    // set. An empty key list gives "{}" either way, so for heart_beat_get the good, missing and
    // wrong type cases all send the same text.
    std::string s = "{";
    for (auto &k : split(keys)) {
        char tag = k.back();
        // The suffix is table notation only and must not end up in the JSON key.
        std::string name = (tag == '$' || tag == '[') ? k.substr(0, k.size() - 1) : k;
        std::string v;
        // A wrong value is still valid JSON and only its type changes: strings and arrays become
        // numbers, and numbers become quoted strings. That keeps this case apart from the
        // unparsable one. The single array element carries the fields for chip, video parameter
        // and video file lists together, so one literal serves every array key. status_code gets
        // 32 so that a value passed through can be told from 64 and 0.
        if (tag == '$')
            v = wrong ? "5" : "\"text\"";
        else if (tag == '[')
            v = wrong ? "7" : "[{\"width\": 1, \"chip_name\": \"a\", \"chip_version\": 2, \"video_name\": \"v\"}]";
        else
            v = wrong ? "\"32\"" : (name == "status_code" ? "32" : "3");
        // s starts as "{", so a length above 1 means a pair has already been written and a comma
        // is due.
        if (s.size() > 1)
            s += ", ";
        s += "\"" + name + "\": " + v;
    }
    return s + "}";
}

// Globals because the response callback is a plain function with no access to the fixture.
// ReplyCases resets both before each packet.
int g_handled = 0;
int32_t g_status = 0;

// Records that a reply got through the library's parsing, and its status. It is registered as
// response_cb in SetUp().
int onResponse(lib_vlink_t *, const lib_vlink_cmd_desc_s *, const lib_vlink_packet_info_s *, const void *rep)
{
    ++g_handled;
    // Copies the first four bytes of the reply whatever the command is. The value is only checked
    // for rows whose outcome is 3, 6 or 0, where the reply is a lone status code. With a null rep,
    // g_status keeps its preset value.
    if (rep)
        std::memcpy(&g_status, rep, sizeof g_status);
    return 0;
}

// Linear search by exact name. The result points into the library's own table, and nullptr means
// there is no such command, which TableCoversTheDispatchTable asserts against.
const lib_vlink_cmd_desc_s *byName(const std::string &name)
{
    const lib_vlink_cmd_desc_s *t = lib_vlink_cmd_table();
    for (int i = 0; i < LIB_VLINK_CMD_COUNT; ++i)
        if (name == t[i].name)
            return &t[i];
    return nullptr;
}

// Gives each test its own started instance, with outgoing frames captured through frameSink and
// replies counted by onResponse.
class EveryCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame list is shared between tests, so frames left by an earlier one would upset the
        // size checks.
        sentFrames().clear();
        // The braces zero every field, so callbacks not set below are null. The two that are
        // needed must be filled in before lib_vlink_create() receives the struct.
        lib_vlink_init_info info{};
        info.send_cb = frameSink;
        info.response_cb = onResponse;
        inst_ = lib_vlink_create(&info);
        lib_vlink_start(inst_);
    }
    void TearDown() override { lib_vlink_exit(inst_); }
    lib_vlink_t *inst_ = nullptr;
};

} // namespace

TEST_F(EveryCommand, TableCoversTheDispatchTable)
{
    std::map<std::string, int> seen;
    for (const auto &r : kRows) {
        ASSERT_NE(byName(r.name), nullptr) << r.name;
        // Keyed by name, so a duplicated row does not enlarge the map and the total below comes
        // out too small.
        ++seen[r.name];
    }
    // every row but the two vntp rows and the raw data stream has a line here
    EXPECT_EQ(seen.size() + 3, static_cast<size_t>(LIB_VLINK_CMD_COUNT));
}

// Feeds each row four replies and checks, straight after lib_vlink_cmd_parse() returns, whether
// the handler ran. The handler therefore has to be called from within that function.
TEST_F(EveryCommand, ReplyCases)
{
    const char *caseNames[] = { "good", "missing", "wrong type", "unparsable" };
    for (const auto &r : kRows) {
        const lib_vlink_cmd_desc_s *d = byName(r.name);
        // The order must match both caseNames and the characters of outcome.
        const std::string inputs[] = { payload(r.reply, false), "{}", payload(r.reply, true), "}{" };
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(std::string(r.name) + ": " + caseNames[c] + " " + inputs[c]);
            g_handled = 0;
            // A value that no expected status uses, so a handler call without reply data fails the
            // checks for 32, 64 and 0.
            g_status = -999;
            // The true argument makes this a reply; DeviceSideAnswerKeys passes false for a
            // request.
            auto pkt = packet(d, 5, true, inputs[c]);
            lib_vlink_cmd_parse(inst_, d, &pkt);
            char want = r.outcome[c];
            // Every letter except D requires exactly one call, so 3, 6 and 0 check the call as
            // well as the status.
            EXPECT_EQ(g_handled, want == 'D' ? 0 : 1);
            if (want == '3') {
                EXPECT_EQ(g_status, 32);
            } else if (want == '6') {
                EXPECT_EQ(g_status, 64);
            } else if (want == '0') {
                EXPECT_EQ(g_status, 0);
            }
        }
    }
}

// Plays both ends with one instance: sends a command, takes the payload from the captured frame,
// feeds it back as an incoming request and inspects the frame sent in answer.
TEST_F(EveryCommand, DeviceSideAnswerKeys)
{
    // 131072 zero bytes, used as the argument struct for nearly every command, so it must be at
    // least as large as the biggest one. Being static, it is zeroed and stays off the stack.
    static uint8_t zero[1 << 17];
    lib_vlink_packet_info_s info{};
    for (const auto &r : kRows) {
        const lib_vlink_cmd_desc_s *d = byName(r.name);
        SCOPED_TRACE(r.name);
        // the request as the send function writes it, zero values
        sentFrames().clear();
        if (std::string(r.name) == "sdcard_record_video_delete_set")
            lib_vlink_send_sdcard_record_video_delete_set_cmd(inst_, LIB_VLINK_DATA_TYPE_JSON, &info,
                                                               reinterpret_cast<const lib_vlink_sdcard_record_video_delete_info_s *>(zero));
        else if (std::string(r.name) == "identity_verify_set") {
            // This command is sent with two non-empty strings instead of the zero buffer.
            lib_vlink_identity_verify_info_s id{ "1", "Linux" };
            lib_vlink_send_identity_verify_set_cmd(inst_, LIB_VLINK_DATA_TYPE_JSON, &info, &id);
        } else
            lib_vlink_cmd_send(inst_, d, LIB_VLINK_DATA_TYPE_JSON, &info, zero);
        // An assertion rather than an expectation, because the next line reads element 0. A
        // failure here ends the whole test, so later rows are not run.
        ASSERT_EQ(sentFrames().size(), 1u);
        std::string request = framePayload(sentFrames()[0]);
        // The request text has already been copied, so the list can be emptied. Whatever it holds
        // after the parse is then the answer alone.
        sentFrames().clear();
        auto pkt = packet(d, 1, false, request);
        lib_vlink_cmd_parse(inst_, d, &pkt);
        // For these rows the request must produce no frame at all, so there are no keys to
        // compare.
        if (std::string(r.answer) == "-") {
            EXPECT_TRUE(sentFrames().empty());
            continue;
        }
        ASSERT_EQ(sentFrames().size(), 1u);
        const Bytes &f = sentFrames()[0];
        // Bit 4 of byte 10 must be set in the answer; a byte of 0x10 gives 1 here.
        EXPECT_EQ((f[2 + 8] >> 4) & 1, 1);
        std::string want = std::string(r.answer) == "=" ? r.reply : r.answer;
        EXPECT_EQ(keysOf(framePayload(f)), want);
    }
}
