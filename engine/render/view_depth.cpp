/*
 * Keeps one copy of the last depth buffer drawn, together with the camera, frame size and map
 * revision it belongs to. A call that matches them all copies the depths back; any other draws
 * through render_view and replaces the copy.
 */
#include "engine/render/view_depth.h"

#include "engine/map/voxel_storage.h"
#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "engine/render/view_state.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

struct KeptDepth {
    bool valid;
    RenderCamera camera;
    int32_t width, height;
    uint32_t revision;
    std::vector<float> depth;
};

KeptDepth kept;

// Compares exactly, without a tolerance: the slightest camera movement must cause a new drawing,
// or the depths would belong to another view.
bool is_same_camera(const RenderCamera& a, const RenderCamera& b)
{
    if (a.valid != b.valid || a.cx != b.cx || a.cy != b.cy || a.focal != b.focal)
        return false;
    for (int i = 0; i < 3; i++)
        if (a.pos[i] != b.pos[i] || a.right[i] != b.right[i] || a.down[i] != b.down[i] ||
            a.forward[i] != b.forward[i])
            return false;
    return true;
}

}  // namespace

void render_view_depth()
{
    const FrameTarget* f = get_frame_target();
    if (!f)
        return;
    const size_t cells = (size_t)f->width * (size_t)f->height;
    if (kept.valid && kept.width == f->width && kept.height == f->height && kept.revision == map_revision &&
        is_same_camera(kept.camera, view_camera)) {
        std::copy(kept.depth.begin(), kept.depth.end(), f->depth);
        return;
    }
    render_view();
    // Cleared before the copy, so that a failed allocation cannot leave old depths marked as
    // usable; valid returns only after the whole key is stored.
    kept.valid = false;
    try {
        kept.depth.assign(f->depth, f->depth + cells);
    } catch (const std::bad_alloc&) {
        return;  // drawn every time, as render_view
    }
    kept.camera = view_camera;
    kept.width = f->width;
    kept.height = f->height;
    kept.revision = map_revision;
    kept.valid = true;
}
