// Collection and profile names of arbitrary bytes: the safe name holds only letters,
// digits and "_", is never empty, and the closest unused name is a free path beside it.
#include "FuzzQuiet.h"
#include "ObsFrontendUtil.h"

#include <QString>

#include <filesystem>
#include <fstream>

namespace {
std::filesystem::path g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::usePrivateHome();
    vn::fuzz::silenceQtLogging();
    g_dir = std::filesystem::path(qgetenv("HOME").toStdString()) / "names";
    std::filesystem::create_directories(g_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using vn::fuzz::check;
    const std::string name(reinterpret_cast<const char*>(data), size);
    std::string safe;
    if (!GetFileSafeName(name.c_str(), safe))
        return 0;
    check(!safe.empty(), "a safe name is never empty");
    const QString q = QString::fromStdString(safe);
    for (char32_t c : q.toUcs4())
        check(c == U'_' || QChar::isLetterOrNumber(c), "only letters, digits and _");
    check(safe.find('/') == std::string::npos && safe != "." && safe != "..", "stays in its folder");

    // Two names taken already: the helper answers the next free one.
    std::string base = (g_dir / safe).string();
    if (base.size() > 200)
        return 0;
    std::ofstream(base + ".json").put('x');
    std::ofstream(base + "2.json").put('x');
    std::string path = base;
    check(GetClosestUnusedFileName(path, "json"), "always true");
    check(path == base + "3.json", "the next number after the taken ones");
    check(!std::filesystem::exists(path), "a free path");
    std::filesystem::remove(base + ".json");
    std::filesystem::remove(base + "2.json");
    return 0;
}
