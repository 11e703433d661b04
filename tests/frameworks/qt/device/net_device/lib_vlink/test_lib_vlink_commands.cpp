// Command descriptors: request JSON, reply decoding, automatic answers, dispatch routing.
#include "VlinkTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>

using namespace vlt;

namespace {

// One handler call as it was captured. onResponse fills record and onRequest fills request; the
// bytes are copied, so they can be checked after the callback returned. desc keeps the pointer
// itself, which lets a test compare it with a table row.
struct Call {
    const lib_vlink_cmd_desc_s *desc = nullptr;
    Bytes record;
    Bytes request;
    lib_vlink_packet_info_s info{};
};
std::vector<Call> g_responses;
std::vector<Call> g_requests;
// What onRequest returns to the library. RequestCases sets it for each case: 0 leads to status 32
// in the answer, -1 to 64.
int g_requestResult = 0;
// When set, writes the reply record that the library then turns into an answer. When empty,
// onRequest leaves that record as it was handed over.
std::function<void(const lib_vlink_cmd_desc_s *, void *)> g_fill;

// Heartbeat and raw commands count as having no record, so nothing is copied for them whatever
// sizes their descriptor holds. Other commands use the reply or request size of the descriptor.
size_t copySize(const lib_vlink_cmd_desc_s *d, bool reply)
{
    if (d->special == LIB_VLINK_SP_HEARTBEAT || d->special == LIB_VLINK_SP_RAW)
        return 0;
    return reply ? d->rep_size : d->req_size;
}

int onResponse(lib_vlink_t *, const lib_vlink_cmd_desc_s *d, const lib_vlink_packet_info_s *info, const void *rep)
{
    Call c{ d, {}, {}, *info };
    // A null record leaves the copy empty, which still counts as a handler call; lastRecord would
    // then return zeros.
    if (rep)
        c.record.assign(static_cast<const uint8_t *>(rep), static_cast<const uint8_t *>(rep) + copySize(d, true));
    g_responses.push_back(c);
    return 0;
}

int onRequest(lib_vlink_t *, const lib_vlink_cmd_desc_s *d, const lib_vlink_packet_info_s *info, const void *req,
              void *rep, uint32_t len)
{
    Call c{ d, {}, {}, *info };
    // A data stream request has no fixed record: its size is the chunk length passed in len, 5 for
    // "chunk". For other commands the size comes from the descriptor.
    size_t n = d->special == LIB_VLINK_SP_DATA_STREAM ? len : copySize(d, false);
    if (req && n)
        c.request.assign(static_cast<const uint8_t *>(req), static_cast<const uint8_t *>(req) + n);
    g_requests.push_back(c);
    // Runs after the request was saved, and only when the library supplied a reply record to fill.
    if (g_fill && rep)
        g_fill(d, rep);
    return g_requestResult;
}

const lib_vlink_cmd_desc_s *D(lib_vlink_cmd_id_e id)
{
    return lib_vlink_cmd_get(id);
}

// Gives each test a started instance with crypto off whose callbacks record into the globals
// above. A test injects a packet with deliver or calls a send function, then looks at g_responses,
// g_requests, sentFrames and logLines to see what the library did.
class VlinkCommands : public ::testing::Test {
public:
    void SetUp() override
    {
        // These lists and globals live as long as the process, so anything left by an earlier test
        // would be counted in this one.
        logLines().clear();
        sentFrames().clear();
        g_responses.clear();
        g_requests.clear();
        g_requestResult = 0;
        g_fill = nullptr;
        lib_vlink_init_info info{};
        info.send_cb = frameSink;
        info.log_cb = logSink;
        info.response_cb = onResponse;
        info.request_cb = onRequest;
        inst_ = lib_vlink_create(&info);
        lib_vlink_start(inst_);
    }
    void TearDown() override { lib_vlink_exit(inst_); }

    // Hands a packet to the command's parse function, through the dispatch table.
    void deliver(lib_vlink_cmd_id_e id, bool response, const std::string &payload, uint8_t dataType = 1)
    {
        // The packet is built already unpacked, so framing, check values and decryption are not
        // exercised here; a payload with data type 5 is given in clear.
        auto pkt = packet(D(id), dataType, response, payload);
        HsHead h{ 0, dataType, 0, D(id)->function_type, D(id)->cmd, D(id)->subcmd, 0, static_cast<uint8_t>(response) };
        (void)h;
        // Looking the command up by its ids, not using D(id) directly, also proves that the ids
        // lead to this row. A failed ASSERT here ends deliver but not the calling test.
        const lib_vlink_cmd_desc_s *found = lib_vlink_cmd_find(0, D(id)->function_type, D(id)->cmd, D(id)->subcmd);
        ASSERT_EQ(found, D(id));
        lib_vlink_cmd_parse(inst_, found, &pkt);
    }
    // T must be a plain record, as it is filled by memcpy. The smaller of the two sizes is copied,
    // so a T shorter than the record reads its beginning and a longer one keeps zeros at its end.
    template <class T> T lastRecord()
    {
        T t{};
        EXPECT_FALSE(g_responses.empty());
        if (!g_responses.empty())
            std::memcpy(&t, g_responses.back().record.data(), std::min(sizeof t, g_responses.back().record.size()));
        return t;
    }
    // Reads the first four bytes of the record, whatever field lies there. For key_action_get that
    // is the action, so a reply of {"action": 3} is checked as 3.
    int32_t lastStatus() { return lastRecord<int32_t>(); }
    std::string lastAnswer()
    {
        EXPECT_FALSE(sentFrames().empty());
        return sentFrames().empty() ? std::string() : framePayload(sentFrames().back());
    }

    lib_vlink_t *inst_ = nullptr;
};

// Reduces a JSON object to its key names in order, with $ after a key whose value is text and [
// after one whose value is an array; other values get no mark. {"ssid": "x", "rssi": 1} becomes
// "ssid$ rssi".
std::string keysOf(const std::string &json)
{
    std::string s;
    for (auto &[k, t] : topLevelKeys(json)) {
        if (!s.empty())
            s += ' ';
        s += k;
        if (t == '"')
            s += '$';
        else if (t == '[')
            s += '[';
    }
    return s;
}

} // namespace

