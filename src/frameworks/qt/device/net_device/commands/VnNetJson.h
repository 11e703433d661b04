#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QVariant>

// Reads the JSON text of a network Dto back into the gadget: every property of its
// meta-object (bases included, "objectName" skipped) is taken from the key of the same
// name when the object has it. Returns -1 and leaves `out` untouched when the text is
// not a JSON object or the object is empty (an array counts as empty), else 0.
template <class T> int jsonByteArrayToObj(const QByteArray& json, T& out)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    const QJsonObject obj = doc.object();
    if (!doc.isObject() || obj.isEmpty())
        return -1;
    const QMetaObject& meta = T::staticMetaObject;
    for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty prop = meta.property(i);
        const QString name = QString::fromLatin1(prop.name());
        if (name == QLatin1String("objectName") || !obj.contains(name))
            continue;
        QVariant value = obj.value(name).toVariant();
        if (value.metaType() != prop.metaType() && !value.convert(prop.metaType()))
            continue;
        prop.writeOnGadget(&out, value);
    }
    return 0;
}
