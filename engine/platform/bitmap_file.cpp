/*
 * Turns BMP data into a malloc'd pixel array by way of SDL. A file is first read whole into memory
 * and then takes the same path as in-memory data: the header's stated size is checked, SDL decodes
 * the picture and converts it to 32-bit pixels, and the rows are copied out tightly packed. The
 * caller owns the result and releases it with free_bitmap.
 */
#include "engine/platform/bitmap_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/platform/platform_internal.h"

namespace {

uint32_t read_u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The decoder is given only files whose stated size is one the game can
// use, so a hostile header cannot make it allocate without bound.
bool header_is_acceptable(const uint8_t* data, size_t length)
{
    // 26 is the 14-byte file header plus the smallest info header, 12 bytes; the fields read below
    // end at byte 25 at the latest.
    if (length < 26 || data[0] != 'B' || data[1] != 'M')
        return false;
    uint32_t header_size = read_u32(data + 14);
    int64_t width, height;
    if (header_size == 12) {
        width = data[18] | data[19] << 8;
        height = data[20] | data[21] << 8;
    } else if (header_size >= 40 && length >= 30) {
        width = static_cast<int32_t>(read_u32(data + 18));
        height = static_cast<int32_t>(read_u32(data + 22));
    } else {
        return false;
    }
    // A negative height marks rows stored from the top down. The 64-bit type lets even the lowest
    // int32_t be negated.
    if (height < 0)
        height = -height;
    return width >= 1 && width <= BITMAP_SIZE_LIMIT && height >= 1 && height <= BITMAP_SIZE_LIMIT;
}

} // namespace

Bitmap* load_bitmap_memory(const void* data, size_t length)
{
    if (!data || !header_is_acceptable(static_cast<const uint8_t*>(data), length) || length > INT32_MAX)
        return nullptr;
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(length));
    if (!stream)
        return nullptr;
    // The 1 makes SDL close the stream, on failure too.
    SDL_Surface* loaded = SDL_LoadBMP_RW(stream, 1);
    if (!loaded)
        return nullptr;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    if (!rgb)
        return nullptr;
    Bitmap* bitmap = static_cast<Bitmap*>(malloc(sizeof(Bitmap)));
    uint32_t* pixels = static_cast<uint32_t*>(malloc(size_t(rgb->w) * rgb->h * 4));
    if (!bitmap || !pixels) {
        free(bitmap);
        free(pixels);
        SDL_FreeSurface(rgb);
        return nullptr;
    }
    SDL_LockSurface(rgb);
    for (int y = 0; y < rgb->h; ++y) {
        // Rows are stepped by pitch, which may be more than width * 4; the mask below clears the
        // unused top byte.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgb->pixels) + size_t(y) * rgb->pitch);
        for (int x = 0; x < rgb->w; ++x)
            pixels[size_t(y) * rgb->w + x] = row[x] & 0xFFFFFF;
    }
    SDL_UnlockSurface(rgb);
    *bitmap = {rgb->w, rgb->h, pixels};
    SDL_FreeSurface(rgb);
    return bitmap;
}

Bitmap* load_bitmap_file(const char* path)
{
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file)
        return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    // A bitmap within the size limit fits in 4 bytes a pixel plus headers.
    const size_t limit = size_t(BITMAP_SIZE_LIMIT) * BITMAP_SIZE_LIMIT * 4 + 65536;
    // The buffer grows at most one chunk past the limit before an oversized file is given up.
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= limit)
        bytes.insert(bytes.end(), chunk, chunk + got);
    fclose(file);
    if (bytes.size() > limit)
        return nullptr;
    return load_bitmap_memory(bytes.data(), bytes.size());
}

void free_bitmap(Bitmap* bitmap)
{
    if (!bitmap)
        return;
    free(bitmap->pixels);
    free(bitmap);
}
