/*
 * Supplies the start-up entries for three view models, each built on the process's registry and on
 * one shared peers object. The peers are created when the first view model asks for them and
 * released once all three slots are null, so a slot must be cleared before releasePeersIfUnused
 * runs.
 */
#include "UvcStartup.h"

#include "HdmiOutputVM.h"
#include "UvcConfigProgram.h"
#include "UvcConfigVM.h"
#include "VideoDeviceManage.h"
#include "VmRows.h"

#include <QtQml>

namespace uvc_vm {

namespace {

struct Instances {
    UvcConfigProgramPeers* peers = nullptr;
    UvcConfigVM* uvcConfig = nullptr;
    HdmiOutputVM* hdmiOutput = nullptr;
    DetailEnhancementVM* detailEnhancement = nullptr;
};

Instances& instances()
{
    // Built on the first call, which avoids any dependence on the initialisation order of other
    // statics.
    static Instances i;
    return i;
}

UvcConfigProgramPeers* peers()
{
    Instances& i = instances();
    if (!i.peers)
        i.peers = new UvcConfigProgramPeers();
    return i.peers;
}

// The peers go with the last view model released.
void releasePeersIfUnused()
{
    Instances& i = instances();
    if (!i.uvcConfig && !i.hdmiOutput && !i.detailEnhancement)
        vn::startup::release(i.peers);
}

// A view model on the registry and the shared peers.
template <typename Vm> Vm* makeOnPeers()
{
    return new Vm(VideoDeviceManage::Instance(), peers());
}

}  // namespace

vn::startup::QmlEntries rows()
{
    using vn::startup::madeRow;
    using vn::startup::qmlAfterRow;
    using vn::startup::qmlRow;
    Instances& i = instances();
    return {
        madeRow(qmlRow(23), QStringLiteral("uvcConfigVM"), i.uvcConfig, makeOnPeers<UvcConfigVM>, releasePeersIfUnused),
        madeRow(qmlRow(25), QStringLiteral("hdmiOutputVM"), i.hdmiOutput, makeOnPeers<HdmiOutputVM>,
                releasePeersIfUnused),
        {qmlAfterRow(25),
         [](QQmlContext*) {
             // QML can read the type's enums after importing HdmiOutput 1.0, but trying to create
             // an instance fails with this text.
             qmlRegisterUncreatableType<HdmiOutputVM>("HdmiOutput", 1, 0, "HdmiOutputVM",
                                                      QString::fromLatin1(kHdmiOutputVMText));
         },
         {}},
        madeRow(qmlRow(26), QStringLiteral("detailEnhancementVM"), i.detailEnhancement,
                makeOnPeers<DetailEnhancementVM>, releasePeersIfUnused),
    };
}

}  // namespace uvc_vm
