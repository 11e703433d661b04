/*
 * Holds the description of a scene collection (name, file, coordinate mode, migration size) and an
 * owning handle for an extra canvas. SceneCollection is plain data and does not touch the disk.
 * Canvas passes its raw pointer on by moves, so one object at a time releases it.
 */
#pragma once

// Value classes of the scene collections.

#include "ObsCompat.h"

#include <filesystem>
#include <memory>
#include <obs.h>
#include <string>
#include <vector>

namespace OBS {

struct Rect {
    double width = 0;
    double height = 0;
    Rect() = default;
    Rect(double w, double h) : width(w), height(h) {}
    // One missing side is enough: 1920 by 0 counts as zero, and so does a default Rect.
    bool isZero() const { return width == 0 || height == 0; }
    // Exact comparison of doubles, without tolerance.
    bool operator==(const Rect& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

enum class SceneCoordinateMode : int32_t {
    Invalid = 0,
    Absolute = 1,
    Relative = 2,
};

class SceneCollection {
public:
    SceneCollection(std::string name, std::filesystem::path filePath)
        : name_(std::move(name)), filePath_(std::move(filePath))
    {}

    std::string getName() const { return name_; }
    std::string getFileName() const { return filePath_.filename().string(); }
    // Drops the last extension only: "a.b.json" gives "a.b".
    std::string getFileStem() const { return filePath_.stem().string(); }
    std::filesystem::path getFilePath() const { return filePath_; }
    std::string getFilePathString() const { return filePath_.string(); }
    SceneCoordinateMode getCoordinateMode() const { return mode_; }
    // Throws std::invalid_argument for the invalid mode.
    void setCoordinateMode(SceneCoordinateMode mode);
    Rect getMigrationResolution() const { return migration_; }
    void setMigrationResolution(Rect r) { migration_ = r; }

private:
    std::string name_;
    std::filesystem::path filePath_;
    SceneCoordinateMode mode_ = SceneCoordinateMode::Relative;
    // Zero until setMigrationResolution is called, which isZero can test.
    Rect migration_;
};

// Owns one extra canvas; move-only.
class Canvas {
public:
    // Takes over the pointer; the caller must not release it afterwards.
    explicit Canvas(vn::obs::Canvas29* canvas) : canvas_(canvas) {}
    Canvas(Canvas&& o) noexcept : canvas_(o.canvas_) { o.canvas_ = nullptr; }
    Canvas& operator=(Canvas&& o) noexcept
    {
        // Swapping hands the old canvas to `o`, whose destructor releases it, so it may live a
        // little longer than the assignment. Assigning an object to itself changes nothing.
        std::swap(canvas_, o.canvas_);
        return *this;
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    // Lent, not handed over: valid only while this object holds the canvas.
    vn::obs::Canvas29* get() const { return canvas_; }
    // New settings object, or null.
    obs_data_t* Save() const;
    static std::unique_ptr<Canvas> Load(obs_data_t* item);
    static std::vector<Canvas> LoadCanvases(obs_data_array_t* canvases);
    // New array.
    static obs_data_array_t* SaveCanvases(const std::vector<Canvas>& canvases);

private:
    vn::obs::Canvas29* canvas_ = nullptr;
};

}  // namespace OBS
