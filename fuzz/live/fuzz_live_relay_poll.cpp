// The relay portal's poll answers on arbitrary bytes: JSON, and Kuaishou's plain text.
#include "../app/FuzzQuiet.h"
#include "RelayReplies.h"

using vn::fuzz::check;
namespace relay = LivePlatform::relay;

// Runs both readings of a poll answer on the same bytes, first the structured reply with its kind
// and text, then the plain-text code. The two results are checked separately and never compared
// with each other.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = vn::fuzz::bytesOf(data, size);
    const relay::PollReply r = relay::pollReply(in);
    // Kinds other than Code and Pending may have a text or none.
    check(r.kind != relay::PollReply::Code || !r.text.isEmpty(), "a code is never empty");
    check(r.kind != relay::PollReply::Pending || r.text.isEmpty(), "pending carries nothing");
    // No value means the plain text held no code, which is a valid outcome.
    if (const auto code = relay::plainPollCode(in)) {
        check(!code->isEmpty() && *code == code->trimmed(), "a plain code is trimmed and not empty");
        check(*code != QLatin1String("not exists"), "the pending text is no code");
    }
    return 0;
}
