/*
 * Holds the beauty and face settings as plain values that BeautyFilterManager saves, loads and
 * turns into OBS parameters. BeautyFilterVM writes into it one way, through the setters; a change
 * then raises the setting's own signal and, linked in the constructor, valueChanged(), on which
 * the manager saves and pushes. The property names are the keys of BeautyFilter.json and their
 * types select the check made on loading, so renaming a property leaves its stored value unread.
 */
#pragma once

#include <QObject>

// The user's beauty and face settings, one notify signal per setting and valueChanged()
// after any of them. GUI thread.
class BeautyFilter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool beautyEnabled READ beautyEnabled WRITE setBeautyEnabled NOTIFY beautyEnabledChanged)
    Q_PROPERTY(double beautySmooth READ beautySmooth WRITE setBeautySmooth NOTIFY beautySmoothChanged)
    Q_PROPERTY(double beautyWhitenNatural READ beautyWhitenNatural WRITE setBeautyWhitenNatural NOTIFY
                   beautyWhitenNaturalChanged)
    Q_PROPERTY(double beautyWhitenFair READ beautyWhitenFair WRITE setBeautyWhitenFair NOTIFY beautyWhitenFairChanged)
    Q_PROPERTY(double beautyWhitenRosy READ beautyWhitenRosy WRITE setBeautyWhitenRosy NOTIFY beautyWhitenRosyChanged)
    Q_PROPERTY(
        double beautyWhitenRuddy READ beautyWhitenRuddy WRITE setBeautyWhitenRuddy NOTIFY beautyWhitenRuddyChanged)
    Q_PROPERTY(double beautySharpen READ beautySharpen WRITE setBeautySharpen NOTIFY beautySharpenChanged)
    Q_PROPERTY(double beautyClarity READ beautyClarity WRITE setBeautyClarity NOTIFY beautyClarityChanged)
    Q_PROPERTY(
        int beautyWhitenSelect READ beautyWhitenSelect WRITE setBeautyWhitenSelect NOTIFY beautyWhitenSelectChanged)
    Q_PROPERTY(bool delicateFeaturesEnabled READ delicateFeaturesEnabled WRITE setDelicateFeaturesEnabled NOTIFY
                   delicateFeaturesEnabledChanged)
    Q_PROPERTY(
        double delicateFeaturesFaceFaceslimmingFaceslimming READ delicateFeaturesFaceFaceslimmingFaceslimming WRITE
            setDelicateFeaturesFaceFaceslimmingFaceslimming NOTIFY delicateFeaturesFaceFaceslimmingFaceslimmingChanged)
    Q_PROPERTY(double delicateFeaturesFaceFaceslimmingMalegod READ delicateFeaturesFaceFaceslimmingMalegod WRITE
                   setDelicateFeaturesFaceFaceslimmingMalegod NOTIFY delicateFeaturesFaceFaceslimmingMalegodChanged)
    Q_PROPERTY(double delicateFeaturesFaceFaceslimmingGoddess READ delicateFeaturesFaceFaceslimmingGoddess WRITE
                   setDelicateFeaturesFaceFaceslimmingGoddess NOTIFY delicateFeaturesFaceFaceslimmingGoddessChanged)
    Q_PROPERTY(double delicateFeaturesEyelidSize READ delicateFeaturesEyelidSize WRITE setDelicateFeaturesEyelidSize
                   NOTIFY delicateFeaturesEyelidSizeChanged)
    Q_PROPERTY(int delicateFeaturesFaceFaceslimmingSelect READ delicateFeaturesFaceFaceslimmingSelect WRITE
                   setDelicateFeaturesFaceFaceslimmingSelect NOTIFY delicateFeaturesFaceFaceslimmingSelectChanged)

