// The entry of the picture module (see picture_module.h).
#include "cli/render/picture_module.h"

#include <type_traits>

#include "platform/qt/png_render.h"

extern "C" __attribute__((visibility("default"))) void vornak_write_picture(
    int width, int height, const std::function<void(vornak::Canvas&)>& paint, const std::string& path,
    const char* format, std::string& error) {
  error = vornak::RenderPng(width, height, paint, path, format);
}

// The entry's type is the one the program calls through.
static_assert(std::is_same_v<decltype(&vornak_write_picture), vornak::cli::PictureEntry>);
