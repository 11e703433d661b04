// Dto conversions, the reply handler's codes, jsonByteArrayToObj and the dispatcher.

#include "NetDeviceDtoUtils.h"
#include "NetDeviceManager.h"
#include "NetDeviceRepDispatcher.h"
#include "NetDeviceRespHandler.h"
#include "VnNetDevice.h"
#include "VnNetJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// EXPECT does not stop the caller: text that fails to parse marks the test as failed and yields an
// empty object, which the caller then compares.
QJsonObject obj(const QByteArray& json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << json.toStdString();
    return doc.object();
}

const lib_vlink_cmd_desc_s* desc(lib_vlink_cmd_id_e id)
{
    return lib_vlink_cmd_get(id);
}

}  // namespace

TEST(NetDeviceDto, StatusIsTrueOnlyFor32)
{
    EXPECT_EQ(obj(NetDeviceDtoUtils::fromStatusResp(32)), (QJsonObject{{"status", true}}));
    EXPECT_EQ(obj(NetDeviceDtoUtils::fromStatusResp(64)), (QJsonObject{{"status", false}}));
    // 0 is not success in this protocol, so it has to convert to false just like the refusal code
    // 64.
    EXPECT_EQ(obj(NetDeviceDtoUtils::fromStatusResp(0)), (QJsonObject{{"status", false}}));
    EXPECT_EQ(obj(NetDeviceDtoUtils::fromCodeWithStatusResp(7, 32)), (QJsonObject{{"code", 7}, {"status", true}}));
}

TEST(NetDeviceDto, TextIsIndentedJsonAnIndependentParserReads)
{
    const QByteArray json = NetDeviceDtoUtils::fromCodeWithValResp(32, 80);
    // Pins the four-space indent and the order of the keys as literal text, which a comparison of
    // parsed objects would not notice.
    EXPECT_TRUE(json.contains("\n    \"code\": 32,\n    \"val\": 80\n")) << json.toStdString();
    QProcess py;
    py.start("python3", {"-c", "import json,sys; d=json.load(sys.stdin); print(sorted(d.items()))"});
    ASSERT_TRUE(py.waitForStarted());
    py.write(json);
    // json.load() reads until end of input, so without closing the channel Python would wait for
    // more and waitForFinished() would time out.
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished());
    // The items are sorted in the script, so this half of the test does not depend on the key
    // order.
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), QByteArray("[('code', 32), ('val', 80)]"));
}

TEST(NetDeviceDto, RistUrlIsCutTo127RtmpKeepsAll200)
{
    ReqStartStreamPushDto req;
    // All three push conversions take their input from the same request. 200 characters are too
    // long for the RIST record, which keeps 127 and a closing zero, but fit the RTMP one whole.
    req.ristUrl_ = QString(200, QLatin1Char('u'));
    req.lensId_ = 2;
    req.audioSampleRate_ = 48000;
    const auto rist = NetDeviceDtoUtils::toStartRistPushReq(req);
    EXPECT_EQ(std::strlen(rist.rist_url), 127u);
    EXPECT_EQ(rist.lens_id, 2);
    EXPECT_EQ(rist.audio_sample_rate, 48000);
    const auto rtmp = NetDeviceDtoUtils::toStartRtmpPushReq(req);
    EXPECT_EQ(std::strlen(rtmp.rtmp_url), 200u);
    EXPECT_EQ(NetDeviceDtoUtils::toStartRtspPushReq(req).audio_sample_rate, 48000);
}