// Keys and order of every request, one row per command.
TEST_F(VlinkCommands, RequestJsonKeysAndOrder)
{
    // Keyed by descriptor name, with values in the form keysOf returns. A JSON command with no row
    // here is expected to send an empty payload, so a new command with request fields needs a row.
    const std::map<std::string, std::string> golden = {
        { "power_manage_mode_set", "power_manage_type" },
        { "auto_shutdown_time_set", "auto_shutdown_time is_enable" },
        { "usb_auto_power_on_is_enable_set", "usb_auto_power_on_is_enable" },
        { "identity_verify_set", "app_version$ app_operating_system$" },
        { "device_alias_set", "device_alias_name$" },
        { "device_version_set", "device_version$" },
        { "device_mode_set", "mode_type" },
        { "interaction_led_light_switch_status_set", "led_light_type is_open" },
        { "interaction_led_light_switch_status_get", "led_light_type" },
        { "interaction_led_light_brightness_set", "brightness led_light_type" },
        { "interaction_led_light_brightness_get", "led_light_type" },
        { "interaction_led_light_tally_light_switch_set", "is_open" },
        { "key_action_set", "key_type action" },
        { "key_action_get", "key_type" },
        { "system_mode_privacy_trigger_time_set", "auto_privacy_mode_trigger_time" },
        { "motor_position_set", "motor_type position" },
        { "motor_position_get", "motor_type" },
        { "motor_relative_position_set", "motor_type relative_position" },
        { "move_motor_with_one_key_set", "pitch roll yaw" },
        { "motor_poweron_default_position_mode_set", "default_position_mode" },
        { "image_all_flip_switch_status_set", "is_auto_flip_open is_horizontal_flip_open is_vertical_flip_open" },
        { "image_default_power_line_set", "default_power_line" },
        { "image_exposure_metering_set", "metering_mode x y width height" },
        { "image_brightness_set", "brightness" },
        { "image_contrast_set", "contrast" },
        { "image_hue_set", "hue" },
        { "image_saturation_set", "saturation" },
        { "image_sharpness_set", "sharpness" },
        { "image_white_balance_mode_set", "white_balance_mode" },
        { "image_white_balance_set", "white_balance" },
        { "image_backlight_compensation_set", "backlight_compensation" },
        { "image_gain_set", "gain" },
        { "image_exposure_mode_set", "exposure_mode" },
        { "image_hdr_switch_set", "hdr_is_open" },
        { "image_exposure_time_set", "exposure_time" },
        { "image_params_set_with_one_key_set", "brightness contrast hue saturation sharpness white_balance_mode white_balance backlight_compensation gain exposure_mode exposure_time" },
        { "interaction_gesture_recognition_set", "gesture_type is_enable" },
        { "interaction_gesture_recognition_get", "gesture_type" },
        { "audio_gain_gain_set", "gain_type gain_value" },
        { "audio_gain_gain_get", "gain_type" },
        { "microphone_switch_set", "mic_type" },
        { "microphone_pickup_status_set", "mic_type is_pickup" },
        { "microphone_pickup_status_get", "mic_type" },
        { "microphone_mute_status_set", "mic_type is_mute" },
        { "microphone_mute_status_get", "mic_type" },
        { "audio_effects_audio_mode_set", "audio_mode" },
        { "audio_effects_agc_enable_status_set", "is_enable" },
        { "device_password_set", "is_have_device_password device_password$" },
        { "verify_device_password_set", "device_password$" },
        { "rtmp_push_start_set", "audio_bitrate audio_channel audio_format audio_sample_rate lens_id rtmp_url$ video_bitrate video_format video_fps video_height video_width" },
        { "rtmp_push_stop_set", "rtmp_stream_id" },
        { "rtmp_push_status_get", "rtmp_stream_id" },
        { "rtmp_push_av_info_get", "rtmp_stream_id" },
        { "rist_push_start_set", "audio_bitrate audio_channel audio_format audio_sample_rate lens_id rist_url$ video_bitrate video_format video_fps video_height video_width" },
        { "rist_push_stop_set", "rist_stream_id" },
        { "rist_push_status_get", "rist_stream_id" },
        { "rist_push_av_info_get", "rist_stream_id" },
        { "rist_push_video_bitrate_set", "rist_stream_id bitrate" },
        { "rtsp_push_start_set", "audio_bitrate audio_channel audio_format audio_sample_rate lens_id video_bitrate video_format video_fps video_height video_width" },
        { "rtsp_push_stop_set", "rtsp_stream_id" },
        { "rtsp_push_status_get", "rtsp_stream_id" },
        { "rtsp_push_av_info_get", "rtsp_stream_id" },
        { "rtsp_push_url_info_get", "rtsp_stream_id" },
        { "rtsp_push_video_bitrate_set", "rtsp_stream_id bitrate" },
        { "ntp_time_sync_start_set", "ntp_server_ip$ ntp_server_port" },
        { "sdcard_info_get", "sdcard_id" },
        { "sdcard_format_set", "sdcard_id" },
        { "sdcard_record_param_set", "video_format video_bitrate video_width video_height video_fps audio_format audio_bitrate audio_channel" },
        { "sdcard_max_record_duration_set", "max_record_duration" },
        { "sdcard_record_video_total_count_get", "sdcard_id" },
        { "sdcard_record_video_list_get", "sdcard_id start_index end_index" },
        { "sdcard_record_video_delete_set", "delete_video_count sdcard_id delete_video_list[" },
        { "dev_update_start_target_ic_set", "ic_num" },
        { "dev_update_start_target_ic_partition_set", "file_size part_num file_name$" },
        { "finish_target_ic_partition_set", "ic_num md5$ part_num" },
        { "dev_update_finish_target_ic_set", "ic_num" },
    };
    // Serves as an all-zero request record for whichever command is sent, so it must be at least
    // as large as the largest one (131072 bytes here). Zeroed text fields still appear in the
    // JSON, as empty strings, and so keep their $ mark.
    static uint8_t zero[1 << 17];
    const lib_vlink_cmd_desc_s *t = lib_vlink_cmd_table();
    lib_vlink_packet_info_s info{};
    int checked = 0;
    for (int i = 0; i < LIB_VLINK_CMD_COUNT; ++i) {
        const lib_vlink_cmd_desc_s *d = &t[i];
        // These two kinds carry no JSON request, so there are no keys to compare.
        if (d->special == LIB_VLINK_SP_RAW || d->special == LIB_VLINK_SP_DATA_STREAM)
            continue;
        SCOPED_TRACE(d->name);
        sentFrames().clear();
        // The delete command is sent through its own function, the rest through the generic one.
        // Even with a zero record its JSON must show delete_video_list as an array.
        int rc = i == LIB_VLINK_CMD_sdcard_record_video_delete_set
                     ? lib_vlink_send_sdcard_record_video_delete_set_cmd(
                           inst_, LIB_VLINK_DATA_TYPE_JSON, &info,
                           reinterpret_cast<const lib_vlink_sdcard_record_video_delete_info_s *>(zero))
                     : lib_vlink_cmd_send(inst_, d, LIB_VLINK_DATA_TYPE_JSON, &info, zero);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(sentFrames().size(), 1u);
        const Bytes &f = sentFrames()[0];
        // The 2 skips the start marker, and the number after it is the offset in the header. The
        // low five bits of header byte 5 hold the function type and the top three the device type.
        EXPECT_EQ(f[2 + 5] & 0x1F, d->function_type);
        EXPECT_EQ(f[2 + 6], d->cmd);
        EXPECT_EQ(f[2 + 7], d->subcmd);
        auto it = golden.find(d->name);
        std::string payload = framePayload(f);
        if (it == golden.end()) {
            // No row in the table means the request takes no fields, so nothing may follow the
            // header.
            EXPECT_TRUE(payload.empty()) << payload;
        } else {
            EXPECT_EQ(keysOf(payload), it->second);
            ++checked;
        }
    }
    // Every row must have been met once. A misspelt name in the table, or a command that is gone,
    // would otherwise go unnoticed because its row is never looked up.
    EXPECT_EQ(checked, static_cast<int>(golden.size()));
    // the printed form is cJSON's formatted one, floats widened, integral values without fraction
    sentFrames().clear();
    // The record's field order differs from the JSON order: the values are yaw 12.5, pitch -3 and
    // roll 0, while the text lists pitch, roll, yaw.
    lib_vlink_move_motor_with_one_key_info_s mv{ 12.5f, -3.0f, 0.0f };
    ASSERT_EQ(lib_vlink_send_move_motor_with_one_key_set_cmd(inst_, LIB_VLINK_DATA_TYPE_ENCRYPT_JSON, &info, &mv), 0);
    EXPECT_EQ(framePayload(sentFrames()[0]), "{\n\t\"pitch\":\t-3,\n\t\"roll\":\t0,\n\t\"yaw\":\t12.5\n}");
    EXPECT_EQ(sentFrames()[0][2 + 4] >> 5, 5); // data type carried, crypto off: in clear
    // A missing record, packet info or instance each makes the send function return -1.
    EXPECT_EQ(lib_vlink_send_move_motor_with_one_key_set_cmd(inst_, LIB_VLINK_DATA_TYPE_JSON, &info, nullptr), -1);
    EXPECT_EQ(lib_vlink_send_move_motor_with_one_key_set_cmd(inst_, LIB_VLINK_DATA_TYPE_JSON, nullptr, &mv), -1);
    EXPECT_EQ(lib_vlink_send_heart_beat_get_cmd(nullptr, LIB_VLINK_DATA_TYPE_JSON, &info), -1);
}

