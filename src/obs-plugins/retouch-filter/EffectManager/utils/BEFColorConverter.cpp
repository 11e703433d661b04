// Converts pixel layouts by drawing one full-size quad: convert attaches the destination texture
// to a framebuffer and runs the program that init linked from the shader strings of the concrete
// class. The YUV classes differ from the base in their fragment shader and in addExtraUniform,
// which loads range bounds, matrix and output size just before the draw. A converter from the
// factory draws nothing until init has succeeded, and release must be called before it is deleted,
// since the destructor frees no GL objects. All GL work needs the context current.
#define GL_GLEXT_PROTOTYPES 1
#include "BEFColorConverter.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace BEF {

// Limited-range bounds in 8-bit terms: Y 16 to 235, U and V 16 to 240. The fourth entry is 1 in
// both bounds, so clamping keeps the constant 1 that the matrix offsets are multiplied by.
const float YUV_RGBA_PARTIAL_MIN[4] = {16.f / 255, 16.f / 255, 16.f / 255, 1};
const float YUV_RGBA_PARTIAL_MAX[4] = {235.f / 255, 240.f / 255, 240.f / 255, 1};
// Normalised texels already lie within 0 to 1, so these bounds leave them unchanged.
const float YUV_RGBA_FULL_MIN[4] = {0, 0, 0, 1};
const float YUV_RGBA_FULL_MAX[4] = {1, 1, 1, 1};
// Group i gives output channel i as the dot product with (Y, U, V, 1) or (R, G, B, 1).
const float YUV_RGBA_MAT709[16] = {1.164384f,  0,         1.792741f, -0.972945f, 1.164384f, -0.213249f,
                                   -0.532909f, 0.301483f, 1.164384f, 2.112402f,  0,         -1.133402f,
                                   0,          0,         0,         1};
// Check with Y = 235/255 and U = V = 128/255: red is 1.0731 + 0.8011 - 0.8742 = 1.0, which is
// white; Y = 16/255 gives 0.0731 + 0.8011 - 0.8742 = 0, black.
const float YUV_RGBA_MAT601[16] = {1.164384f,  0,         1.596027f, -0.874202f, 1.164384f, -0.391762f,
                                   -0.812968f, 0.531668f, 1.164384f, 2.017232f,  0,         -1.085631f,
                                   0,          0,         0,         1};
const float YUV_RGBA_IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// White (1, 1, 1) gives Y = 0.183 + 0.614 + 0.062 + 0.0625 = 0.9215, about 235/255, so the result
// is limited-range YUV; U and V stay near 0.5.
const float RGBA_YUV_MAT709[16] = {0.183f, 0.614f,  0.062f, 0.0625f, -0.101f, -0.339f, 0.439f, 0.5f,
                                   0.439f, -0.399f, -0.04f, 0.5f,    0,       0,       0,      1};
const float RGBA_YUV_MAT601[16] = {0.257f, 0.504f,  0.098f,  0.0625f, -0.148f, -0.291f, 0.439f, 0.5f,
                                   0.439f, -0.368f, -0.071f, 0.5f,    0,       0,       0,      1};
