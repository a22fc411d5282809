/*
 * Reads a whole picture file into memory and decodes it into a newly allocated picture that the
 * caller then owns.
 */
#include "client/presentation/picture_loading.h"

#include <cstdlib>

#include "engine/render/png_decode.h"

void load_png_file(FILE* file, uint32_t** picture, int width, int height)
{
    // Without a file, *picture is not touched.
    if (!file)
        return;
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        length = ftell(file);
    if (length <= 0 || fseek(file, 0, SEEK_SET) != 0 || width <= 0 || height <= 0 ||
        width > PNG_SIZE_LIMIT || height > PNG_SIZE_LIMIT) {
        fclose(file);
        *picture = nullptr;
        return;
    }
    uint8_t* buffer = static_cast<uint8_t*>(malloc(size_t(length)));
    if (!buffer) {
        fclose(file);
        return;
    }
    size_t got = fread(buffer, 1, size_t(length), file);
    fclose(file);
    *picture = static_cast<uint32_t*>(malloc(size_t(width) * 4 * height));
    if (!*picture) {
        free(buffer);
        return;
    }
    // The decoder gets the number of bytes really read, not the file length. A negative result
    // drops the half-made picture.
    if (decode_png(buffer, got, *picture, width * 4, width, height) < 0) {
        free(*picture);
        *picture = nullptr;
    }
    free(buffer);
}
