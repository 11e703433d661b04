#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

// One option of a drop-down, radio group or icon list. Setters emit only on change.
class ListItemConfig : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QString imgUrl READ imgUrl WRITE setImgUrl NOTIFY imgUrlChanged)
    Q_PROPERTY(QVariant children READ children WRITE setChildren NOTIFY childrenChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(QString selIcon READ selIcon WRITE setSelIcon NOTIFY selIconChanged)
    Q_PROPERTY(QString btnText READ btnText WRITE setBtnText NOTIFY btnTextChanged)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
public:
    explicit ListItemConfig(QObject* parent = nullptr);
    ListItemConfig(const QVariant& value, const QString& label, QObject* parent = nullptr);
    ListItemConfig(const QVariant& value, const QString& label, const QVariant& children, QObject* parent = nullptr);
    ListItemConfig(const QVariant& key, const QVariant& value, const QString& imgUrl, QObject* parent = nullptr);
    ListItemConfig(const QVariant& key, const QVariant& value, const QString& imgUrl, const QVariant& children,
                   const QString& icon, const QString& btnText, QObject* parent = nullptr);

    QVariant key() const { return key_; }
    QVariant value() const { return value_; }
    QString label() const { return label_; }
    QString imgUrl() const { return imgUrl_; }
    QVariant children() const { return children_; }
    QString icon() const { return icon_; }
    QString selIcon() const { return selIcon_; }
    QString btnText() const { return btnText_; }
    QString color() const { return color_; }
    bool enabled() const { return enabled_; }

    void setKey(const QVariant& v);
    void setValue(const QVariant& v);
    void setLabel(const QString& v);
    void setImgUrl(const QString& v);
    void setChildren(const QVariant& v);
    void setIcon(const QString& v);
    void setSelIcon(const QString& v);
    void setBtnText(const QString& v);
    void setColor(const QString& v);
    void setEnabled(bool v);

signals:
    void keyChanged();
    void valueChanged();
    void labelChanged();
    void imgUrlChanged();
    void childrenChanged();
    void iconChanged();
    void selIconChanged();
    void btnTextChanged();
    void colorChanged();
    void enabledChanged();

private:
    QVariant key_;
    QVariant value_;
    QString label_;
    QString imgUrl_;
    QVariant children_;
    QString icon_;
    QString selIcon_;
    QString btnText_;
    QString color_;
    bool enabled_ = true;
};

// One row of an information list.
class ListItemInfo {
public:
    ListItemInfo() = default;
    ListItemInfo(const QString& key, const QString& label, const QString& imgUrl);
    ListItemInfo(const QString& key, const QString& label, const QString& imgUrl, const QString& children,
                 const QString& icon, const QString& btnText);

    QString getKey() const { return key_; }
    QString getValue() const { return value_; }
    QString getLabel() const { return label_; }
    QString getImgUrl() const { return imgUrl_; }
    QString getChildren() const { return children_; }
    QString getIcon() const { return icon_; }
    QString getBtnText() const { return btnText_; }
    void setKey(const QString& v) { key_ = v; }
    void setValue(const QString& v) { value_ = v; }
    void setLabel(const QString& v) { label_ = v; }
    void setImgUrl(const QString& v) { imgUrl_ = v; }
    void setChildren(const QString& v) { children_ = v; }
    void setIcon(const QString& v) { icon_ = v; }
    void setBtnText(const QString& v) { btnText_ = v; }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& object);

private:
    QString key_;
    QString value_;
    QString label_;
    QString imgUrl_;
    QString children_;
    QString icon_;
    QString btnText_;
};

// One entry of a combo box.
class ComboxItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(int key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(bool enable READ enable WRITE setEnable NOTIFY enableChanged)
    Q_PROPERTY(bool show READ show WRITE setShow NOTIFY showChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
public:
    ComboxItem() = default;
    ComboxItem(int index, int key, bool enable, bool show, const QString& name);

    int index() const { return index_; }
    int key() const { return key_; }
    bool enable() const { return enable_; }
    bool show() const { return show_; }
    QString name() const { return name_; }
    void setIndex(int v);
    void setKey(int v);
    void setEnable(bool v);
    void setShow(bool v);
    void setName(const QString& v);

    QString print() const;

signals:
    void indexChanged(int index);
    void keyChanged(int key);
    void enableChanged(bool enable);
    void showChanged(bool show);
    void nameChanged(QString name);

private:
    int index_ = -1;
    int key_ = -1;
    bool enable_ = true;
    bool show_ = true;
    QString name_;
};

// A combo box's entries and its current selection. Appended items belong to
// the list and are deleted by clear() or with it; select and the lookups never yield null.
class ComboxList : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ComboxItem*> list READ list NOTIFY listChanged)
    Q_PROPERTY(ComboxItem* select READ select NOTIFY selectChanged)
public:
    ComboxList();
    ~ComboxList() override;

    QList<ComboxItem*> list() const { return list_; }
    ComboxItem* select() const { return select_; }

    void initByQMap(const QMap<int, QString>& map);
    void clear();
    void append(ComboxItem* item);
    ComboxItem* getComboxItemByIndex(int index) const;
    ComboxItem* getComboxItemByKey(int key) const;
    ComboxItem* getComboxItemByName(const QString& name) const;
    Q_INVOKABLE bool setComboxItemByIndex(int index);
    Q_INVOKABLE bool setComboxItemByKey(int key);
    Q_INVOKABLE bool setComboxItemByName(const QString& name);

signals:
    void listChanged(QList<ComboxItem*> list);
    void selectChanged();

private:
    template <typename Pred>
    ComboxItem* find(Pred pred) const;
    bool selectItem(ComboxItem* item);

    QList<ComboxItem*> list_;
    ComboxItem defaultItem_;
    ComboxItem* select_ = nullptr;
};
