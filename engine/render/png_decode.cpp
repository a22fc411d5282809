/*
 * Decodes through libpng's simplified interface in two steps: the header is read first, so size
 * limits are checked before pixel memory is needed. A file of exactly the requested size is
 * decoded straight into the caller's picture; one of another size goes through a temporary buffer,
 * from which the shared top-left part is copied without scaling.
 */
#include "engine/render/png_decode.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

int decode_png(const void* data, size_t length, uint32_t* picture, int pitch, int width, int height)
{
    if (!data || length == 0 || !picture || width <= 0 || height <= 0 || pitch < width * 4 ||
        pitch % 4 != 0)
        return -1;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length))
        return -1;
    if (image.width == 0 || image.height == 0 || image.width > PNG_SIZE_LIMIT ||
        image.height > PNG_SIZE_LIMIT) {
        // Only this early exit and a failed malloc free the image here; png_image_finish_read
        // releases it itself, whether it succeeds or fails.
        png_image_free(&image);
        return -1;
    }
    image.format = PNG_FORMAT_BGRA; // little-endian words 0xAARRGGBB

    if (image.width == static_cast<png_uint_32>(width) && image.height == static_cast<png_uint_32>(height))
        return png_image_finish_read(&image, nullptr, picture, pitch, nullptr) ? 0 : -1;

    const int source_width = static_cast<int>(image.width), source_height = static_cast<int>(image.height);
    uint32_t* decoded = static_cast<uint32_t*>(malloc(size_t(source_width) * source_height * 4));
    if (!decoded) {
        png_image_free(&image);
        return -1;
    }
    if (!png_image_finish_read(&image, nullptr, decoded, source_width * 4, nullptr)) {
        free(decoded);
        return -1;
    }
    const int shared_width = std::min(width, source_width), shared_height = std::min(height, source_height);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(picture) + size_t(y) * pitch);
        // Clears width pixels but not the padding up to pitch. A 2 x 2 file in a 4 x 4 picture
        // leaves columns and rows 2 and 3 at 0.
        memset(row, 0, size_t(width) * 4);
        if (y < shared_height)
            memcpy(row, decoded + size_t(y) * source_width, size_t(shared_width) * 4);
    }
    free(decoded);
    return 0;
}
