// Every network command reaches a simulated camera as its lib_vlink command with the
// request record the camera decodes, and only while the link is verified.

#include "NetLinkTestSupport.h"
#include "VnNetCmdHelper.h"

#include <cstring>
#include <functional>
#include <vector>

using namespace vn::test;

namespace {

using Device = std::shared_ptr<VnNetDevice>;

// One row of the command table: how to send a command through the helper and what the simulator
// must then have received. Both tests run the same rows, once over a verified link and once over
// an unverified one.
struct Case {
    const char* name;
    lib_vlink_cmd_id_e id;
    // Takes the device as an argument, so the table can be built without a camera and used with
    // either test's device.
    std::function<void(Device)> send;
    vn::sim::Bytes expected;  // empty: a command without payload
};

// Copies the object representation of a record, in host byte order and including any padding. The
// comparison is therefore byte for byte, and the expected record needs every byte defined, not
// only its fields.
template <class R> vn::sim::Bytes bytesOf(const R& r)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return vn::sim::Bytes(p, p + sizeof r);
}

// Fixes the payload of single-value commands at four bytes. On a little-endian host 300 becomes 2C
// 01 00 00. A value of 0 gives four zero bytes, not an empty payload, so it is still compared.
vn::sim::Bytes intOf(int32_t v)
{
    return bytesOf(v);
}