TEST(NetDeviceDto, RecordConversions)
{
    lib_vlink_sdcard_record_supported_params_list_info_s sd{};
    // The last number in each row decides whether it is passed on: the 1280x720 row has 0 there
    // and is left out. The reported count is therefore 2, not the record's 3, and the lists hold
    // only widths 1920 and 640, as strings.
    sd.count = 3;
    sd.list[0] = {1920, 1080, 30, 8000, 1};
    sd.list[1] = {1280, 720, 60, 4000, 0};
    sd.list[2] = {640, 360, 25, 1000, 1};
    const QJsonObject s = obj(NetDeviceDtoUtils::fromSdcardRecordSupportParamResp(sd));
    EXPECT_EQ(s["count"].toInt(), 2);
    EXPECT_EQ(s["widthList"].toArray(), (QJsonArray{"1920", "640"}));
    EXPECT_EQ(s["defaultBitrateList"].toArray(), (QJsonArray{"8000", "1000"}));

    // A zeroed record must give empty lists, not lists with empty entries.
    lib_vlink_version_info_high_speed_s v{};
    const QJsonObject ver = obj(NetDeviceDtoUtils::fromVersionInfoResp(v));
    EXPECT_EQ(ver["icCount"].toInt(), 0);
    EXPECT_TRUE(ver["icNameList"].toArray().isEmpty());
    EXPECT_TRUE(ver["versionList"].toArray().isEmpty());

    lib_vlink_device_basic_info_s b{};
    // With no zero byte in the field the conversion has to stop at the end of the array, which
    // gives exactly 128 characters.
    std::memset(b.device_name, 'n', sizeof b.device_name);  // no zero byte at all
    std::strcpy(b.device_model, "");
    std::strcpy(b.sn, "SN1");
    const QJsonObject basic = obj(NetDeviceDtoUtils::fromBasicInfoResp(b));
    EXPECT_EQ(basic["deviceName"].toString(), QString(128, QLatin1Char('n')));
    EXPECT_EQ(basic["deviceModel"].toString(), QString());
    EXPECT_EQ(basic["sn"].toString(), "SN1");
    EXPECT_EQ(basic.size(), 5);

    // 64 << 30 is 68719476736, which does not fit in 32 bits. A double holds it exactly, so it
    // survives being a JSON number.
    lib_vlink_sdcard_info_s card{1, 2, 64ull << 30, 1ull << 30};
    EXPECT_EQ(obj(NetDeviceDtoUtils::fromSdcardInfoResp(card))["totalSpace"].toDouble(), double(64ull << 30));
    // A null URL must be accepted and read back as empty text.
    EXPECT_EQ(obj(NetDeviceDtoUtils::fromStartStreamPushResp(32, 4, nullptr))["pushUrl"].toString(), QString());
}

TEST(NetDeviceDto, ReplyCodesOfTheHandler)
{
    // convert() takes a command's table row and a pointer to the reply record that belongs to it,
    // and gives the response code together with the JSON text, or nothing.
    const int32_t ok = 32;
    auto brightnessSet = NetDeviceRespHandler::convert(desc(LIB_VLINK_CMD_image_brightness_set), &ok);
    auto exposureSet = NetDeviceRespHandler::convert(desc(LIB_VLINK_CMD_image_exposure_time_set), &ok);
    ASSERT_TRUE(brightnessSet && exposureSet);
    EXPECT_EQ(brightnessSet->first, NetDeviceResp::SetImageParam);
    // Brightness and exposure share the response code SetImageParam, so the "code" inside the
    // JSON, 1 here and 12 for exposure, is what tells the receiver which parameter was set.
    EXPECT_EQ(obj(brightnessSet->second), (QJsonObject{{"code", 1}, {"status", true}}));
    EXPECT_EQ(exposureSet->first, NetDeviceResp::SetImageParam);
    EXPECT_EQ(obj(exposureSet->second)["code"].toInt(), 12);

    // This reply is one bare number. It becomes curVal, and the default and range fields are
    // filled with 0 so that the JSON has the same shape as for parameters with a range.
    const int32_t mode = 2;
    auto wbMode = NetDeviceRespHandler::convert(desc(LIB_VLINK_CMD_image_white_balance_mode_get), &mode);
    ASSERT_TRUE(wbMode);
    EXPECT_EQ(wbMode->first, NetDeviceResp::GetImageParam);
    EXPECT_EQ(obj(wbMode->second),
              (QJsonObject{{"kind", 6}, {"curVal", 2}, {"defVal", 0}, {"maxVal", 0}, {"minVal", 0}}));

    lib_vlink_rist_push_start_resp_info_s rist{32, 9, "rist://x"};
    auto r = NetDeviceRespHandler::convert(desc(LIB_VLINK_CMD_rist_push_start_set), &rist);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, NetDeviceResp::SetRistPushStart);
    // For RIST the URL in the reply is not passed on and pushUrl is empty, while the RTSP reply
    // below does hand its URL through.
    EXPECT_EQ(obj(r->second), (QJsonObject{{"code", 32}, {"streamId", 9}, {"pushUrl", ""}}));
    lib_vlink_rtsp_push_start_resp_info_s rtsp{32, "rtsp://cam/1", 3};
    auto t = NetDeviceRespHandler::convert(desc(LIB_VLINK_CMD_rtsp_push_start_set), &rtsp);
    ASSERT_TRUE(t);
    EXPECT_EQ(obj(t->second)["pushUrl"].toString(), "rtsp://cam/1");

    lib_vlink_device_alias_info_s alias{"Desk"};
    auto a = NetDeviceRespHandler::convert(desc(LIB_VLINK_CMD_device_alias_get), &alias);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->first, NetDeviceResp::GetDeviceAlias);
    // The alias reply is reported with code 0, not 32, so a receiver cannot use the usual success
    // test on it.
    EXPECT_EQ(obj(a->second), (QJsonObject{{"code", 0}, {"val", "Desk"}}));

    // In this record the value comes before the status, so {3, 32} must turn into code 32 and val
    // 3, not the other way round.
    lib_vlink_led_light_brightness_set_resp_info_s led{3, 32};
    auto l = NetDeviceRespHandler::convert(desc(LIB_VLINK_CMD_interaction_led_light_brightness_set), &led);
    ASSERT_TRUE(l);
    EXPECT_EQ(obj(l->second), (QJsonObject{{"code", 32}, {"val", 3}}));

    // Replies that produce no code.
    const int32_t any = 0;
    // Each of these rows is handed a single int32_t, so an id belongs in this list only if its
    // conversion reads no more than that.
    for (auto id :
         {LIB_VLINK_CMD_interaction_led_light_tally_light_switch_set, LIB_VLINK_CMD_image_params_set_with_one_key_set,
          LIB_VLINK_CMD_wifi_current_operating_mode_get, LIB_VLINK_CMD_device_password_set,
          LIB_VLINK_CMD_dev_update_start_set, LIB_VLINK_CMD_sdcard_record_video_total_count_get})
        EXPECT_FALSE(NetDeviceRespHandler::convert(desc(id), &any)) << desc(id)->name;
}

