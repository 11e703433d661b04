/*
 * Builds the paths and file names the frontend code uses, and saves libobs ini files with a check
 * of the result. The path functions all end in joinAppPath, with a base folder from
 * FileStoreManager; the two pointer variants go through pathPtr, which copies the result into
 * libobs memory. saveConfigFile reads the file before and after the libobs save, and puts the old
 * bytes back when the new text does not pass holdsConfig.
 */
#include "ObsFrontendUtil.h"

#include "FileStoreManager.h"

#include <QDebug>
#include <QFile>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <util/bmem.h>
#include <util/config-file.h>
#include <util/platform.h>

namespace vn::obs {

int joinAppPath(const std::string& baseIn, char* path, size_t size, const char* name)
{
    // Works on a copy because the base is trimmed: "/a/obs//" with "basic" gives "/a/obs/basic". A
    // base of separators alone trims to nothing, so without a name the result is empty and its
    // length 0.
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

namespace {

// Whether `text` is what libobs writes for `config`: whole lines, every section in order.
bool holdsConfig(config_t* config, const QByteArray& text)
{
    if (text.isEmpty() || !text.endsWith('\n'))
        return false;
    config_t* probe = nullptr;
    if (config_open_string(&probe, text.constData()) != CONFIG_SUCCESS)
        return false;
    // Compares the number, names and order of sections, not their values. A text cut inside a line
    // has already failed the newline test; one cut before a later section fails here.
    bool same = config_num_sections(probe) == config_num_sections(config);
    for (size_t i = 0; same && i < config_num_sections(config); ++i)
        same = std::strcmp(config_get_section(probe, i), config_get_section(config, i)) == 0;
    config_close(probe);
    return same;
}

}  // namespace

bool saveConfigFile(config_t* config, const std::string& path)
{
    if (!config)
        return false;
    const QString file = QString::fromStdString(path);
    QByteArray before;
    const bool had = FileStoreManager::readRegularFile(file, before) == FileStoreManager::ReadResult::Ok;
    // libobs writes to the file the config was opened with, so `path` has to name that same file.
    // The old bytes must be read before this call, as it replaces them.
    const int code = config_save_safe(config, "tmp", nullptr);
    QByteArray after;
    if (code == CONFIG_SUCCESS && FileStoreManager::readRegularFile(file, after) == FileStoreManager::ReadResult::Ok &&
        holdsConfig(config, after))
        return true;
    QFile::remove(file + QStringLiteral(".tmp"));
    bool kept = true;
    // Rewrites the old text only when the file differs from it; a save that failed before touching
    // the file needs no second write.
    if (had && after != before)
        kept = FileStoreManager::writeFileAtomically(file, before);
    else if (!had)
        QFile::remove(file);
    qWarning().noquote() << QStringLiteral("[CONFIG] saving %1 failed (code %2), %3")
                                .arg(file)
                                .arg(code)
                                .arg(had ? (kept ? QStringLiteral("the previous file is kept")
                                                 : QStringLiteral("the previous file could not be put back"))
                                         : QStringLiteral("no file written"));
    return false;
}

}  // namespace vn::obs

namespace {

std::string configBase()
{
    // No separator is added, so the folder from FileStoreManager has to end in one.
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
    // The finished text goes through "%s", so a percent sign in it is not taken for a format.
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
    // Runs from the end so that a removal does not shift characters still to be visited. Example:
    // "My Scene: 2!" becomes "My_Scene_2".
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
    // Length without extension or number; each retry cuts back to it. With "Scene" and "json", an
    // existing Scene.json leads to Scene2.json, then Scene3.json.
    const size_t len = path.size();
    if (extension && *extension) {
        path += ".";
        path += extension;
    }
    int index = 1;
    std::error_code ec;
    // The error_code overload answers false on an error, so a path that cannot be examined ends
    // the loop and counts as unused.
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
