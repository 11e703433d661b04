// Scene-collection files of arbitrary bytes, without a backup: either the file reads as
// collection data, or it is moved to its ".json.invalid" path and nothing is left at the
// original path. The collection cache lists it by its name or its stem.
#include "FuzzQuiet.h"
#include "VnOBSApp.h"

#include <QFile>

#include <filesystem>

namespace {
std::filesystem::path g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::usePrivateHome();
    vn::fuzz::silenceQtLogging();
    base_set_log_handler([](int, const char*, va_list, void*) {}, nullptr);
    g_dir = std::filesystem::path(qgetenv("HOME").toStdString()) / "scenes";
    std::filesystem::create_directories(g_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using vn::fuzz::check;
    const std::filesystem::path file = g_dir / "Untitled.json";
    const std::filesystem::path invalid = g_dir / "Untitled.json.invalid";
    std::filesystem::remove(invalid);
    {
        QFile f(QString::fromStdString(file.string()));
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "write the collection file");
        f.write(vn::fuzz::bytesOf(data, size));
    }
    obs_data_t* read = VnOBSApp::readCollectionFile(file);
    if (read) {
        check(std::filesystem::exists(file), "a readable file stays");
        check(!std::filesystem::exists(invalid), "a readable file is not moved");
        // What loading takes from it is safe to read whatever its types.
        obs_data_array_t* sources = obs_data_get_array(read, "sources");
        for (size_t i = 0; i < obs_data_array_count(sources); ++i) {
            obs_data_t* item = obs_data_array_item(sources, i);
            (void)obs_data_get_string(item, "name");
            obs_data_release(item);
        }
        obs_data_array_release(sources);
        obs_data_t* res = obs_data_get_obj(read, "resolution");
        (void)obs_data_get_int(res, "x");
        obs_data_release(res);
        (void)obs_data_get_string(read, "current_scene");
        obs_data_release(read);
    } else {
        check(!std::filesystem::exists(file), "an unreadable file is moved away");
        check(std::filesystem::exists(invalid), "to its .json.invalid path");
    }
    std::filesystem::remove(file);
    return 0;
}