// Checks routing in three steps: the lookup finds each row by its ids, a real frame for each row
// reaches the handler with that row's descriptor, and frames with ids outside the table reach no
// handler.
TEST_F(VlinkCommands, DispatchTableRoutesEveryRow)
{
    const lib_vlink_cmd_desc_s *t = lib_vlink_cmd_table();
    // Pins the table size, so adding or removing a command fails here until the number is changed
    // on purpose.
    ASSERT_EQ(LIB_VLINK_CMD_COUNT, 134);
    // every row is the first of its ids, so each one is reachable
    for (int i = 0; i < LIB_VLINK_CMD_COUNT; ++i)
        EXPECT_EQ(lib_vlink_cmd_find(0, t[i].function_type, t[i].cmd, t[i].subcmd), &t[i]) << t[i].name;
    // a request on each row's ids, fed through the receive path, reaches that row's handler
    static uint8_t zero[1 << 17];
    // A second instance plays the sender. It shares frameSink with inst_, so the frames of both
    // land in one list.
    lib_vlink_init_info peerInfo{};
    peerInfo.send_cb = frameSink;
    lib_vlink_t *peer = lib_vlink_create(&peerInfo);
    lib_vlink_start(peer);
    lib_vlink_packet_info_s info{};
    for (int i = 0; i < LIB_VLINK_CMD_COUNT; ++i) {
        const lib_vlink_cmd_desc_s *d = &t[i];
        SCOPED_TRACE(d->name);
        // inst_ may have added an answer to the shared list in the previous round, so the list is
        // emptied before the peer sends; index 0 is then the peer's frame.
        sentFrames().clear();
        g_requests.clear();
        if (d->special == LIB_VLINK_SP_DATA_STREAM)
            lib_vlink_send_device_update_data_stream_set_cmd(peer, LIB_VLINK_DATA_TYPE_RAW, &info, zero, 10);
        else if (d->special == LIB_VLINK_SP_RAW)
            lib_vlink_high_speed_send_ctrl_packet(peer, &info, 1, d->function_type, d->cmd, d->subcmd, nullptr, 0);
        else if (i == LIB_VLINK_CMD_sdcard_record_video_delete_set)
            lib_vlink_send_sdcard_record_video_delete_set_cmd(
                peer, LIB_VLINK_DATA_TYPE_JSON, &info, reinterpret_cast<const lib_vlink_sdcard_record_video_delete_info_s *>(zero));
        else if (i == LIB_VLINK_CMD_identity_verify_set) {
            // This command is sent with real text instead of the zero record, since its parser
            // checks both fields before it lets the handler run.
            lib_vlink_identity_verify_info_s id{ "1.0", "Linux" };
            lib_vlink_send_identity_verify_set_cmd(peer, LIB_VLINK_DATA_TYPE_JSON, &info, &id);
        } else
            lib_vlink_cmd_send(peer, d, LIB_VLINK_DATA_TYPE_JSON, &info, zero);
        ASSERT_EQ(sentFrames().size(), 1u);
        // A copy is needed: while inst_ handles the frame it can append an answer to sentFrames,
        // and the growing list may move its elements.
        Bytes frame = sentFrames()[0];
        ASSERT_EQ(lib_vlink_receive(inst_, frame.data(), static_cast<uint16_t>(frame.size())), 0);
        ASSERT_EQ(g_requests.size(), 1u);
        // Compares pointers, so a different row with equal contents would not pass.
        EXPECT_EQ(g_requests[0].desc, d);
    }
    lib_vlink_exit(peer);
    // unknown ids and other device types are dropped without a log
    logLines().clear();
    g_requests.clear();
    g_responses.clear();
    // The four numbers are device type, function type, cmd and subcmd. The third entry is the one
    // with a device type other than 0.
    for (auto [dev, ft, cmd, sub] : { std::array<uint8_t, 4>{ 0, 7, 0, 0 }, { 0, 1, 0, 1 }, { 1, 1, 0, 5 }, { 0, 6, 4, 15 } }) {
        // Marked as a response with data type 1 and given a well-formed status payload, so that
        // the ids are the reason for the drop.
        HsHead h{ 0, 1, dev, ft, cmd, sub, 0, 1 };
        Bytes f = hsFrame(h, text("{\"status_code\":32}"));
        lib_vlink_receive(inst_, f.data(), static_cast<uint16_t>(f.size()));
    }
    EXPECT_TRUE(g_requests.empty());
    EXPECT_TRUE(g_responses.empty());
    EXPECT_TRUE(logLines().empty());
}

