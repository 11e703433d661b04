#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

// A numbered list of item identifiers (device keys, serial numbers) under 1-based ids.
class VnItemListModel : public QObject {
    Q_OBJECT
public:
    explicit VnItemListModel(QObject* parent = nullptr);

    // Whether the application models hold at least one scene; installed by the model
    // manager. Without a source every model counts as having none.
    static void setSceneSource(std::function<bool()> hasScenes);

    void addItemMap(int id, const QString& text);
    void updateWithList(const QList<QString>& list);
    void refreshModel(const QList<QString>& list);
    bool checkModelEmpty();
    QString getItemID(int id);
    const QMap<int, QString>& getCurrentList() const { return itemMap_; }

signals:
    void sigModelInit();
    void sigModelUpdated();

private:
    QMap<int, QString> itemMap_;
};

// The same model for lists of scene items.
using VnItemListSceneModel = VnItemListModel;