// Builds the table afresh on each call. A row holds what it needs by value or as a string literal,
// so it stays usable after this function has returned.
std::vector<Case> cases()
{
    using H = VnNetCmdHelper;
    // Zeroed first because the whole record is compared: the bytes behind the name's terminator
    // must be zero in the request as well.
    lib_vlink_device_alias_info_s alias{};
    // Five ASCII characters and one character of three UTF-8 bytes, 8 bytes plus the terminator.
    // The row passes the same text as a QString, so it matches only if the helper sends UTF-8 and
    // not UTF-16 or a local encoding.
    std::strcpy(alias.device_alias_name, "Desk \xE6\x91\x84");
    // Captured by copy in its row, since the lambda runs after this local is gone. The same record
    // serves as the expected payload.
    lib_vlink_sdcard_record_param_info_s sd{1, 4000, 1920, 1080, 30, 2, 128, 2};
    // The payload follows from the arguments besides the device. With none it is empty, with one
    // it is usually a plain int32, and with several it is the matching record in argument order:
    // setAudioGain(d, 1, -12) must arrive as {1, -12}. Differing values in a record make swapped
    // fields show up, as in the metering row with 2, 10, 20, 30, 40. A new command needs one row
    // here to be covered by both tests, placed before the factory reset.
    return {
        {"basic", LIB_VLINK_CMD_device_basic_info_get, [](Device d) { H::getDeviceBasicInfo(d); }, {}},
        {"alias get", LIB_VLINK_CMD_device_alias_get, [](Device d) { H::getDeviceAlias(d); }, {}},
        {"func", LIB_VLINK_CMD_device_function_use_status_get, [](Device d) { H::getDeviceFuncUsageSta(d); }, {}},
        {"sta", LIB_VLINK_CMD_sta_network_get, [](Device d) { H::getStaNetInfo(d); }, {}},
        {"version", LIB_VLINK_CMD_version_info_get, [](Device d) { H::getVersionInfo(d); }, {}},
        {"dev version", LIB_VLINK_CMD_device_version_get, [](Device d) { H::getDeviceVersion(d); }, {}},
        {"mode get", LIB_VLINK_CMD_device_mode_get, [](Device d) { H::getDeviceMode(d); }, {}},
        {"hdr get", LIB_VLINK_CMD_image_hdr_switch_get, [](Device d) { H::getImageHdrSwitch(d); }, {}},
        {"privacy get",
         LIB_VLINK_CMD_system_mode_privacy_trigger_time_get,
         [](Device d) { H::getPrivacyTriggerTime(d); },
         {}},
        {"shutdown get", LIB_VLINK_CMD_auto_shutdown_time_get, [](Device d) { H::getAutoShutdownTime(d); }, {}},
        {"flip get", LIB_VLINK_CMD_image_all_flip_switch_status_get, [](Device d) { H::getImageFlipSwitch(d); }, {}},
        {"audio mode get", LIB_VLINK_CMD_audio_effects_audio_mode_get, [](Device d) { H::getAudioMode(d); }, {}},
        {"mic get", LIB_VLINK_CMD_microphone_current_in_use_get, [](Device d) { H::getMicInUse(d); }, {}},
        {"agc get", LIB_VLINK_CMD_audio_effects_agc_enable_status_get, [](Device d) { H::getMicIsAgc(d); }, {}},
        {"usb power get", LIB_VLINK_CMD_usb_auto_power_on_is_enable_get, [](Device d) { H::getUsbAutoPowerOn(d); }, {}},
        {"default pos get",
         LIB_VLINK_CMD_motor_poweron_default_position_mode_get,
         [](Device d) { H::getMotorPowerOnDefaultPosMode(d); },
         {}},
        {"meter get", LIB_VLINK_CMD_image_exposure_metering_get, [](Device d) { H::getImageMeterMode(d); }, {}},
        {"sd formats",
         LIB_VLINK_CMD_sdcard_record_supported_video_params_get,
         [](Device d) { H::getSdcardRecordSupportVideoParam(d); },
         {}},
        {"rist formats",
         LIB_VLINK_CMD_rist_push_supported_video_params_get,
         [](Device d) { H::getRistPushSupportVideoParam(d); },
         {}},
        {"sd param get", LIB_VLINK_CMD_sdcard_record_param_get, [](Device d) { H::getSdcardRecordParam(d); }, {}},
        {"segment get",
         LIB_VLINK_CMD_sdcard_max_record_duration_get,
         [](Device d) { H::getSdRecordSegmentDuration(d); },
         {}},
        {"gesture get", LIB_VLINK_CMD_interaction_gesture_recognition_get,
         [](Device d) { H::getGestureRecogSta(d, 3); }, intOf(3)},
        {"gain get", LIB_VLINK_CMD_audio_gain_gain_get, [](Device d) { H::getAudioGain(d, 1); }, intOf(1)},
        {"mute get", LIB_VLINK_CMD_microphone_mute_status_get, [](Device d) { H::getMicIsMute(d, 2); }, intOf(2)},
        {"led get", LIB_VLINK_CMD_interaction_led_light_brightness_get,
         [](Device d) { H::getLedLightBrightness(d, 1); }, intOf(1)},
        {"key get", LIB_VLINK_CMD_key_action_get, [](Device d) { H::getSingleClickOfKey(d, 2); }, intOf(2)},
        {"motor get", LIB_VLINK_CMD_motor_position_get, [](Device d) { H::getMotorPosition(d, 1); }, intOf(1)},
        {"sd get", LIB_VLINK_CMD_sdcard_info_get, [](Device d) { H::getSdcardInfo(d, 0); }, intOf(0)},
        {"mode set", LIB_VLINK_CMD_device_mode_set, [](Device d) { H::setDeviceMode(d, 2); }, intOf(2)},
        {"hdr set", LIB_VLINK_CMD_image_hdr_switch_set, [](Device d) { H::setImageHdrSwitch(d, 1); }, intOf(1)},
        {"privacy set", LIB_VLINK_CMD_system_mode_privacy_trigger_time_set,
         [](Device d) { H::setPrivacyTriggerTime(d, 300); }, intOf(300)},
        {"shutdown set", LIB_VLINK_CMD_auto_shutdown_time_set, [](Device d) { H::setAutoShutdownTime(d, 1, 900); },
         bytesOf(lib_vlink_auto_shutdown_time_info_s{1, 900})},
        {"gesture set", LIB_VLINK_CMD_interaction_gesture_recognition_set,
         [](Device d) { H::setGestureRecogSta(d, 4, 1); }, bytesOf(lib_vlink_gesture_recognition_info_s{4, 1})},
        {"flip set", LIB_VLINK_CMD_image_all_flip_switch_status_set,
         [](Device d) { H::setImageFlipSwitch(d, 1, 0, 1); },
         bytesOf(lib_vlink_image_flip_switch_status_info_s{1, 0, 1})},
        {"audio mode set", LIB_VLINK_CMD_audio_effects_audio_mode_set, [](Device d) { H::setAudioMode(d, 3); },
         intOf(3)},
        {"mic set", LIB_VLINK_CMD_microphone_switch_set, [](Device d) { H::setMicSwitch(d, 1); }, intOf(1)},
        {"gain set", LIB_VLINK_CMD_audio_gain_gain_set, [](Device d) { H::setAudioGain(d, 1, -12); },
         bytesOf(lib_vlink_audio_gain_set_info_s{1, -12})},
        {"agc set", LIB_VLINK_CMD_audio_effects_agc_enable_status_set, [](Device d) { H::setMicIsAgc(d, 1); },
         intOf(1)},
        {"mute set", LIB_VLINK_CMD_microphone_mute_status_set, [](Device d) { H::setMicIsMute(d, 2, 1); },
         bytesOf(lib_vlink_microphone_mute_status_info_s{2, 1})},
        {"usb power set", LIB_VLINK_CMD_usb_auto_power_on_is_enable_set, [](Device d) { H::setUsbAutoPowerOn(d, 0); },
         intOf(0)},
        {"led set", LIB_VLINK_CMD_interaction_led_light_brightness_set,
         [](Device d) { H::setLedLightBrightness(d, 1, 80); }, bytesOf(lib_vlink_led_light_brightness_info_s{1, 80})},
        {"key set", LIB_VLINK_CMD_key_action_set, [](Device d) { H::setSingleClickOfKey(d, 2, 5); },
         bytesOf(lib_vlink_key_action_info_s{2, 5})},
        {"alias set", LIB_VLINK_CMD_device_alias_set,
         [](Device d) { H::setDeviceAlias(d, QString::fromUtf8("Desk \xE6\x91\x84")); }, bytesOf(alias)},
        {"restore", LIB_VLINK_CMD_image_restore_default_params_set, [](Device d) { H::setImageRestoreDefault(d); }, {}},
        {"one key", LIB_VLINK_CMD_move_motor_with_one_key_set,
         [](Device d) { H::setMoveMotorWithOneKey(d, 1.5f, -2.25f, 0.f); },
         bytesOf(lib_vlink_move_motor_with_one_key_info_s{1.5f, -2.25f, 0.f})},
        {"relative", LIB_VLINK_CMD_motor_relative_position_set,
         [](Device d) { H::setMotorRelativePosition(d, 2, -10.5f); },
         bytesOf(lib_vlink_motor_relative_position_info_s{2, -10.5f})},
        {"position", LIB_VLINK_CMD_motor_position_set, [](Device d) { H::setMotorPosition(d, 1, 45.f); },
         bytesOf(lib_vlink_motor_position_info_s{1, 45.f})},
        {"default pos set", LIB_VLINK_CMD_motor_poweron_default_position_mode_set,
         [](Device d) { H::setMotorPowerOnDefaultPosMode(d, 1); }, intOf(1)},
        {"meter set", LIB_VLINK_CMD_image_exposure_metering_set,
         [](Device d) { H::setImageMeterMode(d, 2, 10, 20, 30, 40); },
         bytesOf(lib_vlink_metering_info_s{2, 10, 20, 30, 40})},
        {"sd format", LIB_VLINK_CMD_sdcard_format_set, [](Device d) { H::setSdcardFormat(d, 0); }, intOf(0)},
        {"sd param set", LIB_VLINK_CMD_sdcard_record_param_set, [sd](Device d) { H::setSdcardRecordParam(d, sd); },
         bytesOf(sd)},
        {"sd start", LIB_VLINK_CMD_sdcard_record_start_set, [](Device d) { H::setSdcardRecordStart(d); }, {}},
        {"sd stop", LIB_VLINK_CMD_sdcard_record_stop_set, [](Device d) { H::setSdcardRecordStop(d); }, {}},
        {"segment set", LIB_VLINK_CMD_sdcard_max_record_duration_set,
         [](Device d) { H::setSdRecordSegmentDuration(d, 600); }, intOf(600)},
        // last: the camera restarts its defaults
        {"factory", LIB_VLINK_CMD_factory_reset_set, [](Device d) { H::setResetFactory(d); }, {}},
    };
}

}  // namespace

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class NetCmdHelper : public NetLinkTest {};

