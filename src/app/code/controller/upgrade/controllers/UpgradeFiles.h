#pragma once

#include "VnDeviceUpgradeInfo.h"
#include "VnUpgradeModule.h"

#include <QFileInfo>
#include <QString>

// Where a firmware file of a model is: among the model's own files (a local-folder
// upgrade keeps them where they are), else in the firmware folder.
inline QString upgradeFirmwareFilePath(const VnUpgradeInfoModel* model, const QString& name)
{
    if (model)
        for (const QString& path : model->getSendFiles())
            if (QFileInfo(path).fileName() == name)
                return path;
    return VnUpgradeModule::firmwareFolder() + name;
}
