#include "AiDramaProto.h"

using namespace proto_fields;

namespace AiDramaProto {

QByteArray RefreshScenesReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendString(out, 1, language);
    return out;
}

SceneCard SceneCard::decode(const QByteArray& data)
{
    const auto m = ProtobufCodec::decode(data);
    SceneCard c;
    c.themePackName = stringAt(m, 1);
    c.platform = stringAt(m, 2);
    c.duration = stringAt(m, 3);
    c.dynamicThemeLabel = stringAt(m, 4);
    c.storySeed = stringAt(m, 5);
    return c;
}

RefreshScenesResp RefreshScenesResp::decode(const QByteArray& data)
{
    const auto all = ProtobufCodec::decodeAll(data);
    RefreshScenesResp r;
    const auto it = all.constFind(1);
    if (it != all.cend())
        for (const auto& f : *it)
            r.scenes << SceneCard::decode(f.bytes);
    return r;
}

QByteArray GenerateCommonScriptReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendString(out, 1, language);
    ProtobufCodec::appendString(out, 3, themePackName);
    ProtobufCodec::appendString(out, 4, dynamicThemeLabel);
    ProtobufCodec::appendString(out, 5, storySeed);
    ProtobufCodec::appendString(out, 6, platform);
    ProtobufCodec::appendString(out, 7, duration);
    return out;
}

QByteArray GenerateCustomScriptReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendString(out, 1, language);
    ProtobufCodec::appendString(out, 3, theme);
    ProtobufCodec::appendString(out, 4, contentType);
    ProtobufCodec::appendString(out, 5, platform);
    ProtobufCodec::appendString(out, 6, duration);
    appendStrings(out, 7, genres);
    appendStrings(out, 8, styles);
    appendStrings(out, 9, shootingRestrictions);
    ProtobufCodec::appendString(out, 10, extraDescription);
    return out;
}

GeneratedScript GeneratedScript::decode(const QByteArray& data)
{
    const auto m = ProtobufCodec::decode(data);
    GeneratedScript s;
    s.scriptSummary = stringAt(m, 1);
    s.scriptStory = stringAt(m, 2);
    s.scriptStructure = stringAt(m, 3);
    s.scriptScene = stringAt(m, 4);
    s.scriptFull = stringAt(m, 5);
    s.scriptStoryboard = stringAt(m, 6);
    return s;
}

}  // namespace AiDramaProto