TEST(NetDeviceDto, EveryCodedReplyConverts)
{
    // Every row with a response code gives that code, from a zeroed record (the vntp
    // push rows hand their raw packet to their own parser).
    std::vector<uint8_t> zero(64 * 1024, 0);
    const lib_vlink_cmd_desc_s* t = lib_vlink_cmd_table();
    for (int i = 0; i < LIB_VLINK_CMD_COUNT; ++i) {
        // A negative response code marks a row that reports nothing, so there is no code to
        // compare.
        if (t[i].resp_code < 0 || t[i].special == LIB_VLINK_SP_RAW)
            continue;
        auto c = NetDeviceRespHandler::convert(&t[i], zero.data());
        ASSERT_TRUE(c) << t[i].name;
        EXPECT_EQ(static_cast<int>(c->first), t[i].resp_code) << t[i].name;
        // obj() also checks that the text parses, so this covers both validity and the presence of
        // at least one field.
        EXPECT_FALSE(obj(c->second).isEmpty()) << t[i].name;
    }
}

TEST(NetDeviceDto, JsonByteArrayToObj)
{
    ResStartStreamPushDto dto;
    // 5 is a marker: the three failing inputs, an array, an empty object and text that is no JSON,
    // must leave it untouched.
    dto.code_ = 5;
    EXPECT_EQ(jsonByteArrayToObj("[1,2]", dto), -1);
    EXPECT_EQ(jsonByteArrayToObj("{}", dto), -1);
    EXPECT_EQ(jsonByteArrayToObj("not json", dto), -1);
    EXPECT_EQ(dto.code_, 5);
    // Fields are merged into the object: code is missing from the text and stays 5, and the
    // unknown key "other" is ignored without an error.
    EXPECT_EQ(jsonByteArrayToObj(R"({"streamId": 7, "pushUrl": "rist://h:1", "other": 1})", dto), 0);
    EXPECT_EQ(dto.code_, 5);
    EXPECT_EQ(dto.streamId_, 7);
    EXPECT_EQ(dto.pushUrl_, "rist://h:1");
    ResSdcardRecordSupportParamDto lists;
    // A round trip through dtoToJson() with both filled and empty lists. The empty ones must not
    // make the conversion fail.
    EXPECT_EQ(jsonByteArrayToObj(
                  NetDeviceDtoUtils::dtoToJson(ResSdcardRecordSupportParamDto{2, {"1", "2"}, {}, {}, {}}), lists),
              0);
    EXPECT_EQ(lists.count_, 2);
    EXPECT_EQ(lists.widthList_, (QStringList{"1", "2"}));
}

TEST(NetDeviceDto, ReplyForARemovedDeviceIsDropped)
{
    auto* mgr = NetDeviceManager::instance();
    // The spy is attached before the dispatcher is called, so a reply delivered at once would be
    // seen too.
    QSignalSpy cmd(mgr, &NetDeviceManager::cmdRespRecvSig);
    NetDeviceRepDispatcher::onCmdResp(0x80001234u, NetDeviceResp::GetBasicInfo, "{\"a\":1}");
    NetDeviceRepDispatcher::onVerifyResp(0x80001234u, true);
    NetDeviceRepDispatcher::onHeartbeatResp(0x80001234u);
    // A reply may be passed on through the event queue, so a few rounds are run before the count
    // of zero means anything. The verify and heartbeat calls have no spy; for them it is enough
    // that they return for an index nobody has.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(cmd.size(), 0);
}
