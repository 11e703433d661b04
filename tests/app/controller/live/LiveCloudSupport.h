#pragma once

// The fake cloud's answer with the app credentials of the live platforms, sealed by
// seal.py (AES-256-GCM) under the tests' credentials key.
#include "AuthCloudFixture.h"
#include "VnChildProcess.h"

#include <QStringList>

namespace vn::test {

inline const QByteArray kLiveKeyText("live-test-credentials-key");

inline QStringList sealTexts(const QStringList& texts)
{
    QByteArray key(32, '\0');
    key.replace(0, kLiveKeyText.size(), kLiveKeyText);
    ChildProcess p;
    EXPECT_TRUE(p.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{VN_SEAL_SCRIPT, QString::fromLatin1(key.toHex())} + texts));
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// "app-id" and "app-secret" for every platform key.
inline QJsonObject appCredentialsAnswer()
{
    const QStringList sealed = sealTexts({"app-id", "app-secret"});
    return AuthCloud::reply("UserProto.GetThirdPartyKeyResp",
                            {{"appIdCipher", sealed.value(0)}, {"appSecretCipher", sealed.value(1)}});
}

}  // namespace vn::test