TEST_F(NetCmdHelper, EveryCommandArrivesWithItsRecord)
{
    vn::sim::DevSim sim(simConfig());
    ASSERT_TRUE(sim.start());
    // The port is read from the simulator after it has started, so the camera entry points at a
    // running listener.
    auto d = addCamera("c1", sim.controlPort());
    d->connectManually();
    // State 6 is the verified link. Commands sent before it is reached would be dropped, as the
    // next test shows, and the first row would time out.
    ASSERT_TRUE(waitState(d, 6));
    for (const Case& c : cases()) {
        // Adds the row's name to a failure message; the assertions below are the same for every
        // row and would not tell which command failed.
        SCOPED_TRACE(c.name);
        // Taken right before sending, so requests of the same kind made earlier, for example while
        // connecting, do not count.
        const int before = sim.requestCount(c.id);
        c.send(d);
        // The request arrives asynchronously, so its count is polled. Waiting here before the next
        // row also keeps the commands apart and makes sure that lastRequest has something to
        // return.
        ASSERT_TRUE(waitUntil([&] { return sim.requestCount(c.id) == before + 1; }));
        // Rows without a payload are checked by their arrival alone.
        if (!c.expected.empty()) {
            EXPECT_EQ(sim.lastRequest(c.id), c.expected);
        }
    }
}

// The counterpart of the test above: the link is up but not verified, and each helper call must
// end in a log message instead of a request.
TEST_F(NetCmdHelper, NothingLeavesOutsideTheVerifiedState)
{
    auto cfg = simConfig();
    // Set before the simulator is built, because the configuration is handed to its constructor.
    cfg.verify = vn::sim::DevSimConfig::Verify::Missing;
    vn::sim::DevSim sim(cfg);
    ASSERT_TRUE(sim.start());
    auto d = addCamera("c2", sim.controlPort());
    d->connectManually();
    // Without the verification the link gets as far as state 5, one short of the state the first
    // test waits for.
    ASSERT_TRUE(waitState(d, 5));
    // Starts capturing before the first command is sent, so that no refusal is missed.
    LogCapture log;
    // Built once, so the number of messages waited for and the commands checked afterwards come
    // from the same rows.
    const auto all = cases();
    for (const Case& c : all)
        c.send(d);
    // One refusal per command must be logged before the counters are read. Without this wait a
    // count of 0 could just mean that a command had not been handled yet. The match is exact, so a
    // command refused twice does not make up for a silent one unnoticed beyond the total.
    ASSERT_TRUE(waitUntil([&] { return log.count("heartbeat not verified", QtDebugMsg) == int(all.size()); }));
    // Compared with 0 and not with an earlier count: connecting must not have sent any of these
    // commands either. The check continues after a mismatch, so every command that got through is
    // named.
    for (const Case& c : all)
        EXPECT_EQ(sim.requestCount(c.id), 0) << c.name;
}
