// Build step: checks the shipped weight table and turns it into the 81 static layer records
// (a source file) over one binary blob of 16-byte aligned weight and bias arrays.
// Any malformed table fails with a message and a non-zero exit, and so fails the build.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Shape {
    int kernel, stride, in, out;
};

// Layer shapes of the network, in table order.
std::vector<Shape> expected_shapes()
{
    std::vector<Shape> s;
    auto c = [&](int k, int st, int ci, int co) { s.push_back({k, st, ci, co}); };
    c(3, 2, 3, 16);
    c(3, 2, 16, 32);
    c(1, 1, 32, 16);
    c(1, 1, 32, 16);
    c(1, 1, 48, 32);
    c(3, 1, 16, 16);
    c(3, 1, 16, 16);
    c(3, 2, 32, 64);
    c(1, 1, 64, 32);
    c(1, 1, 64, 32);
    c(1, 1, 128, 64);
    for (int i = 0; i < 4; ++i) c(3, 1, 32, 32);
    c(3, 2, 64, 128);
    c(1, 1, 128, 64);
    c(1, 1, 128, 64);
    c(1, 1, 256, 128);
    for (int i = 0; i < 4; ++i) c(3, 1, 64, 64);
    c(3, 2, 128, 256);
    c(1, 1, 256, 128);
    c(1, 1, 256, 128);
    c(1, 1, 384, 256);
    c(3, 1, 128, 128);
    c(3, 1, 128, 128);
    c(1, 1, 256, 128);
    c(1, 1, 512, 256);
    c(1, 1, 384, 64);
    c(1, 1, 384, 64);
    c(1, 1, 192, 128);
    c(3, 1, 64, 64);
    c(3, 1, 64, 64);
    c(1, 1, 192, 32);
    c(1, 1, 192, 32);
    c(1, 1, 96, 64);
    c(3, 1, 32, 32);
    c(3, 1, 32, 32);
    c(3, 2, 64, 64);
    c(1, 1, 192, 64);
    c(1, 1, 192, 64);
    c(1, 1, 192, 128);
    c(3, 1, 64, 64);
    c(3, 1, 64, 64);
    c(3, 2, 128, 128);
    c(1, 1, 384, 128);
    c(1, 1, 384, 128);
    c(1, 1, 384, 256);
    c(3, 1, 128, 128);
    c(3, 1, 128, 128);
    c(1, 1, 16, 1);
    const int last[3] = {1, 64, 12}, mid[3] = {64, 64, 16}, ins[3] = {64, 128, 256};
    for (int b = 0; b < 3; ++b)
        for (int l = 0; l < 3; ++l) {
            c(3, 1, ins[l], mid[b]);
            c(3, 1, mid[b], mid[b]);
            c(1, 1, mid[b], last[b]);
        }
    return s;
}

class Reader {
public:
    explicit Reader(std::vector<unsigned char> d) : d_(std::move(d)) {}
    bool take(void* out, size_t n)
    {
        if (d_.size() - pos_ < n) return false;
        std::memcpy(out, d_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    size_t pos() const { return pos_; }
    size_t size() const { return d_.size(); }

private:
    std::vector<unsigned char> d_;
    size_t pos_ = 0;
};

int fail(const char* what, int layer)
{
    std::fprintf(stderr, "weight table: %s (layer %d)\n", what, layer);
    return 1;
}

void pad16(std::vector<unsigned char>& blob) { blob.resize((blob.size() + 15) / 16 * 16, 0); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s table.tbl out.cpp out.bin\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return fail("cannot open the table", -1);
    Reader r(std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    char magic[8];
    int32_t count = 0;
    if (!r.take(magic, 8) || std::memcmp(magic, "VNWBTAB1", 8) != 0) return fail("bad magic", -1);
    const std::vector<Shape> shapes = expected_shapes();
    if (!r.take(&count, 4) || count != static_cast<int32_t>(shapes.size())) return fail("bad layer count", -1);

    std::vector<unsigned char> blob;
    std::string records;
    uint64_t checksum = 1469598103934665603ull;
    for (int i = 0; i < count; ++i) {
        int32_t f[6];
        float scale = 0;
        unsigned char trans[4];
        if (!r.take(f, sizeof f) || !r.take(&scale, 4) || !r.take(trans, 4)) return fail("truncated record", i);
        const int pad = f[0], stride = f[1], kernel = f[2], cin = f[3], groups = f[4], cout = f[5];
        const Shape& e = shapes[i];
        if (kernel != e.kernel || stride != e.stride || cin != e.in || cout != e.out || groups != 1 ||
            pad != (kernel == 3 ? 1 : 0))
            return fail("shape differs from the network", i);
        if (!(scale > 0.0f) || scale != scale || trans[0] != 0) return fail("bad scale or transposed flag", i);
        const size_t nw = static_cast<size_t>(cout) * cin * kernel * kernel;
        std::vector<int16_t> w(nw);
        std::vector<int32_t> b(cout);
        if (!r.take(w.data(), nw * 2) || !r.take(b.data(), static_cast<size_t>(cout) * 4))
            return fail("truncated arrays", i);
        int largest = 0;
        for (int16_t v : w) largest = std::max(largest, v < 0 ? -static_cast<int>(v) : static_cast<int>(v));
        if (largest != 4096) return fail("largest weight magnitude is not 4096", i);
        if (i == 53) {
            for (int k = 0; k < 16; ++k)
                if (w[k] != static_cast<int16_t>((k * 4096 + 7) / 15) || b[0] != 0)
                    return fail("distribution layer must hold 0..15", i);
        }
        pad16(blob);
        const size_t woff = blob.size();
        blob.insert(blob.end(), reinterpret_cast<unsigned char*>(w.data()),
                    reinterpret_cast<unsigned char*>(w.data()) + nw * 2);
        pad16(blob);
        const size_t boff = blob.size();
        blob.insert(blob.end(), reinterpret_cast<unsigned char*>(b.data()),
                    reinterpret_cast<unsigned char*>(b.data()) + b.size() * 4);
        char line[256];
        // hexadecimal float keeps the scale exact
        std::snprintf(line, sizeof line, "    {%d, %d, %d, %d, %d, %d, %af, 0, W(%zu), B(%zu)},\n", pad, stride, kernel,
                      cin, groups, cout, static_cast<double>(scale), woff, boff);
        records += line;
    }
    if (r.pos() != r.size()) return fail("trailing bytes", -1);
    pad16(blob);
    for (unsigned char c : blob) checksum = (checksum ^ c) * 1099511628211ull;

    std::ofstream bin(argv[3], std::ios::binary);
    bin.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
    if (!bin) return fail("cannot write the blob", -1);
    std::ofstream src(argv[2]);
    src << "// Generated from the shipped weight table; blob checksum " << std::hex << checksum << std::dec << ", "
        << blob.size() << " bytes.\n"
        << "#include \"pictora_cnn/convolution.h\"\n\n"
        << "asm(\".section .rodata\\n.balign 16\\n.global wb_table_blob\\nwb_table_blob:\\n.incbin \\\"" << argv[3]
        << "\\\"\\n.previous\\n\");\n"
        << "extern \"C\" const unsigned char wb_table_blob[];\n\n"
        << "#define W(off) reinterpret_cast<const short*>(wb_table_blob + (off))\n"
        << "#define B(off) reinterpret_cast<const int*>(wb_table_blob + (off))\n\n"
        << "ConvInfoStructPkl<short> whiteboard_kpts_detect_yolov8_pkl_int16_pConvInfo[81] = {\n"
        << records << "};\n";
    if (!src) return fail("cannot write the source", -1);
    return 0;
}
