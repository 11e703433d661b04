// The content-message decoders on arbitrary bytes: one card per field-1 occurrence of a
// refresh reply, and no decoder fails.
#include "../app/FuzzQuiet.h"
#include "AiDramaProto.h"
#include "FeedbackProto.h"
#include "LogReportProto.h"

using vn::fuzz::check;

// Feeds the same bytes to several message decoders and holds their results against a generic
// field-level decode or against each other. Nothing is carried from one input to the next, and a
// failed check aborts the run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = vn::fuzz::bytesOf(data, size);
    const auto scenes = AiDramaProto::RefreshScenesResp::decode(in).scenes;
    const auto all = ProtobufCodec::decodeAll(in);
    check(scenes.size() == all.value(1).size(), "one card per field 1");
    const auto script = AiDramaProto::GeneratedScript::decode(in);
    const auto fields = ProtobufCodec::decode(in);
    // Without a field 5 the lookup gives a default entry, so the script must then be empty.
    check(script.scriptFull == QString::fromUtf8(fields.value(5).bytes), "the last field 5 is the full script");
    const auto feedback = FeedbackProto::CreateFeedbackResp::decode(in);
    const auto report = LogReportProto::LogReportResp::decode(in);
    check(feedback.code == report.code && feedback.msg == report.msg, "the common reply reads alike");
    return 0;
}
