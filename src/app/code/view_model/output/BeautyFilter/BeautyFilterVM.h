/*
 * Declares the state the beauty panel binds to: a switch, strengths and choices for the beauty and
 * face groups. Choosing a tab other than None turns its group on and None turns it off; the tab
 * itself is not part of BeautyFilter, so it is not saved. The tint and style numbers are shared
 * with the file and with BeautyFilterManager::obsParams(), so they must agree on all sides. Values
 * come from the settings once, in the constructor, and then go only from here to them.
 */
#pragma once

#include "VnInstalled.h"

#include <QObject>

class BeautyFilter;

// The beauty panel's view model: two tab rows that switch the beauty and face groups
// on and off, the strengths and the second-row choices, written one way into the
// settings. GUI thread.
class BeautyFilterVM : public QObject {
    Q_OBJECT
public:
    // Only BeautyNone differs in its effect on the settings: the four others all mean that the
    // group is on, and the group's strengths apply whichever tab is chosen.
    enum VMBeautyType {
        BeautyNone = 0,
        BeautySmooth = 1,
        BeautyWhiten = 2,
        BeautySharpen = 3,
        BeautyClarity = 4
    };
    Q_ENUM(VMBeautyType)
    enum VMWhitenType {
        // These numbers are stored as beautyWhitenSelect and index the tints in obsParams(), so
        // reordering them changes what saved files mean. The constructor's limit of 3 has to
        // follow if a tint is added.
        WhitenNatural = 0,
        WhitenFair = 1,
        WhitenRosy = 2,
        WhitenRuddy = 3
    };
    Q_ENUM(VMWhitenType)
    enum VMDelicateFeaturesType {
        // Slimming and eyelid both switch the face group on; with slimming chosen the eyelid
        // strength still counts.
        DelicateNone = 0,
        DelicateSlimming = 1,
        DelicateEyelid = 2
    };
    Q_ENUM(VMDelicateFeaturesType)
    enum VMSlimFaceType {
        // Stored and used as an index like the tints: 2 is read as SlimMaleGod here and picks the
        // malegod strength in obsParams().
        SlimNatural = 0,
        SlimGoddess = 1,
        SlimMaleGod = 2
    };
    Q_ENUM(VMSlimFaceType)

private:
    // moc reads these wherever they stand, so the private section does not hide them: access goes
    // through the public getters and setters.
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
    Q_PROPERTY(VMBeautyType beautySelect READ beautySelect WRITE setBeautySelect NOTIFY beautySelectChanged)
    Q_PROPERTY(VMWhitenType beautyWhitenSelect READ beautyWhitenSelect WRITE setBeautyWhitenSelect NOTIFY
                   beautyWhitenSelectChanged)
    Q_PROPERTY(bool delicateFeaturesEnabled READ delicateFeaturesEnabled WRITE setDelicateFeaturesEnabled NOTIFY
                   delicateFeaturesEnabledChanged)
    Q_PROPERTY(
        double delicateFeaturesFaceFaceslimmingFaceslimming READ delicateFeaturesFaceFaceslimmingFaceslimming WRITE
            setDelicateFeaturesFaceFaceslimmingFaceslimming NOTIFY delicateFeaturesFaceFaceslimmingFaceslimmingChanged)
    Q_PROPERTY(double delicateFeaturesFaceFaceslimmingGoddess READ delicateFeaturesFaceFaceslimmingGoddess WRITE
                   setDelicateFeaturesFaceFaceslimmingGoddess NOTIFY delicateFeaturesFaceFaceslimmingGoddessChanged)
    Q_PROPERTY(double delicateFeaturesFaceFaceslimmingMalegod READ delicateFeaturesFaceFaceslimmingMalegod WRITE
                   setDelicateFeaturesFaceFaceslimmingMalegod NOTIFY delicateFeaturesFaceFaceslimmingMalegodChanged)
    Q_PROPERTY(double delicateFeaturesEyelidSize READ delicateFeaturesEyelidSize WRITE setDelicateFeaturesEyelidSize
                   NOTIFY delicateFeaturesEyelidSizeChanged)
    Q_PROPERTY(VMDelicateFeaturesType delicateFeaturesSelect READ delicateFeaturesSelect WRITE setDelicateFeaturesSelect
                   NOTIFY delicateFeaturesSelectChanged)
    Q_PROPERTY(VMSlimFaceType delicateFeaturesFaceFaceslimmingSelect READ delicateFeaturesFaceFaceslimmingSelect WRITE
                   setDelicateFeaturesFaceFaceslimmingSelect NOTIFY delicateFeaturesFaceFaceslimmingSelectChanged)
    Q_PROPERTY(bool isBeautyFilterActive READ isBeautyFilterActive NOTIFY isBeautyFilterActiveChanged)

public:
    // The process's view model: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static BeautyFilterVM* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<BeautyFilterVM>& installed();

    // Tests build their own view model on settings of their own.
    explicit BeautyFilterVM(BeautyFilter* settings, QObject* parent = nullptr);

