#include "ObsFrontendUtil.h"

#include "FileStoreManager.h"

#include <QDebug>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <util/bmem.h>
#include <util/platform.h>

namespace vn::obs {

int joinAppPath(const std::string& baseIn, char* path, size_t size, const char* name)
{
    std::string base = baseIn;
    while (!base.empty() && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    if (name && *name)
        return snprintf(path, size, "%s/%s", base.c_str(), name);
    return snprintf(path, size, "%s", base.c_str());
}

bool checkFileForLibobs(const std::string& path, long long maxBytes)
{
    return FileStoreManager::checkSettingsFile(QString::fromStdString(path), maxBytes);
}

}  // namespace vn::obs

namespace {

std::string configBase()
{
    return (FileStoreManager::getConfigPath() + QStringLiteral("obs")).toStdString();
}

std::string logBase()
{
    return (FileStoreManager::getLogPath() + QStringLiteral("obs")).toStdString();
}

char* pathPtr(int (*get)(char*, size_t, const char*), const char* name)
{
    char path[512];
    if (get(path, sizeof(path), name) <= 0)
        return nullptr;
    return bstrdup(path);
}

}  // namespace

int GetAppConfigPath(char* path, size_t size, const char* name)
{
    return vn::obs::joinAppPath(configBase(), path, size, name);
}

int GetAppLogPath(char* path, size_t size, const char* name)
{
    return vn::obs::joinAppPath(logBase(), path, size, name);
}

char* GetAppConfigPathPtr(const char* name)
{
    return pathPtr(GetAppConfigPath, name);
}

char* GetAppLogPathPtr(const char* name)
{
    return pathPtr(GetAppLogPath, name);
}

void OBSErrorBox(const char* format, ...)
{
    char text[8192];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    qCritical("[OBS] %s", text);
}

bool GetFileSafeName(const char* name, std::string& file)
{
    if (!name)
        return false;
    // Unicode classification, independent of the process locale.
    QList<uint> chars = QString::fromUtf8(name).toUcs4();
    if (chars.isEmpty())
        return false;
    for (qsizetype i = chars.size(); i > 0; --i) {
        const qsizetype at = i - 1;
        const char32_t c = chars[at];
        if (QChar::isSpace(c))
            chars[at] = U'_';
        else if (c != U'_' && !QChar::isLetterOrNumber(c))
            chars.remove(at);
    }
    QString safe = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
    if (safe.isEmpty())
        safe = QStringLiteral("characters_only");
    file = safe.toStdString();
    return !file.empty();
}

bool GetClosestUnusedFileName(std::string& path, const char* extension)
{
    const size_t len = path.size();
    if (extension && *extension) {
        path += ".";
        path += extension;
    }
    int index = 1;
    std::error_code ec;
    while (std::filesystem::exists(std::filesystem::path(path), ec)) {
        path.resize(len);
        path += std::to_string(++index);
        if (extension && *extension) {
            path += ".";
            path += extension;
        }
    }
    return true;
}
