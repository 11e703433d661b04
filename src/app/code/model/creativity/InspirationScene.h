#pragma once

#include <QObject>
#include <QString>

// One fixed scene card; platform, duration, idea and seed come from the cloud.
class InspirationScene : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString titleKey READ titleKey CONSTANT)
    Q_PROPERTY(QString iconAsset READ iconAsset CONSTANT)
    Q_PROPERTY(QString iconColor READ iconColor CONSTANT)
    Q_PROPERTY(QString cardGradientColor READ cardGradientColor CONSTANT)
    Q_PROPERTY(QString titleUnderlineColor READ titleUnderlineColor CONSTANT)
    Q_PROPERTY(QString themePackName READ themePackName CONSTANT)
    Q_PROPERTY(QString platform READ platform NOTIFY dynamicDataChanged)
    Q_PROPERTY(QString duration READ duration NOTIFY dynamicDataChanged)
    Q_PROPERTY(QString dynamicThemeLabel READ dynamicThemeLabel NOTIFY dynamicDataChanged)
    Q_PROPERTY(QString storySeed READ storySeed NOTIFY dynamicDataChanged)
public:
    struct Fixed {
        QString titleKey;
        QString iconAsset;
        QString iconColor;
        QString cardGradientColor;
        QString titleUnderlineColor;
        QString themePackName;
    };
    InspirationScene(Fixed fixed, QObject* parent);

    QString titleKey() const { return fixed_.titleKey; }
    QString iconAsset() const { return fixed_.iconAsset; }
    QString iconColor() const { return fixed_.iconColor; }
    QString cardGradientColor() const { return fixed_.cardGradientColor; }
    QString titleUnderlineColor() const { return fixed_.titleUnderlineColor; }
    QString themePackName() const { return fixed_.themePackName; }
    QString platform() const { return platform_; }
    QString duration() const { return duration_; }
    QString dynamicThemeLabel() const { return dynamicThemeLabel_; }
    QString storySeed() const { return storySeed_; }

    // The translated title (context "VANTRELSTUDIO").
    Q_INVOKABLE QString title() const;
    void updateFromServer(const QString& platform, const QString& duration, const QString& dynamicThemeLabel,
                          const QString& storySeed);

signals:
    void dynamicDataChanged();

private:
    Fixed fixed_;
    QString platform_;
    QString duration_;
    QString dynamicThemeLabel_;
    QString storySeed_;
};