public:
    // Links the notify signals before anyone outside can connect, so valueChanged() goes out ahead
    // of slots connected later to the same signal.
    explicit BeautyFilter(QObject* parent = nullptr);

    bool beautyEnabled() const { return beautyEnabled_; }
    double beautySmooth() const { return beautySmooth_; }
    double beautyWhitenNatural() const { return beautyWhitenNatural_; }
    double beautyWhitenFair() const { return beautyWhitenFair_; }
    double beautyWhitenRosy() const { return beautyWhitenRosy_; }
    double beautyWhitenRuddy() const { return beautyWhitenRuddy_; }
    double beautySharpen() const { return beautySharpen_; }
    double beautyClarity() const { return beautyClarity_; }
    // The stored number as it is, which can lie outside 0 to 3: a file holding 7 loads as 7, and
    // obsParams() and the view model each limit it to 3 for their own use.
    int beautyWhitenSelect() const { return beautyWhitenSelect_; }
    bool delicateFeaturesEnabled() const { return delicateFeaturesEnabled_; }
    // Style 0 of the three face-slimming strengths; goddess is style 1 and malegod style 2, which
    // is not the order they are declared in here.
    double delicateFeaturesFaceFaceslimmingFaceslimming() const { return slimNatural_; }
    double delicateFeaturesFaceFaceslimmingMalegod() const { return slimMalegod_; }
    double delicateFeaturesFaceFaceslimmingGoddess() const { return slimGoddess_; }
    // Goes to the OBS parameters as bigEyeValue, under the face group's switch.
    double delicateFeaturesEyelidSize() const { return eyelidSize_; }
    int delicateFeaturesFaceFaceslimmingSelect() const { return slimSelect_; }

public slots:
    // The setters are given no range: the 0 to 100 check on strengths is made by
    // BeautyFilterManager when it loads the file, so other callers have to keep within it.
    void setBeautyEnabled(bool v);
    void setBeautySmooth(double v);
    void setBeautyWhitenNatural(double v);
    void setBeautyWhitenFair(double v);
    void setBeautyWhitenRosy(double v);
    void setBeautyWhitenRuddy(double v);
    void setBeautySharpen(double v);
    void setBeautyClarity(double v);
    void setBeautyWhitenSelect(int v);
    void setDelicateFeaturesEnabled(bool v);
    void setDelicateFeaturesFaceFaceslimmingFaceslimming(double v);
    void setDelicateFeaturesFaceFaceslimmingMalegod(double v);
    void setDelicateFeaturesFaceFaceslimmingGoddess(double v);
    void setDelicateFeaturesEyelidSize(double v);
    void setDelicateFeaturesFaceFaceslimmingSelect(int v);

signals:
    void beautyEnabledChanged(bool value);
    void beautySmoothChanged(double value);
    void beautyWhitenNaturalChanged(double value);
    void beautyWhitenFairChanged(double value);
    void beautyWhitenRosyChanged(double value);
    void beautyWhitenRuddyChanged(double value);
    void beautySharpenChanged(double value);
    void beautyClarityChanged(double value);
    void beautyWhitenSelectChanged(int value);
    void delicateFeaturesEnabledChanged(bool value);
    void delicateFeaturesFaceFaceslimmingFaceslimmingChanged(double value);
    void delicateFeaturesFaceFaceslimmingMalegodChanged(double value);
    void delicateFeaturesFaceFaceslimmingGoddessChanged(double value);
    void delicateFeaturesEyelidSizeChanged(double value);
    void delicateFeaturesFaceFaceslimmingSelectChanged(int value);
    // Carries no value, so a listener reads the settings again. BeautyFilterManager also emits it
    // once itself after loading.
    void valueChanged();

private:
    // The defaults below stand for settings missing from the file or refused on loading. Both
    // groups start off, so the strengths are kept but none is enabled in OBS.
    bool beautyEnabled_ = false;
    double beautySmooth_ = 60;
    // Each tint keeps its own strength, so going back to a tint brings back its earlier value;
    // only the selected tint's is sent.
    double beautyWhitenNatural_ = 30;
    double beautyWhitenFair_ = 30;
    double beautyWhitenRosy_ = 30;
    double beautyWhitenRuddy_ = 30;
    double beautySharpen_ = 40;
    double beautyClarity_ = 20;
    int beautyWhitenSelect_ = 0;
    bool delicateFeaturesEnabled_ = false;
    double slimNatural_ = 30;
    double slimMalegod_ = 30;
    double slimGoddess_ = 30;
    double eyelidSize_ = 30;
    // 0 to 2 pick slimNatural_, slimGoddess_ and slimMalegod_ in that order.
    int slimSelect_ = 0;
};
