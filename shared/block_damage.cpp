/*
 * Tracks damaged voxels in a ring of 32 entries and shows the damage by darkening their stored
 * colour. damage_block adds or renews an entry, and regenerate_block_damage has to be called
 * regularly, since expired damage fades only there. relight_row shares none of this state; it
 * works from the camera alone.
 */
#include "shared/block_damage.h"

#include "engine/map/camera.h"
#include "engine/map/map_query.h"
#include "shared/clock.h"
#include "shared/map_setup.h"

#include <cmath>

BlockDamageRing block_damage_ring;

// Takes a quarter off each colour byte and keeps the top byte: 200 becomes 150, and a second hit
// makes it 113.
static uint32_t darken(uint32_t color)
{
    uint32_t out = color & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t c = color >> shift & 0xFF;
        out |= (c - c / 4) << shift;
    }
    return out;
}

static BlockDamage& ring_entry(int32_t i)
{
    return block_damage_ring.entries[(block_damage_ring.head + i) % BLOCK_DAMAGE_SLOTS];
}

// Only the lower three bytes go back; the top byte keeps its present value, which may have changed
// since the hit.
static void restore_color(const BlockDamage& d)
{
    uint32_t now = 0;
    if (get_stored_color(d.x, d.y, d.z, &now))
        set_stored_color(d.x, d.y, d.z, (now & 0xFF000000u) | (d.saved_color & 0x00FFFFFFu));
}

// Removes entry i by moving the oldest entry into its slot.
static void remove_entry(int32_t i)
{
    BlockDamageRing& r = block_damage_ring;
    ring_entry(i) = ring_entry(0);
    r.head = (r.head + 1) % BLOCK_DAMAGE_SLOTS;
    r.count--;
}

static int find_entry(int32_t x, int32_t y, int32_t z)
{
    for (int32_t i = 0; i < block_damage_ring.count; i++) {
        const BlockDamage& d = ring_entry(i);
        if (d.x == x && d.y == y && d.z == z)
            return i;
    }
    return -1;
}

int damage_block(int32_t x, int32_t y, int32_t z)
{
    if (z >= 62)
        return 0;
    uint32_t color = 0;
    if (!get_voxel_color(x, y, z, &color))
        return 0;
    BlockDamageRing& r = block_damage_ring;
    double expiry = game_time + 10.0;
    int32_t found = find_entry(x, y, z);
    if (found >= 0) {
        BlockDamage& d = ring_entry(found);
        set_stored_color(x, y, z, darken(color));
        d.hits++;
        d.expiry = expiry;
        // Only the hit that reaches 3 reports 1. The entry stays in the ring, so a fourth hit on
        // it returns 0.
        return d.hits == 3 ? 1 : 0;
    }
    int32_t slot = (r.head + r.count) % BLOCK_DAMAGE_SLOTS;
    if (r.count < BLOCK_DAMAGE_SLOTS) {
        r.count++;
    } else {
        // In a full ring slot equals head, so the entry about to be overwritten gets its colour
        // back first.
        restore_color(r.entries[slot]);
        r.head = (r.head + 1) % BLOCK_DAMAGE_SLOTS;
    }
    r.entries[slot] = {x, y, z, color, 1, expiry};
    set_stored_color(x, y, z, darken(color));
    return 0;
}

void regenerate_block_damage()
{
    for (int32_t i = 0; i < block_damage_ring.count;) {
        BlockDamage& d = ring_entry(i);
        if (d.expiry < game_time) {
            restore_color(d);
            // The oldest entry moves into this slot: look at it again.
            remove_entry(i);
            continue;
        }
        i++;
    }
}

void forget_block_damage(int32_t x, int32_t y, int32_t z)
{
    int32_t found = find_entry(x, y, z);
    if (found >= 0)
        remove_entry(found);
}

void relight_row(int32_t a)
{
    // Half the row's width: 16 for a = 0, 10 for a = 12, and 0 for a = -16, which shades nothing.
    int32_t w = (int32_t)std::floor(std::sqrt((float)(256 - a * a)));
    float cx = camera_pos[0] + 16.0f * camera_forward[0];
    float cy = camera_pos[1] + 16.0f * camera_forward[1];
    // A camera far outside (or not a number) has no map near it to relight.
    if (!(std::fabs(cx) < 1e6f && std::fabs(cy) < 1e6f))
        return;
    int32_t y = (int32_t)(cy + (float)a) & 511;
    int32_t x_end = (int32_t)(cx + (float)w) & 511;
    int32_t x_start = (x_end - 2 * w) & 511;
    // Tests != because the row may wrap: x_end = 5 with w = 16 starts at 485.
    for (int32_t x = x_start; x != x_end; x = (x + 1) & 511)
        shade_column(x, y);
}
