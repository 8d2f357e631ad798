// PNG encoding through libpng, into memory, then to the file in one write.
#include "frontend/sdl/png_writer.hpp"

#include <png.h>

#include <csetjmp>
#include <string_view>

#include "engine/file_write.hpp"
#include "engine/text_limit.hpp"

namespace crowdhop::sdl {
namespace {

// Encodes pixel rows as a PNG in memory, then writes the result to a file. writePng calls
// encodePng, which checks the arguments, allocates the table of row pointers and hands both
// buffers to encodeInto. There libpng passes its compressed chunks to appendBytes, which finds the
// output vector through the io pointer. encodePng reports failure as an empty vector, dropping
// partial output, and writePng turns that into an error message.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// appendBytes already stores everything in memory. A function is still passed, because libpng
// would replace a null one with its own flush for stdio files.
void noFlush(png_structp) {}

// Fills `out`; false when libpng gives up. Kept apart from any object with a destructor, since
// libpng reports errors by longjmp.
bool encodeInto(std::vector<std::uint8_t>& out, const std::uint8_t* pixels, int width, int height,
                int channels, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // An error in a libpng call below jumps back to this point with a nonzero value, and both
  // structs are freed here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendBytes, noFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Rows are tightly packed: 100 pixels of 3 channels give a stride of 300, so row 2 starts at
  // byte 600.
  const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
  for (int y = 0; y < height; ++y)
    rows[y] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * stride);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, int width, int height,
                                    int channels) {
  std::vector<std::uint8_t> out;
  if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return out;
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  if (!encodeInto(out, pixels, width, height, channels, rows.data())) out.clear();
  return out;
}

bool writePng(const std::string& path, const std::uint8_t* pixels, int width, int height,
              int channels, std::string& error) {
  const std::vector<std::uint8_t> png = encodePng(pixels, width, height, channels);
  if (png.empty()) {
    error = "cannot encode a " + std::to_string(width) + "x" + std::to_string(height) + " PNG";
    return false;
  }
  std::string why;
  if (!engine::writeWholeFile(
          path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), why)) {
    error = "cannot write " + engine::pathForMessage(path) + ": " + why;
    return false;
  }
  return true;
}

}  // namespace crowdhop::sdl
