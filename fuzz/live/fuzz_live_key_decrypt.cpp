// decryptAesGcmWithKey on arbitrary text and keys: a field of 28 decoded bytes or
// fewer, or a key other than 32 bytes, always gives an empty result.
#include "../app/FuzzQuiet.h"
#include "ThirdPartyKeyService.h"

using vn::fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = vn::fuzz::bytesOf(data, size);
    const QByteArray key = in.left(32);
    const QString text = QString::fromUtf8(in.mid(32));
    const QString plain = ThirdPartyKeyService::decryptAesGcmWithKey(text, key);
    if (key.size() != 32 || QByteArray::fromBase64(text.toUtf8()).size() <= 28)
        check(plain.isEmpty(), "short fields and wrong keys fail");
    // The raw text as a field too (mostly not Base64).
    ThirdPartyKeyService::decryptAesGcmWithKey(QString::fromLatin1(in), QByteArray(32, '\0'));
    return 0;
}