// Corner order for a triangle strip: bottom left, bottom right, top left, top right of clip space.
// UVArray must keep the same order.
const float VertexArray[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
const float UVArray[8] = {0, 0, 1, 0, 0, 1, 1, 1};

namespace {

// Shaders are written for the OpenGL 3.2 core context of BEFEffectGLContext.
const char* const kVersion = "#version 150\n";

const char* const kHeader = "uniform sampler2D u_inputTexture;\n"
                            "in vec2 v_uv;\n"
                            "out vec4 fragColor;\n";

const char* const kYuvHeader = "uniform vec4 u_rangeMin;\n"
                               "uniform vec4 u_rangeMax;\n"
                               "uniform mat4 u_yuvMat;\n"
                               "uniform vec2 u_outputSize;\n";

// Returns 0 when the stage does not compile, with the shader object already deleted, so the caller
// has nothing to clean up.
GLuint compileStage(GLenum type, const std::string& text)
{
    GLuint s = glCreateShader(type);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

BEFColorConverter::BEFColorConverter()
{
    gl_.internalFormat = GL_RGBA;
    gl_.format = GL_RGBA;
    params_["flipX"] = 0;
    params_["flipY"] = 0;
}

BEFColorConverter::~BEFColorConverter() = default;

// An absent name reads as 0 and is not inserted, unlike with operator[]; a caller cannot tell it
// from a stored 0.
int BEFColorConverter::param(const std::string& name) const
{
    auto it = params_.find(name);
    return it == params_.end() ? 0 : it->second;
}

// A flip negates the position and leaves the UV alone, which mirrors the image. An override has to
// keep these input and uniform names, because convert looks them up by name.
std::string BEFColorConverter::getVertexShader()
{
    return "in vec3 attPosition;\n"
           "in vec2 attUV;\n"
           "uniform float u_flipX;\n"
           "uniform float u_flipY;\n"
           "out vec2 v_uv;\n"
           "void main() {\n"
           "  gl_Position = vec4(attPosition.x * u_flipX, attPosition.y * u_flipY, attPosition.z, 1.0);\n"
           "  v_uv = attUV;\n"
           "}\n";
}

std::string BEFColorConverter::getFragmentShader()
{
    // texelFetch takes whole texel indices, so no filtering happens. v_uv sits at pixel centres:
    // with 4 output and 8 source columns, output pixel 1 has 0.375 * 8 = 3 and reads texel 3.
    return std::string(kHeader) +
           "void main() {\n"
           "  fragColor = texelFetch(u_inputTexture, ivec2(v_uv * vec2(textureSize(u_inputTexture, 0))), 0);\n"
           "}\n";
}

// Hook called by convert with the program in use; any result but 0 makes convert skip the draw.
int BEFColorConverter::addExtraUniform()
{
    return 0;
}

// Kept out of the constructor because the shader getters are virtual: during base construction the
// base versions would run. Call release before a second init, since the framebuffer is reused but
// gl_.program is overwritten.
int BEFColorConverter::init()
{
    if (!gl_.framebuffer)
        glGenFramebuffers(1, &gl_.framebuffer);
    GLuint vs = compileStage(GL_VERTEX_SHADER, kVersion + getVertexShader());
    GLuint fs = vs ? compileStage(GL_FRAGMENT_SHADER, kVersion + getFragmentShader()) : 0;
    int result = -1;
    if (vs && fs) {
        GLuint prog = glCreateProgram();
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        // Takes effect only at link time, so it has to come before glLinkProgram.
        glBindFragDataLocation(prog, 0, "fragColor");
        glLinkProgram(prog);
        GLint ok = GL_FALSE;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (ok == GL_TRUE) {
            gl_.program = prog;
            result = 0;
        } else {
            glDeleteProgram(prog);
        }
    }
    // The shaders can go whether or not the link succeeded: GL keeps an attached shader alive
    // until its program is deleted.
    if (vs)
        glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);
    return result;
}

void BEFColorConverter::release()
{
    if (gl_.program)
        glDeleteProgram(gl_.program);
    if (gl_.framebuffer)
        glDeleteFramebuffers(1, &gl_.framebuffer);
    // Zeroed names make a second release harmless and let init build everything again.
    gl_.program = 0;
    gl_.framebuffer = 0;
}

// Makes the name and its sampling state only; the texture has no storage until updateTexture or
// another upload gives it some.
unsigned int BEFColorConverter::createTexture(int minFilter, int magFilter, int wrapS, int wrapT)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

// Picks a texture shape that holds the raw bytes of the layout; width and height are those of the
// image. No channel is reordered: BGR and BGRA bytes go up as RGB and RGBA, and the shader swaps
// them later. Null data allocates storage without defined contents.
void BEFColorConverter::updateTexture(unsigned int texture, const void* data, int width, int height, int layout)
{
    GLint internal = GL_RGBA8;
    GLenum format = GL_RGBA;
    int w = width, h = height;
    switch (layout) {
    case BEF_COLOR_RGB:
    case BEF_COLOR_BGR:
        internal = GL_RGB8;
        format = GL_RGB;
        break;
    // One RGBA texel holds the four bytes of two pixels, so 1920 pixels become 960 texels.
    case BEF_COLOR_YUY2: w = width / 2; break;
    case BEF_COLOR_I420:
        internal = GL_R8;
        format = GL_RED;
        // H rows of Y plus H / 2 rows' worth of chroma bytes: 1080 becomes 1620 rows.
        h = height * 3 / 2;
        break;
    default: break;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    // The source rows have no padding: 5 RGB pixels are 15 bytes, while the default alignment of 4
    // would step 16 and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, data);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Empties the error queue so that later glGetError checks do not see errors from here; a
    // failed upload is not reported to the caller.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Takes the image size, not the texture size, also for YUV layouts. Destination 0 draws to the
// default framebuffer. Source and destination must be different textures, since sampling the
// render target is undefined. The viewport, current program and texture binding stay changed on
// return; the framebuffer binding is put back.
int BEFColorConverter::convert(unsigned int source, unsigned int destination, int width, int height)
{
    if (width < 1 || height < 1)
        return -1;
    gl_.width = width;
    gl_.height = height;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (destination) {
        glBindFramebuffer(GL_FRAMEBUFFER, gl_.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, destination, 0);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    const GLuint prog = gl_.program;
    const GLint pos = prog ? glGetAttribLocation(prog, "attPosition") : -1;
    const GLint uv = prog ? glGetAttribLocation(prog, "attUV") : -1;
    const GLint tex = prog ? glGetUniformLocation(prog, "u_inputTexture") : -1;
    const GLint flipX = prog ? glGetUniformLocation(prog, "u_flipX") : -1;
    const GLint flipY = prog ? glGetUniformLocation(prog, "u_flipY") : -1;
    // GL gives -1 for an input or uniform that the linked program does not use, so a shader
    // override must really use all five or nothing is drawn.
    if (pos >= 0 && uv >= 0 && tex >= 0 && flipX >= 0 && flipY >= 0) {
        glUseProgram(prog);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source);
        glUniform1i(tex, 0);
        glUniform1f(flipX, param("flipX") ? -1.f : 1.f);
        glUniform1f(flipY, param("flipY") ? -1.f : 1.f);
        // A core profile context needs a bound vertex array object before attribute pointers can
        // be set.
        GLuint vao = 0, buffers[2] = {0, 0};
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof VertexArray, VertexArray, GL_STATIC_DRAW);
        glVertexAttribPointer(static_cast<GLuint>(pos), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(static_cast<GLuint>(pos));
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, sizeof UVArray, UVArray, GL_STATIC_DRAW);
        glVertexAttribPointer(static_cast<GLuint>(uv), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(static_cast<GLuint>(uv));
        // Has to follow glUseProgram, because glUniform calls write to the program in use.
        if (addExtraUniform() == 0) {
            // The I420 target stacks chroma below luma and is half as high again: height 720 draws
            // 1080 rows.
            glViewport(0, 0, width, kind_ == RgbaToI420 ? height + height / 2 : height);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glDisableVertexAttribArray(static_cast<GLuint>(pos));
        glDisableVertexAttribArray(static_cast<GLuint>(uv));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(2, buffers);
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao);
        // Clears the errors of the draw, so after this branch the value returned comes from
        // restoring the framebuffer.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return static_cast<int>(glGetError());
}

std::string BGRA_RGBAConverter::getFragmentShader()
{
    // Also serves BGR sources: a texture without alpha fetches alpha as 1, so the swizzle yields
    // opaque RGBA.
    return std::string(kHeader) +
           "void main() {\n"
           "  fragColor = texelFetch(u_inputTexture, ivec2(v_uv * vec2(textureSize(u_inputTexture, 0))), 0).bgra;\n"
           "}\n";
}

std::string RGBA_BGRAConverter::getFragmentShader()
{
    // Swapping red and blue is its own inverse, so the same text serves both directions. The
    // temporary makes no GL call, as its constructor only fills fields.
    return BGRA_RGBAConverter().getFragmentShader();
}

YUV_RGBAConverter::YUV_RGBAConverter()
{
    params_["videoRange"] = VIDEO_RANGE;
    params_["colorSpace"] = COLOR_SPACE;
}

int YUV_RGBAConverter::addExtraUniform()
{
    const GLuint prog = gl_.program;
    glUseProgram(prog);
    const GLint rangeMin = glGetUniformLocation(prog, "u_rangeMin");
    const GLint rangeMax = glGetUniformLocation(prog, "u_rangeMax");
    const GLint mat = glGetUniformLocation(prog, "u_yuvMat");
    const GLint size = glGetUniformLocation(prog, "u_outputSize");
    // All four must be active in the linked program; a fragment shader that leaves one unused ends
    // here with -1 and convert does not draw.
    if (rangeMin < 0 || rangeMax < 0 || mat < 0 || size < 0)
        return -1;
    const bool limited = param("videoRange") == 1;
    glUniform4fv(rangeMin, 1, limited ? YUV_RGBA_PARTIAL_MIN : YUV_RGBA_FULL_MIN);
    glUniform4fv(rangeMax, 1, limited ? YUV_RGBA_PARTIAL_MAX : YUV_RGBA_FULL_MAX);
    const int cs = param("colorSpace");
    // Without transposing, each group of four floats becomes a matrix column. The shaders multiply
    // vector * matrix, so output channel i is the dot product with group i. A colorSpace other
    // than 1 or 2 passes YUV through unchanged.
    glUniformMatrix4fv(mat, 1, GL_FALSE, cs == 1 ? YUV_RGBA_MAT709 : cs == 2 ? YUV_RGBA_MAT601 : YUV_RGBA_IDENTITY);
    glUniform2f(size, static_cast<float>(gl_.width), static_cast<float>(gl_.height));
    return 0;
}

// The texel of each pixel pair holds (Y0, U, Y1, V).
std::string YUY2_RGBAConverter::getFragmentShader()
{
    // Example: output pixel x = 5 reads texel 2 and, being odd, takes Y1 from blue; pixel 4 takes
    // Y0 from red of the same texel, and both share its U and V.
    return std::string(kHeader) + kYuvHeader +
           "void main() {\n"
           "  ivec2 o = ivec2(v_uv * u_outputSize);\n"
           "  vec4 t = texelFetch(u_inputTexture, ivec2(o.x / 2, o.y), 0);\n"
           "  vec4 yuv = vec4((o.x & 1) == 0 ? t.r : t.b, t.g, t.a, 1.0);\n"
           "  fragColor = clamp(yuv, u_rangeMin, u_rangeMax) * u_yuvMat;\n"
           "}\n";
}

// Y fills the first H rows; each following row holds two chroma rows side by side, U then V.
std::string I420_RGBAConverter::getFragmentShader()
{
    // Example with W = H = 8, pixel (5, 6): chroma row 3 is the right half of texture row 8 + 1,
    // so U is at (2 + 4, 9) and V two rows lower at (6, 11). The arithmetic needs an even W and an
    // H divisible by 4, so that each chroma plane fills whole texture rows.
    return std::string(kHeader) + kYuvHeader +
           "void main() {\n"
           "  ivec2 o = ivec2(v_uv * u_outputSize);\n"
           "  int W = int(u_outputSize.x); int H = int(u_outputSize.y);\n"
           "  int cr = o.y / 2;\n"
           "  ivec2 u = ivec2(o.x / 2 + (cr & 1) * (W / 2), H + cr / 2);\n"
           "  ivec2 v = u + ivec2(0, H / 4);\n"
           "  vec4 yuv = vec4(texelFetch(u_inputTexture, o, 0).r, texelFetch(u_inputTexture, u, 0).r,\n"
           "                  texelFetch(u_inputTexture, v, 0).r, 1.0);\n"
           "  fragColor = clamp(yuv, u_rangeMin, u_rangeMax) * u_yuvMat;\n"
           "}\n";
}

// Drawn into a single-channel target of W x (H + H / 2); chroma is the mean of each 2 x 2 block.
std::string RGBA_I420Converter::getFragmentShader()
{
    // Inverse of the I420 lookup: with W = H = 8, target pixel (6, 9) has t = 1 and hf = 1, so it
    // averages the 2 x 2 block at (4, 6). px first blends the colour over white by its alpha: 0.2
    // at alpha 0.5 becomes 0.5 + 0.1 = 0.6.
    return std::string(kHeader) + kYuvHeader +
           "vec4 px(ivec2 p) {\n"
           "  vec4 c = texelFetch(u_inputTexture, p, 0);\n"
           "  return vec4(vec3(1.0 - c.a) + c.a * c.rgb, 1.0);\n"
           "}\n"
           "void main() {\n"
           "  int W = int(u_outputSize.x); int H = int(u_outputSize.y);\n"
           "  ivec2 o = ivec2(v_uv * vec2(u_outputSize.x, u_outputSize.y * 1.5));\n"
           "  if (o.y < H) { fragColor = vec4((px(o) * u_yuvMat).r, 0.0, 0.0, 1.0); return; }\n"
           "  int t = o.y - H; bool isV = t >= H / 4; if (isV) t -= H / 4;\n"
           "  int hf = o.x >= W / 2 ? 1 : 0;\n"
           "  ivec2 b = ivec2((o.x - hf * (W / 2)) * 2, (t * 2 + hf) * 2);\n"
           "  vec4 m = (px(b) + px(b + ivec2(1, 0)) + px(b + ivec2(0, 1)) + px(b + ivec2(1, 1))) * 0.25;\n"
           "  vec4 yuv = m * u_yuvMat;\n"
           "  fragColor = vec4(isV ? yuv.b : yuv.g, 0.0, 0.0, 1.0);\n"
           "}\n";
}

int RGBA_I420Converter::addExtraUniform()
{
    // The result is left unchecked: this shader does not use the range bounds, so their locations
    // can be -1 and the base then returns -1 before loading anything. Passing that on would
    // suppress the draw. The call still puts the program in use for the uniforms below.
    YUV_RGBAConverter::addExtraUniform();
    const GLuint prog = gl_.program;
    const GLint mat = glGetUniformLocation(prog, "u_yuvMat");
    const GLint size = glGetUniformLocation(prog, "u_outputSize");
    if (mat < 0 || size < 0)
        return -1;
    const int cs = param("colorSpace");
    // Replaces the YUV to RGB matrix that the base may have loaded with the one for the opposite
    // direction.
    glUniformMatrix4fv(mat, 1, GL_FALSE, cs == 1 ? RGBA_YUV_MAT709 : cs == 2 ? RGBA_YUV_MAT601 : YUV_RGBA_IDENTITY);
    glUniform2f(size, static_cast<float>(gl_.width), static_cast<float>(gl_.height));
    return 0;
}

// One side has to be RGBA, so BGRA to I420, for instance, gives null and takes two converters. The
// result still needs init before convert.
BEFColorConverter* BEFColorConverterFactory::create(int from, int to)
{
    if (to == BEF_COLOR_RGBA) {
        if (from == BEF_COLOR_BGRA || from == BEF_COLOR_BGR)
            return new BGRA_RGBAConverter;
        if (from == BEF_COLOR_YUY2)
            return new YUY2_RGBAConverter;
        if (from == BEF_COLOR_I420)
            return new I420_RGBAConverter;
        // Reached for RGB and RGBA sources, and for any unlisted source value: a plain copy.
        return new BEFColorConverter;
    }
    if (from != BEF_COLOR_RGBA)
        return nullptr;
    if (to == BEF_COLOR_BGRA || to == BEF_COLOR_BGR)
        return new RGBA_BGRAConverter;
    if (to == BEF_COLOR_I420)
        return new RGBA_I420Converter;
    return new BEFColorConverter;
}

}  // namespace BEF
