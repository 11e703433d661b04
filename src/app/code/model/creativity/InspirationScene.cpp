#include "InspirationScene.h"

#include <QCoreApplication>

InspirationScene::InspirationScene(Fixed fixed, QObject* parent) : QObject(parent), fixed_(std::move(fixed)) {}

QString InspirationScene::title() const
{
    return QCoreApplication::translate("VANTRELSTUDIO", fixed_.titleKey.toUtf8().constData());
}

void InspirationScene::updateFromServer(const QString& platform, const QString& duration,
                                        const QString& dynamicThemeLabel, const QString& storySeed)
{
    platform_ = platform;
    duration_ = duration;
    dynamicThemeLabel_ = dynamicThemeLabel;
    storySeed_ = storySeed;
    emit dynamicDataChanged();
}