    bool beautyEnabled() const { return beautyEnabled_; }
    double beautySmooth() const { return beautySmooth_; }
    double beautyWhitenNatural() const { return beautyWhitenNatural_; }
    double beautyWhitenFair() const { return beautyWhitenFair_; }
    double beautyWhitenRosy() const { return beautyWhitenRosy_; }
    double beautyWhitenRuddy() const { return beautyWhitenRuddy_; }
    double beautySharpen() const { return beautySharpen_; }
    double beautyClarity() const { return beautyClarity_; }
    VMBeautyType beautySelect() const { return beautySelect_; }
    VMWhitenType beautyWhitenSelect() const { return beautyWhitenSelect_; }
    bool delicateFeaturesEnabled() const { return delicateFeaturesEnabled_; }
    double delicateFeaturesFaceFaceslimmingFaceslimming() const { return slimNatural_; }
    double delicateFeaturesFaceFaceslimmingGoddess() const { return slimGoddess_; }
    double delicateFeaturesFaceFaceslimmingMalegod() const { return slimMalegod_; }
    double delicateFeaturesEyelidSize() const { return eyelidSize_; }
    VMDelicateFeaturesType delicateFeaturesSelect() const { return delicateFeaturesSelect_; }
    VMSlimFaceType delicateFeaturesFaceFaceslimmingSelect() const { return slimSelect_; }
    // Worked out from the two switches, so it has no field or setter; the constructor announces it
    // on either switch's signal.
    bool isBeautyFilterActive() const { return beautyEnabled_ || delicateFeaturesEnabled_; }

    // Changes the switch without moving the tab row; the tab choice drives the switch, not the
    // other way round.
    void setBeautyEnabled(bool v);
    void setBeautySmooth(double v);
    void setBeautyWhitenNatural(double v);
    void setBeautyWhitenFair(double v);
    void setBeautyWhitenRosy(double v);
    void setBeautyWhitenRuddy(double v);
    void setBeautySharpen(double v);
    void setBeautyClarity(double v);
    // Leads to setBeautyEnabled(): moving from BeautyNone to BeautyWhiten turns the group on, and
    // moving on to BeautySharpen leaves it on.
    void setBeautySelect(VMBeautyType v);
    void setBeautyWhitenSelect(VMWhitenType v);
    void setDelicateFeaturesEnabled(bool v);
    void setDelicateFeaturesFaceFaceslimmingFaceslimming(double v);
    void setDelicateFeaturesFaceFaceslimmingGoddess(double v);
    void setDelicateFeaturesFaceFaceslimmingMalegod(double v);
    void setDelicateFeaturesEyelidSize(double v);
    // Drives setDelicateFeaturesEnabled() in the same way, with DelicateNone as the choice that
    // turns it off.
    void setDelicateFeaturesSelect(VMDelicateFeaturesType v);
    void setDelicateFeaturesFaceFaceslimmingSelect(VMSlimFaceType v);

signals:
    // The constructor pairs the switch and strength signals with BeautyFilter's setters through
    // the shared lists, so the names must match in both classes.
    void beautyEnabledChanged(bool value);
    void beautySmoothChanged(double value);
    void beautyWhitenNaturalChanged(double value);
    void beautyWhitenFairChanged(double value);
    void beautyWhitenRosyChanged(double value);
    void beautyWhitenRuddyChanged(double value);
    void beautySharpenChanged(double value);
    void beautyClarityChanged(double value);
    // The enum is spelled with its class since moc records parameter types as written, and a
    // look-up by name needs the full form.
    void beautySelectChanged(BeautyFilterVM::VMBeautyType value);
    void beautyWhitenSelectChanged(BeautyFilterVM::VMWhitenType value);
    void delicateFeaturesEnabledChanged(bool value);
    void delicateFeaturesFaceFaceslimmingFaceslimmingChanged(double value);
    void delicateFeaturesFaceFaceslimmingGoddessChanged(double value);
    void delicateFeaturesFaceFaceslimmingMalegodChanged(double value);
    void delicateFeaturesEyelidSizeChanged(double value);
    void delicateFeaturesSelectChanged(BeautyFilterVM::VMDelicateFeaturesType value);
    void delicateFeaturesFaceFaceslimmingSelectChanged(BeautyFilterVM::VMSlimFaceType value);
    // Goes out after the settings took the new switch value, as that connection is made first.
    void isBeautyFilterActiveChanged(bool value);

private slots:
    void on_BeautySelectChanged(BeautyFilterVM::VMBeautyType beautySelect);
    void on_delicateFeaturesSelectChanged(BeautyFilterVM::VMDelicateFeaturesType delicateFeaturesSelect);

private:
    // Overwritten by the constructor's copy before anything is connected, so these starting values
    // never reach the settings. True here goes with the BeautySmooth tab below.
    bool beautyEnabled_ = true;
    double beautySmooth_ = 0;
    double beautyWhitenNatural_ = 0;
    double beautyWhitenFair_ = 0;
    double beautyWhitenRosy_ = 0;
    double beautyWhitenRuddy_ = 0;
    double beautySharpen_ = 0;
    double beautyClarity_ = 0;
    // Kept if the settings have the group on; otherwise the constructor moves it to BeautyNone.
    VMBeautyType beautySelect_ = BeautySmooth;
    VMWhitenType beautyWhitenSelect_ = WhitenNatural;
    bool delicateFeaturesEnabled_ = true;
    double slimNatural_ = 0;
    double slimGoddess_ = 0;
    double slimMalegod_ = 0;
    double eyelidSize_ = 0;
    // As with beautySelect_: slimming if the face group was on, DelicateNone if not.
    VMDelicateFeaturesType delicateFeaturesSelect_ = DelicateSlimming;
    VMSlimFaceType slimSelect_ = SlimNatural;
};
