/*
 * Converts extra canvases to and from libobs data and releases them with their owner. With the
 * canvas calls of ObsCompat.h, which create nothing, loading gives an empty vector and saving an
 * empty array.
 */
#include "ObsSceneCollection.h"

#include <stdexcept>

namespace OBS {

void SceneCollection::setCoordinateMode(SceneCoordinateMode mode)
{
    // Checked before the assignment, so a rejected call leaves the old mode in place.
    if (mode == SceneCoordinateMode::Invalid)
        throw std::invalid_argument("Invalid coordinate mode provided");
    mode_ = mode;
}

Canvas::~Canvas()
{
    if (canvas_)
        vn::obs::canvasRemoveAndRelease(canvas_);
}

obs_data_t* Canvas::Save() const
{
    if (!canvas_)
        return nullptr;
    return vn::obs::canvasSave(canvas_);
}

std::unique_ptr<Canvas> Canvas::Load(obs_data_t* item)
{
    obs_data_t* info = obs_data_get_obj(item, "info");
    if (!info)
        return nullptr;
    vn::obs::Canvas29* canvas = vn::obs::canvasLoad(info);
    obs_data_release(info);
    if (!canvas)
        return nullptr;
    return std::make_unique<Canvas>(canvas);
}

std::vector<Canvas> Canvas::LoadCanvases(obs_data_array_t* canvases)
{
    std::vector<Canvas> out;
    const size_t count = obs_data_array_count(canvases);
    for (size_t i = 0; i < count; ++i) {
        obs_data_t* item = obs_data_array_item(canvases, i);
        // The move empties the loaded object, so its destructor at the end of this step does not
        // release the canvas now held by the vector.
        if (auto canvas = Load(item))
            out.push_back(std::move(*canvas));
        obs_data_release(item);
    }
    return out;
}

obs_data_array_t* Canvas::SaveCanvases(const std::vector<Canvas>& canvases)
{
    obs_data_array_t* array = obs_data_array_create();
    for (const Canvas& canvas : canvases) {
        obs_data_t* settings = canvas.Save();
        // A canvas without settings is left out, so the array may be shorter than the vector.
        if (!settings)
            continue;
        obs_data_t* item = obs_data_create();
        obs_data_set_obj(item, "info", settings);
        obs_data_array_push_back(array, item);
        // The array and the item hold references of their own; these two releases give up the ones
        // created here.
        obs_data_release(item);
        obs_data_release(settings);
    }
    return array;
}

}  // namespace OBS
