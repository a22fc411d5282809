/*
 * Writes the colour, its top byte cleared, into each pixel of the frame surface, row by row
 * through surface_row.
 */
#include "client/presentation/frame_fill.h"

#include "engine/platform/frame_buffer.h"

void fill_frame(uint32_t color)
{
    if (!frame_surface || !frame_surface->pixels)
        return;
    for (int y = 0; y < frame_surface->height; y++) {
        uint32_t* row = surface_row(*frame_surface, y);
        for (int x = 0; x < frame_surface->width; x++)
            row[x] = color & 0xFFFFFF;
    }
}
