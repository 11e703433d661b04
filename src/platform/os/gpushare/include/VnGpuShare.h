#pragma once

// Shares a texture of one OpenGL context (libobs' graphics context) with another on the
// same EGL display (the Qt scene graph's): the exporting context turns its texture into
// an image and marks each write with a fence; the importing context binds the image to
// a texture of its own, waits on the fence before sampling and reads pixels back through
// a framebuffer. Every call works on the context current on the calling thread.

#include <cstdint>
#include <string>

namespace vn::gpushare {

using Display = void*;
using Image = void*;
using Fence = void*;

// The display of the context current on this thread, or null when none is current.
Display currentDisplay();
// Empty when the display offers what the export and the fences need; otherwise the
// name of the first missing extension.
std::string missingDisplayExtension(Display display);
// Empty when the current context can bind an image to a texture; otherwise the name of
// the missing extension.
std::string missingContextExtension();

// Exporting context: an image over its 2D texture (level 0), or null.
Image exportTexture(uint32_t glTexture);
void destroyImage(Display display, Image image);
// A fence after the commands issued so far, flushed so that it can signal; null when
// it could not be made.
Fence insertFence();
void destroyFence(Display display, Fence fence);

// Importing context: waits (on the GPU when the display can, else on the CPU, at most
// timeoutNs) until the commands before the fence are done. False on a failed wait.
bool waitFence(Display display, Fence fence, uint64_t timeoutNs);
// A new texture of the current context over the image, or 0.
uint32_t importImage(Image image);
void deleteTexture(uint32_t glTexture);
// Reads a w x h box at (x, y) of the texture as RGBA bytes (row 0 first, as the texture
// stores them). False when the texture cannot be attached to a framebuffer.
bool readPixels(uint32_t glTexture, int x, int y, int w, int h, uint8_t* rgba);
// Reads count single pixels at the (x, y) pairs of xy as RGBA bytes, through one
// framebuffer.
bool readPoints(uint32_t glTexture, const int* xy, int count, uint8_t* rgba);

// Copy path, for renderers that cannot share images safely.
// Whether OpenGL on the X display x11Display (an Xlib Display*) is a software renderer
// (llvmpipe, softpipe, swrast); renderer gets the GL_RENDERER text. Opens and closes a
// context of its own on that display; the calling thread's current context comes back.
// False when no context could be made.
bool softwareRenderer(void* x11Display, std::string& renderer);
// A new RGBA texture of width x height in the current context, or 0.
uint32_t createTexture(int width, int height);
// Replaces the whole texture with a BGRA picture whose rows are stride bytes apart.
bool uploadBgra(uint32_t glTexture, int width, int height, const uint8_t* bgra, int stride);

}  // namespace vn::gpushare
