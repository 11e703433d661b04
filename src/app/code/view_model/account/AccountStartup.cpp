#include "AccountStartup.h"

#include "AccountVM.h"
#include "LoginVM.h"
#include "RegisterVM.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <memory>

namespace account_vm {

vn::startup::Step viewModels(QQmlEngine*& engine)
{
    auto login = std::make_shared<std::unique_ptr<LoginVM>>();
    auto reg = std::make_shared<std::unique_ptr<RegisterVM>>();
    return {kViewModels,
            [&engine, login, reg] {
                *login = std::make_unique<LoginVM>();
                *reg = std::make_unique<RegisterVM>();
                QQmlContext* root = engine->rootContext();
                root->setContextProperty(QStringLiteral("loginVM"), login->get());
                root->setContextProperty(QStringLiteral("registerVM"), reg->get());
                root->setContextProperty(QStringLiteral("accountVM"), AccountVM::Instance());
                return true;
            },
            [login, reg] {
                login->reset();
                reg->reset();
            }};
}

}  // namespace account_vm
