#include "ListItemConfig.h"

#include "ChangedSetter.h"

#define VN_CHANGE_SETTER(Class, Name, field, Type) VN_SETTER_EMITTING(Class, Name, field, Type, field##Changed())

ListItemConfig::ListItemConfig(QObject* parent) : QObject(parent) {}

ListItemConfig::ListItemConfig(const QVariant& value, const QString& label, QObject* parent)
    : QObject(parent), value_(value), label_(label)
{
}

ListItemConfig::ListItemConfig(const QVariant& value, const QString& label, const QVariant& children, QObject* parent)
    : QObject(parent), value_(value), label_(label), children_(children)
{
}

ListItemConfig::ListItemConfig(const QVariant& key, const QVariant& value, const QString& imgUrl, QObject* parent)
    : QObject(parent), key_(key), value_(value), imgUrl_(imgUrl)
{
}

ListItemConfig::ListItemConfig(const QVariant& key, const QVariant& value, const QString& imgUrl,
                               const QVariant& children, const QString& icon, const QString& btnText,
                               QObject* parent)
    : QObject(parent), key_(key), value_(value), imgUrl_(imgUrl), children_(children), icon_(icon), btnText_(btnText)
{
}

VN_CHANGE_SETTER(ListItemConfig, Key, key, const QVariant&)
VN_CHANGE_SETTER(ListItemConfig, Value, value, const QVariant&)
VN_CHANGE_SETTER(ListItemConfig, Label, label, const QString&)
VN_CHANGE_SETTER(ListItemConfig, ImgUrl, imgUrl, const QString&)
VN_CHANGE_SETTER(ListItemConfig, Children, children, const QVariant&)
VN_CHANGE_SETTER(ListItemConfig, Icon, icon, const QString&)
VN_CHANGE_SETTER(ListItemConfig, SelIcon, selIcon, const QString&)
VN_CHANGE_SETTER(ListItemConfig, BtnText, btnText, const QString&)
VN_CHANGE_SETTER(ListItemConfig, Color, color, const QString&)
VN_CHANGE_SETTER(ListItemConfig, Enabled, enabled, bool)

#undef VN_CHANGE_SETTER

ListItemInfo::ListItemInfo(const QString& key, const QString& label, const QString& imgUrl)
    : key_(key), label_(label), imgUrl_(imgUrl)
{
}

ListItemInfo::ListItemInfo(const QString& key, const QString& label, const QString& imgUrl, const QString& children,
                           const QString& icon, const QString& btnText)
    : key_(key), label_(label), imgUrl_(imgUrl), children_(children), icon_(icon), btnText_(btnText)
{
}

QJsonObject ListItemInfo::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("key"), key_);
    o.insert(QStringLiteral("value"), value_);
    o.insert(QStringLiteral("label"), label_);
    o.insert(QStringLiteral("imgUrl"), imgUrl_);
    o.insert(QStringLiteral("children"), children_);
    o.insert(QStringLiteral("icon"), icon_);
    o.insert(QStringLiteral("btnText"), btnText_);
    return o;
}

void ListItemInfo::fromJson(const QJsonObject& o)
{
    auto read = [&o](const char* name, QString& out) {
        const QJsonValue v = o.value(QLatin1String(name));
        if (v.isString()) {
            out = v.toString();
        }
    };
    read("key", key_);
    read("value", value_);
    read("label", label_);
    read("imgUrl", imgUrl_);
    read("children", children_);
    read("icon", icon_);
    read("btnText", btnText_);
}

ComboxItem::ComboxItem(int index, int key, bool enable, bool show, const QString& name)
    : index_(index), key_(key), enable_(enable), show_(show), name_(name)
{
}

#define VN_VALUE_SETTER(Name, field, Type) VN_CHANGED_SETTER(ComboxItem, Name, field, Type)

VN_VALUE_SETTER(Index, index, int)
VN_VALUE_SETTER(Key, key, int)
VN_VALUE_SETTER(Enable, enable, bool)
VN_VALUE_SETTER(Show, show, bool)
VN_VALUE_SETTER(Name, name, const QString&)

#undef VN_VALUE_SETTER

QString ComboxItem::print() const
{
    return QStringLiteral("index:%1").arg(index_) + QStringLiteral(" key:%1").arg(key_) +
           QStringLiteral(" enable:%1").arg(enable_ ? 1 : 0) + QStringLiteral(" show:%1").arg(show_ ? 1 : 0) +
           QStringLiteral(" name:%1").arg(name_);
}

ComboxList::ComboxList() : select_(&defaultItem_) {}

ComboxList::~ComboxList()
{
    qDeleteAll(list_);
}

void ComboxList::initByQMap(const QMap<int, QString>& map)
{
    clear();
    int position = 0;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        list_.append(new ComboxItem(position++, it.key(), true, true, it.value()));
    }
}

void ComboxList::clear()
{
    qDeleteAll(list_);
    list_.clear();
    if (select_ != &defaultItem_) {
        select_ = &defaultItem_;
        emit selectChanged();
    }
    emit listChanged(list_);
}

void ComboxList::append(ComboxItem* item)
{
    if (item) {
        list_.append(item);
    }
}

template <typename Pred>
ComboxItem* ComboxList::find(Pred pred) const
{
    for (ComboxItem* item : list_) {
        if (pred(item)) {
            return item;
        }
    }
    return nullptr;
}

ComboxItem* ComboxList::getComboxItemByIndex(int index) const
{
    ComboxItem* item = find([index](ComboxItem* i) { return i->index() == index; });
    return item ? item : const_cast<ComboxItem*>(&defaultItem_);
}

ComboxItem* ComboxList::getComboxItemByKey(int key) const
{
    ComboxItem* item = find([key](ComboxItem* i) { return i->key() == key; });
    return item ? item : const_cast<ComboxItem*>(&defaultItem_);
}

ComboxItem* ComboxList::getComboxItemByName(const QString& name) const
{
    ComboxItem* item = find([&name](ComboxItem* i) { return i->name() == name; });
    return item ? item : const_cast<ComboxItem*>(&defaultItem_);
}

bool ComboxList::selectItem(ComboxItem* item)
{
    if (!item) {
        return false;
    }
    if (item != select_) {
        select_ = item;
        emit selectChanged();
    }
    return true;
}

bool ComboxList::setComboxItemByIndex(int index)
{
    return selectItem(find([index](ComboxItem* i) { return i->index() == index; }));
}

bool ComboxList::setComboxItemByKey(int key)
{
    return selectItem(find([key](ComboxItem* i) { return i->key() == key; }));
}

bool ComboxList::setComboxItemByName(const QString& name)
{
    return selectItem(find([&name](ComboxItem* i) { return i->name() == name; }));
}
