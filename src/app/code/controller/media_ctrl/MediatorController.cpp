#include "MediatorController.h"

MediatorController* MediatorController::Instance()
{
    static MediatorController mediator;
    return &mediator;
}
