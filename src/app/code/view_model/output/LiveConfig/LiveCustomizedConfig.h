#pragma once

#include <QString>

namespace LiveCustomizedConfig {

// One custom destination as the dialog and live.json hold it.
struct Config {
    int id = -1;
    QString name;
    QString url;
    QString key;  // the stream key: user data, never logged
    QString iconName = QStringLiteral("customized");
};

}  // namespace LiveCustomizedConfig
