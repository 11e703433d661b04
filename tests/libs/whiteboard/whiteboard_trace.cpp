// Writes every intermediate tensor of one pass on a fixture image for the NumPy reference:
// <dir>/index.txt lists "name kind width height channels scale file", one line per step.
#include "test_util.h"
#include "whiteboard_net.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Runs one forward pass on a fixture image with a trace object that saves each tensor it is
// handed. Every callback writes the raw values to a numbered .bin file and adds a line to
// index.txt that tells a reader its shape, scale and file name. main checks the image, creates the
// task whose head the pass needs, saves the input pixels beside the tensors and returns the
// outcome as exit code.
class Dump : public WhiteboardTrace {
public:
    // index_ opens a path built from dir_, so dir_ must stay declared before it: members are
    // initialised in declaration order.
    explicit Dump(std::string dir) : dir_(std::move(dir)), index_(dir_ + "/index.txt") {}
    void blob16(const char* name, const CDataBlob<short>& b) override
    {
        write(name, "i16", b.width, b.height, b.channels, b.scale.empty() ? 0.0f : b.scale[0], b, sizeof(short));
    }
    void blobf(const char* name, const CDataBlob<float>& b) override
    {
        // Float blobs have their first maxValue written in the scale column; 0 stands for an empty
        // list, as with the int16 blobs.
        write(name, "f32", b.width, b.height, b.channels, b.maxValue.empty() ? 0.0f : b.maxValue[0], b, sizeof(float));
    }
    void matrix(const char* name, const _CMatrixBase<float, 3>& m) override
    {
        const std::string file = std::to_string(n_++) + ".bin";
        std::ofstream(dir_ + "/" + file, std::ios::binary)
            .write(reinterpret_cast<const char*>(m.elements()),
                   static_cast<std::streamsize>(m.elem_count * sizeof(float)));
        index_ << name << " mat " << m.dims[2] << " " << m.dims[1] << " " << m.dims[0] << " 0 " << file << "\n";
    }

private:
    template <typename T>
    void write(const char* name, const char* kind, int w, int h, int c, float scale, const CDataBlob<T>& b, size_t es)
    {
        const std::string file = std::to_string(n_++) + ".bin";
        std::ofstream out(dir_ + "/" + file, std::ios::binary);
        // Writing pixel by pixel through pixel(x, y) keeps any gap between pixels out of the file,
        // so it holds exactly w * h * c * es bytes.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.write(reinterpret_cast<const char*>(b.pixel(x, y)), static_cast<std::streamsize>(c * es));
        char s[64];
        // Hexadecimal notation keeps the exact bits of the scale, where a short decimal could
        // round it.
        std::snprintf(s, sizeof s, "%a", static_cast<double>(scale));
        index_ << name << " " << kind << " " << w << " " << h << " " << c << " " << s << " " << file << "\n";
    }
    std::string dir_;
    std::ofstream index_;
    int n_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <fixture image> <output dir>\n", argv[0]);
        return 2;
    }
    const auto rgb = vn::test::loadRgb(argv[1]);
    // loadRgb returns an empty vector for an unreadable file, so this one check covers both a
    // missing image and a wrong size.
    if (rgb.size() != 512u * 288 * 3)
        return 1;
    whiteboard_detect_yolov8_model_init();
    whiteboard_kpts_detect_task_s* task = nullptr;
    if (whiteboard_detect_yolov8_task_create(&task, 512, 288) != 0)
        return 1;
    std::ofstream(std::string(argv[2]) + "/image.rgb", std::ios::binary)
        .write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    whiteboard_kpts_detect_result_s r{};
    bool ok;
    {
        // The scope ends the dump before the task is torn down, which closes and flushes
        // index.txt.
        Dump d(argv[2]);
        ok = whiteboard::forward(rgb.data(), task->head, &r, 512, 288, 512 * 3, &d);
    }
    std::printf("count %d\n", r.count);
    whiteboard_detect_yolov8_task_snap_exit(task);
    whiteboard_detect_yolov8_task_destory(&task);
    return ok ? 0 : 1;
}
