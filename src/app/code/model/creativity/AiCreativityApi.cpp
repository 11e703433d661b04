#include "AiCreativityApi.h"

#include "LanguageManagerV2.h"
#include "RegionManager.h"
#include "RpcClient.h"

#include <QDebug>

namespace {

const QString kRefresh = QStringLiteral("aidrama.refreshScenes");
const QString kCommon = QStringLiteral("aidrama.generateCommonScript");
const QString kCustom = QStringLiteral("aidrama.generateCustomScript");

QString uiLanguage()
{
    LanguageManagerV2* lm = LanguageManagerV2::getInstance();
    return LanguageManagerV2::language2string(static_cast<LanguageType>(lm->currentLanguage()));
}

RpcClient::ErrorCallback failureHandler(const QString& method, AiCreativityApi::ErrorCallback onError)
{
    return [method, onError](int code, const QString& msg) {
        qWarning().noquote() << "[AiCreativityApi] " + method + " FAIL"
                             << "code:" << code << "msg:" << msg;
        if (onError)
            onError(QStringLiteral("code:%1 %2").arg(code).arg(msg));
    };
}

void send(const QString& method, const QByteArray& body, RpcClient::SuccessCallback onReply,
          RpcClient::ErrorCallback onFail)
{
    RpcClient::call(RegionManager::Instance()->apiHost(), method, QStringLiteral("0"), QString(), body,
                    std::move(onReply), std::move(onFail));
}

RpcClient::SuccessCallback scriptHandler(AiCreativityApi::ScriptCallback onScript)
{
    return [onScript](const QByteArray& reply) {
        if (!onScript)
            return;
        onScript(AiDramaProto::GeneratedScript::decode(reply));
    };
}

}  // namespace

AiCreativityApi::AiCreativityApi(QObject* parent) : QObject(parent) {}

void AiCreativityApi::refreshScenes(ScenesCallback onResults, ErrorCallback onError)
{
    AiDramaProto::RefreshScenesReq req;
    req.language = uiLanguage();
    send(
        kRefresh, req.encode(),
        [onResults, onError](const QByteArray& reply) {
            const auto resp = AiDramaProto::RefreshScenesResp::decode(reply);
            if (resp.scenes.isEmpty()) {
                if (onError)
                    onError(QStringLiteral("场景刷新返回为空"));
                return;
            }
            if (onResults)
                onResults(resp.scenes);
        },
        failureHandler(kRefresh, onError));
}

void AiCreativityApi::generateCommonScript(const QString& themePackName, const QString& dynamicThemeLabel,
                                           const QString& storySeed, const QString& platform, const QString& duration,
                                           ScriptCallback onScript, ErrorCallback onError)
{
    AiDramaProto::GenerateCommonScriptReq req;
    req.language = uiLanguage();
    req.themePackName = themePackName;
    req.dynamicThemeLabel = dynamicThemeLabel;
    req.storySeed = storySeed;
    req.platform = platform;
    req.duration = duration;
    send(kCommon, req.encode(), scriptHandler(std::move(onScript)), failureHandler(kCommon, std::move(onError)));
}

void AiCreativityApi::generateCustomScript(const AiCreativityApi::CustomScriptRequest& request, ScriptCallback onScript,
                                           ErrorCallback onError)
{
    AiDramaProto::GenerateCustomScriptReq req;
    req.language = uiLanguage();
    req.theme = request.theme;
    req.contentType = request.contentType;
    req.platform = request.platform;
    req.duration = request.duration;
    req.genres = request.genres;
    req.styles = request.styles;
    req.shootingRestrictions = request.shootingRestrictions;
    req.extraDescription = request.extraDescription;
    send(kCustom, req.encode(), scriptHandler(std::move(onScript)), failureHandler(kCustom, std::move(onError)));
}
