/*
 * Two X-macro tables that generate nothing until a user passes a macro X with five parameters,
 * which the preprocessor then applies to each row. Rows carry no separators, so X has to supply
 * its own semicolons or commas. A row added to a table reaches every expansion of that table, so
 * each place that expands it must be able to take the new value.
 */
#pragma once

// The values the beauty settings and the panel's view model both hold, under the same
// names, a group a table: X(getter, setter, type, member, signal).
#define VN_BEAUTY_GROUP_VALUES(X)                                                                            \
    X(beautyEnabled, setBeautyEnabled, bool, beautyEnabled_, beautyEnabledChanged)                           \
    X(beautySmooth, setBeautySmooth, double, beautySmooth_, beautySmoothChanged)                             \
    X(beautyWhitenNatural, setBeautyWhitenNatural, double, beautyWhitenNatural_, beautyWhitenNaturalChanged) \
    X(beautyWhitenFair, setBeautyWhitenFair, double, beautyWhitenFair_, beautyWhitenFairChanged)             \
    X(beautyWhitenRosy, setBeautyWhitenRosy, double, beautyWhitenRosy_, beautyWhitenRosyChanged)             \
    X(beautyWhitenRuddy, setBeautyWhitenRuddy, double, beautyWhitenRuddy_, beautyWhitenRuddyChanged)         \
    X(beautySharpen, setBeautySharpen, double, beautySharpen_, beautySharpenChanged)                         \
    X(beautyClarity, setBeautyClarity, double, beautyClarity_, beautyClarityChanged)

// X must use the member column as given and not paste it from the getter: in the table above the
// member is the getter plus an underscore, but here delicateFeaturesEyelidSize is stored in
// eyelidSize_. Setter and signal names do follow the getter in both tables.
#define VN_BEAUTY_FACE_VALUES(X)                                                                                 \
    X(delicateFeaturesEnabled, setDelicateFeaturesEnabled, bool, delicateFeaturesEnabled_,                       \
      delicateFeaturesEnabledChanged)                                                                            \
    X(delicateFeaturesFaceFaceslimmingFaceslimming, setDelicateFeaturesFaceFaceslimmingFaceslimming, double,     \
      slimNatural_, delicateFeaturesFaceFaceslimmingFaceslimmingChanged)                                         \
    X(delicateFeaturesFaceFaceslimmingGoddess, setDelicateFeaturesFaceFaceslimmingGoddess, double, slimGoddess_, \
      delicateFeaturesFaceFaceslimmingGoddessChanged)                                                            \
    X(delicateFeaturesFaceFaceslimmingMalegod, setDelicateFeaturesFaceFaceslimmingMalegod, double, slimMalegod_, \
      delicateFeaturesFaceFaceslimmingMalegodChanged)                                                            \
    X(delicateFeaturesEyelidSize, setDelicateFeaturesEyelidSize, double, eyelidSize_, delicateFeaturesEyelidSizeChanged)
