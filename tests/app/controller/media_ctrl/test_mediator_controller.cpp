/*
 * Checks that the mediator is one shared object whose two signals can be emitted from outside and
 * reach connected receivers with their arguments intact.
 */
#include "MediatorController.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MediatorControllerTest, OneInstanceRelaysBothRequests)
{
    MediatorController* m = MediatorController::Instance();
    EXPECT_EQ(m, MediatorController::Instance());
    std::vector<std::pair<FilterParamKey, uint>> regets;
    std::vector<FilterParamKey> resets;
    // Declared after the vectors and so destroyed before them, which ends the connections to the
    // shared instance while their targets still exist.
    QObject context;
    QObject::connect(m, &MediatorController::sigResetUVCParam, &context,
                     [&](const FilterParamKey& k) { resets.push_back(k); });
    QObject::connect(m, &MediatorController::sigRegetUVCParam, &context,
                     [&](const FilterParamKey& k, uint index) { regets.emplace_back(k, index); });
    const auto key = FilterParamKey::Gain;
    emit m->sigResetUVCParam(key);
    // Without an index the signal carries 0.
    emit m->sigRegetUVCParam(key);
    emit m->sigRegetUVCParam(key, 12);
    EXPECT_EQ(resets, std::vector<FilterParamKey>{key});
    EXPECT_EQ(regets, (std::vector<std::pair<FilterParamKey, uint>>{{key, 0u}, {key, 12u}}));
}
