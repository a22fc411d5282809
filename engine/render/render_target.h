#pragma once
#include <cstdint>

// The frame the engine draws into: 32-bit pixels 0x00RRGGBB, pitch in bytes,
// and the engine's own depth buffer of width x height floats. A depth is the
// distance along the camera's forward axis; +infinity where nothing solid was
// drawn. Everything here belongs to the main thread.
struct FrameTarget {
    uint32_t* pixels;
    int32_t pitch;
    int32_t width, height;
    float* depth;
};

// Blue, green and red (0..255 each; the fourth word is unused): what the
// world fades into with distance, and what shows where nothing is hit.
extern uint16_t fog_color[4];

// Multiplies the colours of draw_sprite: 0x00RRGGBB, 0x7F7F7F leaves a
// model's colours unchanged, brighter channels brighten up to 255.
extern uint32_t sprite_tint;

// 1..24, how coarse the caller would accept the next frame; this renderer
// keeps every frame at full detail and only stores it.
extern int32_t render_step;

// Resets fog, tint, face shifts and the thread count. Returns 0 (no
// processor feature is required).
int32_t init_voxel_engine();

// Darkening of voxel faces by the side they face, in 1/256 steps (0 none,
// 256 black), in the face order of cast_ray: faces that rays moving +x, -x,
// +y, -y, +z (down: the tops) and -z (the undersides) enter. Applies to the
// world and to models alike. Values are clamped to 0..256.
void set_render_shifts(int32_t plus_x, int32_t minus_x, int32_t plus_y, int32_t minus_y, int32_t top,
                       int32_t bottom);

// Binds a frame for every drawing call that follows and sizes the depth
// buffer to it; the depth buffer keeps its contents while the size stays.
// Returns 0, or -1 for a null pointer, a size outside 1..8192, a pitch
// smaller than a row or a depth buffer that cannot be allocated: then no
// frame is bound and drawing does nothing.
int32_t voxsetframebuffer(uint32_t* pixels, int32_t pitch, int32_t width, int32_t height);

// The bound frame, or nullptr.
const FrameTarget* get_frame_target();

// Releases the depth buffer, unbinds the frame and ends the renderer's
// sleeping worker threads (the next render_view makes them again).
void free_zbuffer();

// Worker threads of render_view: 0 uses every core, otherwise at most
// count (capped at 64). The frame is the same for every count.
void set_render_threads(int32_t count);
int32_t get_render_threads();