// Reply decoding: which cases reach the response handler, and with what.
TEST_F(VlinkCommands, ReplyCases)
{
    using Check = std::function<void(VlinkCommands &)>;
    // handled says whether the response handler must run, exactly once. check may be null; for a
    // dropped reply it can look at the log but has no record to read.
    struct Case {
        const char *name;
        lib_vlink_cmd_id_e id;
        std::string payload;
        bool handled;
        Check check;
    };
    // Makes a check that compares the first 32-bit field of the record with the wanted value.
    auto status = [](int32_t want) { return [want](VlinkCommands &t) { EXPECT_EQ(t.lastStatus(), want); }; };
    const std::string notJson = "not json";
    // Twelve entries, of which number 1 has a number where its name should be. The capitals in
    // some keys here and below show that reply keys are matched without regard to case.
    std::string twelve = "{\"chip_count\": 12, \"CHIP_VERSION_INFO\": [";
    for (int i = 0; i < 12; ++i)
        twelve += std::string(i ? "," : "") + (i == 1 ? "{\"chip_name\": 5, \"chip_version\": 1}" : "{\"Chip_Name\": \"c" + std::to_string(i) + "\", \"chip_version\": " + std::to_string(i) + "}");
    twelve += "]}";
    // Forty entries with widths 100 to 139, more than the record takes: 30 are kept, so the last
    // one has width 129.
    std::string forty = "{\"video_param_count\": 40, \"video_param_list\": [";
    for (int i = 0; i < 40; ++i)
        forty += std::string(i ? "," : "") + "{\"width\": " + std::to_string(100 + i) + "}";
    forty += "]}";
    // Twenty-five entries with heights 1 to 25, of which the record keeps 21.
    std::string sd25 = "{\"video_param_count\": 25, \"Video_Param_List\": [";
    for (int i = 0; i < 25; ++i)
        sd25 += std::string(i ? "," : "") + "{\"height\": " + std::to_string(1 + i) + "}";
    sd25 += "]}";
    // Each size is 5000000000, above the 32-bit limit of 4294967295, so a narrower field on the
    // way would show.
    std::string videos = "{\"video_count\": 200, \"video_list\": [";
    for (int i = 0; i < 200; ++i)
        videos += std::string(i ? "," : "") + "{\"video_name\": \"v" + std::to_string(i) + "\", \"size\": 5000000000, \"width\": 1920}";
    videos += "]}";
    // Commands differ in how they take a bad reply, and the table fixes that for each one listed.
    // An unparsable or incomplete reply is either dropped, or passed on with status 64, or passed
    // on with zeros. A status sent as text, such as "32", is not converted to a number.
    const Case cases[] = {
        { "power set not json", LIB_VLINK_CMD_power_manage_mode_set, notJson, false, nullptr },
        { "auto shutdown set not json", LIB_VLINK_CMD_auto_shutdown_time_set, notJson, true, status(64) },
        { "auto shutdown set string", LIB_VLINK_CMD_auto_shutdown_time_set, "{\"status_code\": \"32\"}", true, status(64) },
        { "auto shutdown set ok", LIB_VLINK_CMD_auto_shutdown_time_set, "{\"status_code\": 32}", true, status(32) },
        { "identity string status", LIB_VLINK_CMD_identity_verify_set, "{\"STATUS_CODE\": \"x\"}", true, status(0) },
        { "identity missing", LIB_VLINK_CMD_identity_verify_set, "{}", false, nullptr },
        { "identity not json", LIB_VLINK_CMD_identity_verify_set, notJson, false, nullptr },
        { "factory reset string", LIB_VLINK_CMD_factory_reset_set, "{\"status_code\": \"x\"}", true, status(0) },
        { "key action string", LIB_VLINK_CMD_key_action_set, "{\"status_code\": \"32\"}", false, nullptr },
        { "key action get missing", LIB_VLINK_CMD_key_action_get, "{}", false, nullptr },
        { "key action get", LIB_VLINK_CMD_key_action_get, "{\"action\": 3}", true, status(3) },
        { "battery missing status", LIB_VLINK_CMD_device_battery_level_get, "{\"battery_level\": 80}", true,
          [](VlinkCommands &t) {
              // The missing status reads as 0 and does not keep the battery level from being
              // delivered.
              auto r = t.lastRecord<lib_vlink_battery_level_info_s>();
              EXPECT_EQ(r.status_code, 0);
              EXPECT_EQ(r.battery_level, 80);
          } },
        { "int32 range and truncation", LIB_VLINK_CMD_device_battery_level_get, "{\"battery_level\": 1e12, \"status_code\": -7.9}", true,
          [](VlinkCommands &t) {
              // 1e12 does not fit an int32 and becomes the largest one, 2147483647; -7.9 loses its
              // fraction towards zero and becomes -7.
              auto r = t.lastRecord<lib_vlink_battery_level_info_s>();
              EXPECT_EQ(r.battery_level, INT32_MAX);
              EXPECT_EQ(r.status_code, -7);
          } },
        { "version info", LIB_VLINK_CMD_version_info_get, twelve, true,
          [](VlinkCommands &t) {
              auto r = t.lastRecord<lib_vlink_version_info_high_speed_s>();
              // The count is the number from the reply, 12, although the record stores ten
              // entries. Readers of the record must therefore not use it alone as a loop bound.
              EXPECT_EQ(r.chip_count, 12);
              EXPECT_STREQ(r.chips[0].chip_name, "c0");
              EXPECT_STREQ(r.chips[1].chip_name, "c2"); // the numeric name is skipped
              // With entry 1 skipped, the stored names are c0 and c2 to c10, so slot 9 holds c10
              // and c11 no longer fits.
              EXPECT_STREQ(r.chips[9].chip_name, "c10");
              EXPECT_EQ(r.chips[9].chip_version, 10);
          } },
        { "version info no array", LIB_VLINK_CMD_version_info_get, "{\"chip_count\": 1}", false, nullptr },
        { "version info not json", LIB_VLINK_CMD_version_info_get, notJson, true, nullptr },
        { "basic info without sn", LIB_VLINK_CMD_device_basic_info_get, "{\"Device_Name\": \"cam\", \"device_model\": 3}", true,
          [](VlinkCommands &t) {
              // One good field is enough here: a model sent as a number and a missing serial
              // number both become empty text, and the handler still runs. The missing keys are
              // logged.
              auto r = t.lastRecord<lib_vlink_device_basic_info_s>();
              EXPECT_STREQ(r.device_name, "cam");
              EXPECT_STREQ(r.device_model, "");
              EXPECT_STREQ(r.sn, "");
              EXPECT_TRUE(hasLog(3, "lib_vlink_parse_device_basic_info_get_cmd, json get sn is failed\n"));
              EXPECT_TRUE(hasLog(3, "lib_vlink_parse_device_basic_info_get_cmd, json get device_alias_name is failed\n"));
          } },
        { "basic info not json", LIB_VLINK_CMD_device_basic_info_get, notJson, false,
          [](VlinkCommands &) {
              EXPECT_TRUE(hasLog(3, "lib_vlink_parse_device_basic_info_get_cmd, json data parse json item is failed\n"));
          } },
        { "version cut", LIB_VLINK_CMD_device_version_get, "{\"status_code\": 32, \"device_version\": \"1.2.3.4.5.6\"}", true,
          [](VlinkCommands &t) { EXPECT_STREQ(t.lastRecord<lib_vlink_device_version_info_s>().device_version, "1.2.3.4."); } },
        { "brightness get partial", LIB_VLINK_CMD_image_brightness_get, "{\"current_value\": 40}", true,
          [](VlinkCommands &t) {
              // Fields missing from the reply are zero in the record.
              auto r = t.lastRecord<lib_vlink_image_param_info_s>();
              EXPECT_EQ(r.current_value, 40);
              EXPECT_EQ(r.default_value, 0);
              EXPECT_EQ(r.max_value, 0);
          } },
        { "gain set not json", LIB_VLINK_CMD_image_gain_set, notJson, true, status(64) },
        { "flip set string", LIB_VLINK_CMD_image_all_flip_switch_status_set, "{\"status_code\": \"32\"}", false, nullptr },
        { "flip get not json", LIB_VLINK_CMD_image_all_flip_switch_status_get, notJson, false, nullptr },
        { "motor floats", LIB_VLINK_CMD_motor_position_get, "{\"current_position\": 1.5, \"dst_position\": -2.25, \"motor_type\": 2}", true,
          [](VlinkCommands &t) {
              auto r = t.lastRecord<lib_vlink_motor_position_resp_info_s>();
              EXPECT_FLOAT_EQ(r.current_position, 1.5f);
              EXPECT_FLOAT_EQ(r.dst_position, -2.25f);
              EXPECT_EQ(r.motor_type, 2);
          } },
        { "audio gain set empty", LIB_VLINK_CMD_audio_gain_gain_set, "", true, status(64) },
        { "mic switch missing", LIB_VLINK_CMD_microphone_switch_set, "{}", false, nullptr },
        { "mic in use missing", LIB_VLINK_CMD_microphone_current_in_use_get, "{\"x\": 1}", false, nullptr },
        { "sta ssid cut", LIB_VLINK_CMD_sta_network_get, "{\"ssid\": \"" + std::string(40, 's') + "\"}", true,
          [](VlinkCommands &t) {
              auto r = t.lastRecord<lib_vlink_sta_network_info_s>();
              // Forty characters are cut to 32 and still terminated, since the text is read back
              // as a C string.
              EXPECT_EQ(std::string(r.ssid), std::string(32, 's'));
              EXPECT_EQ(r.rssi, 0);
          } },
        { "audio mode not json", LIB_VLINK_CMD_audio_effects_audio_mode_get, notJson, true, status(0) },
        { "country code cut", LIB_VLINK_CMD_country_code_get, "{\"country_code\": \"ABCDEFGHIJ\"}", true,
          [](VlinkCommands &t) { EXPECT_STREQ(t.lastRecord<lib_vlink_country_code_s>().country_code, "ABCDEFG"); } },
        { "password set not json", LIB_VLINK_CMD_device_password_set, notJson, false, nullptr },
        { "password set missing", LIB_VLINK_CMD_device_password_set, "{}", true, status(64) },
        { "wifi mode not json", LIB_VLINK_CMD_wifi_current_operating_mode_get, notJson, false, nullptr },
        { "rist start without url", LIB_VLINK_CMD_rist_push_start_set, "{\"status_code\": 32, \"rist_stream_id\": 3}", true,
          [](VlinkCommands &t) {
              auto r = t.lastRecord<lib_vlink_rist_push_start_resp_info_s>();
              // The reply itself says 32, but without a url the status handed on is 64; the stream
              // id is kept all the same.
              EXPECT_EQ(r.status_code, 64);
              EXPECT_EQ(r.rist_stream_id, 3);
              EXPECT_STREQ(r.rist_url, "");
          } },
        { "rist start ok", LIB_VLINK_CMD_rist_push_start_set, "{\"status_code\": 32, \"rist_stream_id\": 3, \"rist_url\": \"rist://10.0.0.2:5000\"}", true,
          [](VlinkCommands &t) {
              auto r = t.lastRecord<lib_vlink_rist_push_start_resp_info_s>();
              EXPECT_EQ(r.status_code, 32);
              EXPECT_STREQ(r.rist_url, "rist://10.0.0.2:5000");
          } },
        { "rtmp start no status", LIB_VLINK_CMD_rtmp_push_start_set, "{\"rtmp_stream_id\": 4}", true, status(64) },
        { "rtmp stop missing", LIB_VLINK_CMD_rtmp_push_stop_set, "{}", false, nullptr },
        { "rtmp status missing", LIB_VLINK_CMD_rtmp_push_status_get, "{}", false, nullptr },
        { "disconnect not json", LIB_VLINK_CMD_disconnect_set, notJson, true, status(64) },
        { "ntp not json", LIB_VLINK_CMD_ntp_time_sync_start_set, notJson, true, status(64) },
        { "discovery src_ip cut", LIB_VLINK_CMD_device_discovery_probe_set, "{\"src_ip\": \"192.168.100.200.12345\", \"wifi_rssi\": -40}", true,
          [](VlinkCommands &t) {
              auto r = t.lastRecord<lib_vlink_device_discovery_probe_resp_info_s>();
              // The text is cut after 15 characters, the length of the longest dotted IPv4
              // address, which removes ".12345".
              EXPECT_STREQ(r.src_ip, "192.168.100.200");
              EXPECT_EQ(r.wifi_rssi, -40);
          } },
        { "discovery not json", LIB_VLINK_CMD_device_discovery_probe_set, notJson, false, nullptr },
        { "rtsp url no status", LIB_VLINK_CMD_rtsp_push_url_info_get, "{\"rtsp_url\": \"rtsp://x\"}", true, status(0) },
        { "rist params 40", LIB_VLINK_CMD_rist_push_supported_video_params_get, forty, true,
          [](VlinkCommands &t) {
              auto r = t.lastRecord<lib_vlink_rist_supported_video_params_list_info_s>();
              // Here the count is lowered to the number of entries stored, unlike chip_count above
              // and the SD card list below.
              EXPECT_EQ(r.count, 30);
              EXPECT_EQ(r.list[29].width, 129);
          } },
        { "rist params not json", LIB_VLINK_CMD_rist_push_supported_video_params_get, notJson, true, status(0) },
        { "rist params no list", LIB_VLINK_CMD_rist_push_supported_video_params_get, "{\"video_param_count\": 2}", false, nullptr },
        { "sd info 64-bit", LIB_VLINK_CMD_sdcard_info_get, "{\"sdcard_total_space\": 68719476736, \"sdcard_used_space\": -5}", true,
          [](VlinkCommands &t) {
              auto r = t.lastRecord<lib_vlink_sdcard_info_s>();
              // 68719476736 is 2 to the power 36, so it needs the 64-bit field. A negative number
              // cannot be held in the unsigned field and becomes 0.
              EXPECT_EQ(r.sdcard_total_space, 68719476736ull);
              EXPECT_EQ(r.sdcard_used_space, 0ull);
          } },
        { "sd info not json", LIB_VLINK_CMD_sdcard_info_get, notJson, false, nullptr },
        { "sd record start empty", LIB_VLINK_CMD_sdcard_record_start_set, "", true, status(64) },
        { "sd params 25", LIB_VLINK_CMD_sdcard_record_supported_video_params_get, sd25, true,
          [](VlinkCommands &t) {
              auto r = t.lastRecord<lib_vlink_sdcard_record_supported_params_list_info_s>();
              // The count stays at 25 although entries stop after index 20, so slot 21 is still
              // zero.
              EXPECT_EQ(r.count, 25);
              EXPECT_EQ(r.list[20].height, 21);
              EXPECT_EQ(r.list[21].height, 0);
          } },
        { "video list 200", LIB_VLINK_CMD_sdcard_record_video_list_get, videos, true,
          [](VlinkCommands &t) {
              auto r = t.lastRecord<lib_vlink_sdcard_record_video_list_info_s>();
              // The count stays at 200 as sent; the entry checked below is index 127.
              EXPECT_EQ(r.video_count, 200);
              EXPECT_STREQ(r.list[127].video_name, "v127");
              EXPECT_EQ(r.list[127].size, 5000000000ull);
              EXPECT_EQ(r.list[127].width, 1920);
          } },
        { "video delete reply", LIB_VLINK_CMD_sdcard_record_video_delete_set, "{\"sdcard_id\": 1}", true,
          [](VlinkCommands &t) { EXPECT_EQ(t.lastRecord<lib_vlink_sdcard_record_video_delete_resp_info_s>().status_code, 0); } },
        { "update status missing", LIB_VLINK_CMD_device_update_status_get, "{}", true, status(0) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with empty lists, so the counts below belong to it alone.
        g_responses.clear();
        logLines().clear();
        sentFrames().clear();
        deliver(c.id, true, c.payload);
        EXPECT_EQ(g_responses.size(), c.handled ? 1u : 0u);
        EXPECT_TRUE(sentFrames().empty()); // a reply is never answered
        // If a handler call was expected but did not come, the check is skipped because there is
        // no record to read. For replies that should be dropped it still runs, as those checks
        // read the log.
        if (c.check && (!c.handled || !g_responses.empty()))
            c.check(*this);
    }
}

// Checks which data types the parser accepts: 1 and 5 pass for JSON commands, 2 and 0 are logged
// and dropped, and the data stream command takes 0 instead.
TEST_F(VlinkCommands, DataTypes)
{
    deliver(LIB_VLINK_CMD_image_gain_set, true, "{\"status_code\": 32}", 5); // an encrypted message, decrypted already
    ASSERT_EQ(g_responses.size(), 1u);
    EXPECT_EQ(lastStatus(), 32);
    g_responses.clear();
    deliver(LIB_VLINK_CMD_image_gain_set, true, "{\"status_code\": 32}", 2);
    EXPECT_TRUE(g_responses.empty());
    EXPECT_TRUE(hasLog(3, "error data type , 2\n"));
    // The heartbeat has no payload to decode, yet its data type is checked as well.
    deliver(LIB_VLINK_CMD_heart_beat_get, true, "", 0);
    EXPECT_TRUE(g_responses.empty());
    EXPECT_TRUE(hasLog(3, "error data type , 0\n"));
    // the data stream is the raw one
    logLines().clear();
    deliver(LIB_VLINK_CMD_device_update_data_stream_set, true, "{}", 1);
    EXPECT_TRUE(hasLog(3, "error data type , 1\n"));
    // One raw byte, 0x40, is enough for a status: the handler receives it as the 32-bit value 64.
    deliver(LIB_VLINK_CMD_device_update_data_stream_set, true, std::string(1, '\x40'), 0);
    ASSERT_EQ(g_responses.size(), 1u);
    EXPECT_EQ(lastStatus(), 64);
    // A null packet is refused with -1 and a log line.
    EXPECT_EQ(lib_vlink_cmd_parse(inst_, D(LIB_VLINK_CMD_image_gain_set), nullptr), -1);
    EXPECT_TRUE(hasLog(3, "vlink_instance or packet is null\n"));
}

// Requests from the peer: the handler runs as the tables say and the answer follows.
TEST_F(VlinkCommands, RequestCases)
{
    // result is what the handler returns, and handled tells whether it must run at all. The two
    // are independent of answer: a refused request can still be answered, and a handled one can
    // stay unanswered.
    struct Case {
        const char *name;
        lib_vlink_cmd_id_e id;
        std::string payload;
        int result;
        bool handled;
        std::optional<std::string> answer; // keys of the answer; nullopt: nothing sent
        std::function<void()> check;
    };
    // Unparsable requests go two ways here: the gain command calls the handler with a zero record
    // and answers 32, the power command skips the handler and answers 64. Some get commands run
    // the handler but send nothing by themselves, so the application has to send the reply.
    const Case cases[] = {
        { "set ok", LIB_VLINK_CMD_image_brightness_set, "{\"brightness\": 7}", 0, true, "status_code",
          [] { EXPECT_EQ(g_requests.back().request, (Bytes{ 7, 0, 0, 0 })); } },
        { "set fails", LIB_VLINK_CMD_image_brightness_set, "{\"brightness\": 7}", -1, true, "status_code", nullptr },
        { "set unparsable, handler with defaults", LIB_VLINK_CMD_image_gain_set, "???", 0, true, "status_code",
          [] { EXPECT_EQ(g_requests.back().request, (Bytes{ 0, 0, 0, 0 })); } },
        { "set unparsable, dropped", LIB_VLINK_CMD_power_manage_mode_set, "???", 0, false, "status_code", nullptr },
        { "get without answer", LIB_VLINK_CMD_device_mode_get, "", 0, true, std::nullopt, nullptr },
        { "led get without answer", LIB_VLINK_CMD_interaction_led_light_switch_status_get, "{\"led_light_type\": 1}", 0, true, std::nullopt, nullptr },
        { "motor get without answer", LIB_VLINK_CMD_motor_position_get, "{\"motor_type\": 1}", 0, true, std::nullopt, nullptr },
        { "gesture set without answer", LIB_VLINK_CMD_interaction_gesture_recognition_set, "{}", 0, true, std::nullopt, nullptr },
        { "gesture get without answer", LIB_VLINK_CMD_interaction_gesture_recognition_get, "{}", 0, true, std::nullopt, nullptr },
        { "get answers the record", LIB_VLINK_CMD_image_exposure_metering_get, "", 0, true, "metering_mode x y width height", nullptr },
        { "battery answer", LIB_VLINK_CMD_device_battery_level_get, "", 0, true, "battery_level status_code", nullptr },
        { "pickup get order", LIB_VLINK_CMD_microphone_pickup_status_get, "{\"mic_type\": 2}", 0, true, "is_pickup mic_type", nullptr },
        { "identity without os", LIB_VLINK_CMD_identity_verify_set, "{\"app_version\": \"1.0\"}", 0, false, "status_code",
          [] { EXPECT_TRUE(hasLog(3, "lib_vlink_parse_identity_verify_set_cmd, json get app_operating_system is failed\n")); } },
        { "identity os not text", LIB_VLINK_CMD_identity_verify_set, "{\"app_version\": \"1.0\", \"app_operating_system\": 1}", 0, false, "status_code",
          [] { EXPECT_TRUE(hasLog(3, "lib_vlink_parse_identity_verify_set_cmd, app_operating_system is NULL\n")); } },
        { "identity ok", LIB_VLINK_CMD_identity_verify_set, "{\"App_Version\": \"1.0\", \"app_operating_system\": \"Linux\"}", 0, true, "status_code", nullptr },
        { "rist start without fps", LIB_VLINK_CMD_rist_push_start_set,
          "{\"lens_id\": 0, \"rist_url\": \"u\", \"video_format\": 1, \"video_bitrate\": 2, \"video_width\": 3, \"video_height\": 4}", 0, false,
          "status_code rist_stream_id rist_url$", [] { EXPECT_TRUE(hasLog(3, "video_fps is NULL\n")); } },
        { "rtmp stop without id", LIB_VLINK_CMD_rtmp_push_stop_set, "{}", 0, false, "status_code", nullptr },
        { "video delete without list", LIB_VLINK_CMD_sdcard_record_video_delete_set, "{\"sdcard_id\": 3}", 0, false,
          "sdcard_id delete_video_count status_code", nullptr },
        { "password cut", LIB_VLINK_CMD_device_password_set, "{\"is_have_device_password\": 1, \"device_password\": \"" + std::string(70, 'p') + "\"}", 0, true,
          "status_code", [] {
              // Seventy characters are cut to 63, leaving room for the terminator.
              lib_vlink_device_password_info_s r{};
              std::memcpy(&r, g_requests.back().request.data(), sizeof r);
              EXPECT_EQ(std::string(r.device_password), std::string(63, 'p'));
              // No log line may contain a run of the password's letters; three in a row are enough
              // to fail.
              for (auto &l : logLines())
                  EXPECT_EQ(l.text.find("ppp"), std::string::npos) << l.text;
          } },
        { "version list answer", LIB_VLINK_CMD_version_info_get, "", 0, true, "chip_count chip_version_info[", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        g_requests.clear();
        sentFrames().clear();
        logLines().clear();
        // Must be set before deliver, because the handler runs inside that call.
        g_requestResult = c.result;
        deliver(c.id, false, c.payload);
        EXPECT_EQ(g_requests.size(), c.handled ? 1u : 0u);
        // An absent answer means that no frame may go out; an empty text would instead mean a
        // frame without keys.
        if (!c.answer) {
            EXPECT_TRUE(sentFrames().empty());
        } else {
            ASSERT_EQ(sentFrames().size(), 1u);
            const Bytes &f = sentFrames()[0];
            // Bit 4 of header byte 8 marks a response; the 2 skips the start marker.
            EXPECT_EQ((f[2 + 8] >> 4) & 1, 1); // response flag
            EXPECT_EQ(f[2 + 7], D(c.id)->subcmd);
            std::string a = framePayload(f);
            EXPECT_EQ(keysOf(a), *c.answer);
            // Only answers made of a single status are checked for their value. It must be 32 if
            // the handler ran and returned 0 or more, otherwise 64: "set fails" returns -1 and
            // gets 64, as does a request that never reached the handler.
            if (*c.answer == "status_code") {
                bool ok = c.handled && c.result >= 0;
                EXPECT_NE(a.find(ok ? "32" : "64"), std::string::npos) << a;
            }
        }
        if (c.check)
            c.check();
    }
}

// Covers the commands answered outside the usual JSON path, the limits of the stream sender, the
// results used without a request handler, and the functions with which a device sends its replies.
TEST_F(VlinkCommands, SpecialAnswers)
{
    // heartbeat: empty answer with the response flag, the request's data type kept
    deliver(LIB_VLINK_CMD_heart_beat_get, false, "", 5);
    ASSERT_EQ(sentFrames().size(), 1u);
    // Two start bytes, ten header bytes and two end bytes: there is no payload at all.
    EXPECT_EQ(sentFrames()[0].size(), 14u);
    EXPECT_EQ((sentFrames()[0][2 + 8] >> 4) & 1, 1);
    EXPECT_EQ(sentFrames()[0][2 + 4] >> 5, 5);
    // data stream: empty chunk answered 64, a chunk goes to the handler and is answered 32
    sentFrames().clear();
    g_requests.clear();
    deliver(LIB_VLINK_CMD_device_update_data_stream_set, false, "", 0);
    ASSERT_EQ(sentFrames().size(), 1u);
    // The stream is answered with a raw 32-bit status, lowest byte first, not with JSON. The
    // length 4 is given because the text contains zero bytes.
    EXPECT_EQ(framePayload(sentFrames()[0]), std::string("\x40\0\0\0", 4));
    EXPECT_TRUE(g_requests.empty());
    sentFrames().clear();
    deliver(LIB_VLINK_CMD_device_update_data_stream_set, false, "chunk", 0);
    ASSERT_EQ(g_requests.size(), 1u);
    // The handler gets exactly the five bytes of the chunk, without a terminator.
    EXPECT_EQ(g_requests[0].request, text("chunk"));
    EXPECT_EQ(framePayload(sentFrames()[0]), std::string("\x20\0\0\0", 4));
    lib_vlink_packet_info_s info{};
    // This size is too large for one stream chunk and must be refused. The second call has an
    // acceptable size, so there it is the JSON data type that is refused.
    Bytes chunk(13821, 1);
    EXPECT_EQ(lib_vlink_send_device_update_data_stream_set_cmd(inst_, LIB_VLINK_DATA_TYPE_RAW, &info, chunk.data(), 13821), -1);
    EXPECT_EQ(lib_vlink_send_device_update_data_stream_set_cmd(inst_, LIB_VLINK_DATA_TYPE_JSON, &info, chunk.data(), 10), -1);
    // the application's own request results when no request handler is installed
    lib_vlink_init_info plain{};
    // Only the send callback is set, so the library has to choose the result itself: 32 for the
    // power mode and 64 for the device mode.
    plain.send_cb = frameSink;
    lib_vlink_t *app = lib_vlink_create(&plain);
    lib_vlink_start(app);
    for (auto [id, want] : { std::pair{ LIB_VLINK_CMD_power_manage_mode_set, "32" }, std::pair{ LIB_VLINK_CMD_device_mode_set, "64" } }) {
        sentFrames().clear();
        // The payload holds the fields of both commands, so each finds its own key and a missing
        // field cannot explain the 64. The packet goes straight to the parser because deliver
        // works on inst_.
        auto pkt = packet(D(id), 1, false, "{\"mode_type\": 1, \"power_manage_type\": 1}");
        lib_vlink_cmd_parse(app, D(id), &pkt);
        ASSERT_EQ(sentFrames().size(), 1u);
        EXPECT_NE(framePayload(sentFrames()[0]).find(want), std::string::npos);
    }
    lib_vlink_exit(app);
    // device-side reply senders
    sentFrames().clear();
    lib_vlink_packet_info_s rinfo{ 0, 0, 1 };
    // The first value is the motor type, although the JSON lists it last.
    lib_vlink_motor_position_resp_info_s mp{ 1, 2.5f, 3.0f };
    // The list is not cleared between these three senders, so their frames are found at index 0, 1
    // and 2 in the order of the calls.
    ASSERT_EQ(lib_vlink_send_motor_position_get_cmd_resp(inst_, LIB_VLINK_DATA_TYPE_JSON, &rinfo, &mp), 0);
    EXPECT_EQ(keysOf(framePayload(sentFrames()[0])), "current_position dst_position motor_type");
    ASSERT_EQ(lib_vlink_send_country_code_get_cmd_resp(inst_, LIB_VLINK_DATA_TYPE_JSON, &rinfo, "DE"), 0);
    EXPECT_EQ(keysOf(framePayload(sentFrames()[1])), "country_code$");
    ASSERT_EQ(lib_vlink_send_image_all_flip_switch_status_set_cmd_resp(inst_, LIB_VLINK_DATA_TYPE_JSON, &rinfo, LIB_VLINK_STATUS_SUCCESS), 0);
    EXPECT_EQ(keysOf(framePayload(sentFrames()[2])), "status_code");
    // A reply without a record is refused with -1 and nothing is sent.
    EXPECT_EQ(lib_vlink_send_sdcard_info_get_cmd_resp(inst_, LIB_VLINK_DATA_TYPE_JSON, &rinfo, nullptr), -1);
}

TEST_F(VlinkCommands, AnswersReadRecordStringsWithinTheirWidth)
{
    // a handler that fills a text field to its full width leaves no terminator
    g_fill = [](const lib_vlink_cmd_desc_s *d, void *rep) { std::memset(rep, 'A', d->rep_size); };
    // The handler fills the whole record with the letter A, counts as well as text. The answer
    // must therefore be bounded by the record's own sizes, not by a count or terminator found in
    // it.
    deliver(LIB_VLINK_CMD_version_info_get, false, "");
    ASSERT_EQ(sentFrames().size(), 1u);
    std::string v = framePayload(sentFrames()[0]);
    // The quotes on both sides make the length exact: a longer or shorter run of letters would not
    // match.
    EXPECT_NE(v.find("\"" + std::string(31, 'A') + "\""), std::string::npos) << v; // ten entries, names cut at 31
    sentFrames().clear();
    deliver(LIB_VLINK_CMD_sta_network_get, false, "");
    ASSERT_EQ(sentFrames().size(), 1u);
    // The network name may use 32 characters, the same limit as in the reply case with forty of
    // them.
    EXPECT_NE(framePayload(sentFrames()[0]).find("\"" + std::string(32, 'A') + "\""), std::string::npos);
}
