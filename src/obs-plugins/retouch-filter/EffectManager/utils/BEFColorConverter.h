// Shader programs converting a texture between RGBA and the other pixel layouts.
#pragma once

#include <map>
#include <string>

namespace BEF {

// The values match pixel_format_type in EffectHandleInterface.h, so a format number means the same
// in both; change the two together.
enum bef_color_type {
    BEF_COLOR_RGBA = 1,
    BEF_COLOR_RGB = 2,
    BEF_COLOR_BGRA = 3,
    BEF_COLOR_BGR = 4,
    BEF_COLOR_YUY2 = 5,
    BEF_COLOR_I420 = 6
};

constexpr int VIDEO_RANGE = 0;  // full-range bounds
constexpr int COLOR_SPACE = 2;  // BT.601

extern const float YUV_RGBA_PARTIAL_MIN[4];
extern const float YUV_RGBA_PARTIAL_MAX[4];
extern const float YUV_RGBA_FULL_MIN[4];
extern const float YUV_RGBA_FULL_MAX[4];
extern const float YUV_RGBA_MAT709[16];
extern const float YUV_RGBA_MAT601[16];
extern const float YUV_RGBA_IDENTITY[16];
extern const float RGBA_YUV_MAT709[16];
extern const float RGBA_YUV_MAT601[16];
extern const float VertexArray[12];
extern const float UVArray[8];

// The names stay 0 until init makes the objects. width and height hold the image size of the
// latest convert, which is how addExtraUniform learns it.
struct BEFGLRecord {
    unsigned int internalFormat = 0;
    unsigned int format = 0;
    int width = 0;
    int height = 0;
    unsigned int framebuffer = 0;
    unsigned int program = 0;
};

class BEFColorConverter {
public:
    // Only RgbaToI420 changes what convert does, by enlarging the viewport. The red-blue swapping
    // classes keep Plain.
    enum Kind {
        Plain = 0,
        Yuy2ToRgba = 2,
        I420ToRgba = 3,
        RgbaToI420 = 4
    };

    BEFColorConverter();
    virtual ~BEFColorConverter();
    // A copy would hold the same GL names, and releasing one object would delete the program of
    // the other.
    BEFColorConverter(const BEFColorConverter&) = delete;
    BEFColorConverter& operator=(const BEFColorConverter&) = delete;

    virtual int convert(unsigned int source, unsigned int destination, int width, int height);
    virtual std::string getVertexShader();
    virtual std::string getFragmentShader();
    virtual int addExtraUniform();

    // 0 when the program linked, -1 otherwise.
    int init();
    void release();
    int kind() const { return kind_; }

    // Static, so textures can be made and filled without a converter; the GL context must still be
    // current.
    static unsigned int createTexture(int minFilter, int magFilter, int wrapS, int wrapT);
    static void updateTexture(unsigned int texture, const void* data, int width, int height, int layout);

protected:
    int param(const std::string& name) const;
    BEFGLRecord gl_;
    // Filled by the constructors and read through param when drawing.
    std::map<std::string, int> params_;
    int kind_ = Plain;
};

class BGRA_RGBAConverter : public BEFColorConverter {
public:
    std::string getFragmentShader() override;
};

class RGBA_BGRAConverter : public BEFColorConverter {
public:
    std::string getFragmentShader() override;
};

// Meant as a base: it keeps the plain fragment shader, which lacks the range and matrix uniforms,
// so on its own addExtraUniform fails and nothing is drawn.
class YUV_RGBAConverter : public BEFColorConverter {
public:
    YUV_RGBAConverter();
    int addExtraUniform() override;
};

class YUY2_RGBAConverter : public YUV_RGBAConverter {
public:
    YUY2_RGBAConverter() { kind_ = Yuy2ToRgba; }
    std::string getFragmentShader() override;
};

class I420_RGBAConverter : public YUV_RGBAConverter {
public:
    I420_RGBAConverter() { kind_ = I420ToRgba; }
    std::string getFragmentShader() override;
};

// Derives from the opposite direction to share the videoRange and colorSpace parameters, then
// loads its own matrix.
class RGBA_I420Converter : public YUV_RGBAConverter {
public:
    RGBA_I420Converter() { kind_ = RgbaToI420; }
    std::string getFragmentShader() override;
    int addExtraUniform() override;
};

class BEFColorConverterFactory {
public:
    // A new converter (owned by the caller), or null when the pair has none.
    static BEFColorConverter* create(int from, int to);
};

}  // namespace BEF
