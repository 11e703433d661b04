#include "VnItemListModel.h"

namespace {

std::function<bool()>& sceneSource()
{
    static std::function<bool()> source;
    return source;
}

}  // namespace

VnItemListModel::VnItemListModel(QObject* parent) : QObject(parent) {}

void VnItemListModel::setSceneSource(std::function<bool()> hasScenes)
{
    sceneSource() = std::move(hasScenes);
}

void VnItemListModel::addItemMap(int id, const QString& text)
{
    itemMap_.insert(id, text);
}

void VnItemListModel::updateWithList(const QList<QString>& list)
{
    for (int i = 0; i < list.size(); ++i)
        itemMap_.insert(i + 1, list.at(i));
}

void VnItemListModel::refreshModel(const QList<QString>& list)
{
    if (!itemMap_.isEmpty()) {
        itemMap_.clear();
        updateWithList(list);
        emit sigModelUpdated();
        return;
    }
    updateWithList(list);
    emit sigModelInit();
}

bool VnItemListModel::checkModelEmpty()
{
    const std::function<bool()>& hasScenes = sceneSource();
    if (!hasScenes || !hasScenes())
        return true;
    for (auto it = itemMap_.cbegin(); it != itemMap_.cend(); ++it)
        if (!it.value().isEmpty())
            return false;
    return true;
}

QString VnItemListModel::getItemID(int id)
{
    return itemMap_.value(id);
}
