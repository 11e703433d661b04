#include "AiDramaProto.h"

using namespace proto_fields;

namespace AiDramaProto {

QByteArray RefreshScenesReq::encode() const
{
    return fieldsInOrder(language);
}

SceneCard SceneCard::decode(const QByteArray& data)
{
    SceneCard c;
    readInOrder(ProtobufCodec::decode(data), c.themePackName, c.platform, c.duration, c.dynamicThemeLabel, c.storySeed);
    return c;
}

RefreshScenesResp RefreshScenesResp::decode(const QByteArray& data)
{
    RefreshScenesResp r;
    forEachAt(ProtobufCodec::decodeAll(data), 1, [&r](const Field& f) { r.scenes << SceneCard::decode(f.bytes); });
    return r;
}

QByteArray GenerateCommonScriptReq::encode() const
{
    return fieldsInOrder(language) + fieldsFrom(3, themePackName, dynamicThemeLabel, storySeed, platform, duration);
}

QByteArray GenerateCustomScriptReq::encode() const
{
    return fieldsInOrder(language) + fieldsFrom(3, theme, contentType, platform, duration, genres, styles,
                                                shootingRestrictions, extraDescription);
}

GeneratedScript GeneratedScript::decode(const QByteArray& data)
{
    GeneratedScript s;
    readInOrder(ProtobufCodec::decode(data), s.scriptSummary, s.scriptStory, s.scriptStructure, s.scriptScene,
                s.scriptFull, s.scriptStoryboard);
    return s;
}

}  // namespace AiDramaProto
