/*
 * Keeps the process's relay in a constant-initialised holder, ready before any dynamic
 * initialisation; Instance() reads it, installed() exposes it.
 */
#include "MediatorController.h"

namespace {

MediatorController* makeMediator()
{
    return new MediatorController();
}

constinit vn::Installed<MediatorController> g_installed{"MediatorController", &makeMediator};

}  // namespace

MediatorController* MediatorController::Instance()
{
    return g_installed.get();
}

vn::Installed<MediatorController>& MediatorController::installed()
{
    return g_installed;
}
