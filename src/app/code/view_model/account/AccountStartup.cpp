#include "AccountStartup.h"

#include "AccountVM.h"
#include "LoginVM.h"
#include "RegisterVM.h"

#include <QQmlContext>

#include <memory>

namespace account_vm {

using vn::startup::qmlRow;

vn::startup::QmlEntries rows()
{
    auto login = std::make_shared<std::unique_ptr<LoginVM>>();
    auto reg = std::make_shared<std::unique_ptr<RegisterVM>>();
    return {
        {qmlRow(3),
         [login](QQmlContext* root) {
             *login = std::make_unique<LoginVM>();
             root->setContextProperty(QStringLiteral("loginVM"), login->get());
         },
         [login] { login->reset(); }},
        {qmlRow(4),
         [reg](QQmlContext* root) {
             *reg = std::make_unique<RegisterVM>();
             root->setContextProperty(QStringLiteral("registerVM"), reg->get());
         },
         [reg] { reg->reset(); }},
        {qmlRow(5),
         [](QQmlContext* root) { root->setContextProperty(QStringLiteral("accountVM"), AccountVM::Instance()); },
         {}},
    };
}

}  // namespace account_vm
