#include "UvcStartup.h"

#include "HdmiOutputVM.h"
#include "UvcConfigProgram.h"
#include "UvcConfigVM.h"
#include "VideoDeviceManage.h"

#include <QQmlContext>
#include <QtQml>

namespace uvc_vm {

namespace {

using vn::startup::release;

struct Instances {
    UvcConfigProgramPeers* peers = nullptr;
    UvcConfigVM* uvcConfig = nullptr;
    HdmiOutputVM* hdmiOutput = nullptr;
    DetailEnhancementVM* detailEnhancement = nullptr;
};

Instances& instances()
{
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
        release(i.peers);
}

}  // namespace

vn::startup::QmlEntries rows()
{
    using vn::startup::qmlAfterRow;
    using vn::startup::qmlRow;
    return {
        {qmlRow(23),
         [](QQmlContext* root) {
             instances().uvcConfig = new UvcConfigVM(VideoDeviceManage::Instance(), peers());
             root->setContextProperty(QStringLiteral("uvcConfigVM"), instances().uvcConfig);
         },
         [] {
             release(instances().uvcConfig);
             releasePeersIfUnused();
         }},
        {qmlRow(25),
         [](QQmlContext* root) {
             instances().hdmiOutput = new HdmiOutputVM(VideoDeviceManage::Instance(), peers());
             root->setContextProperty(QStringLiteral("hdmiOutputVM"), instances().hdmiOutput);
         },
         [] {
             release(instances().hdmiOutput);
             releasePeersIfUnused();
         }},
        {qmlAfterRow(25),
         [](QQmlContext*) {
             qmlRegisterUncreatableType<HdmiOutputVM>("HdmiOutput", 1, 0, "HdmiOutputVM",
                                                      QString::fromLatin1(kHdmiOutputVMText));
         },
         {}},
        {qmlRow(26),
         [](QQmlContext* root) {
             instances().detailEnhancement = new DetailEnhancementVM(VideoDeviceManage::Instance(), peers());
             root->setContextProperty(QStringLiteral("detailEnhancementVM"), instances().detailEnhancement);
         },
         [] {
             release(instances().detailEnhancement);
             releasePeersIfUnused();
         }},
    };
}

}  // namespace uvc_vm
