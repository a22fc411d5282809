// What the game modes show beside the world: their icons on the maps and
// the small first-person model of the mode.
#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "client/game/hud_images.h"
#include "client/game/model_table.h"
#include "client/game/world_objects.h"
#include "engine/render/draw_sprite.h"

#include <cmath>

namespace {

// The reach along x and along y separately, so the area is a square around the player.
constexpr float NEAR_TERRITORY = 16.0f;
constexpr uint32_t NEUTRAL_TINT = 0xFFFFFF;

// At the left edge of the view, at mid-height, small.
void place_hud_model(Sprite* sprite, int32_t model)
{
    *sprite = Sprite{};
    // The sprite was cleared above, so components not set here are zero. The short axis vectors,
    // 0.0005 long, shrink the model; its y axis runs along z and its z axis along y.
    sprite->position[0] = -0.02f;
    sprite->position[2] = 0.025f;
    sprite->axis_x[0] = -0.0005f;
    sprite->axis_y[2] = 0.0005f;
    sprite->axis_z[1] = 0.0005f;
    sprite->model = model_table[model];
}

const Player* get_local_player()
{
    int32_t p = client_state.local_player;
    return p >= 0 && p < MAX_PLAYERS ? &players[p] : nullptr;
}

// Only teams 0 and 1 have colours; any other owner shows neutral.
uint32_t get_owner_tint(int32_t team)
{
    return team == TEAM_0 || team == TEAM_1 ? teams[team].color : NEUTRAL_TINT;
}

} // namespace

// Gives the first match in list order, not the closest one, or -1 if there is none. Height plays
// no part.
int find_near_territory()
{
    const Player* local = get_local_player();
    if (!local)
        return -1;
    // The smaller count keeps the index inside both the mode's objects and the world objects in
    // use.
    int32_t n = match_state.mode_object_count < object_count ? match_state.mode_object_count : object_count;
    for (int32_t i = 0; i < n; i++) {
        const Sprite& t = world_objects[i];
        // The comparison is strict: with the eye at x 100, a territory at 115.5 is near and one at
        // 116 is not.
        if (fabsf(local->eye[0] - t.position[0]) < NEAR_TERRITORY &&
            fabsf(local->eye[1] - t.position[1]) < NEAR_TERRITORY)
            return i;
    }
    return -1;
}

// Leaves the sprite untouched when it returns 0, so the caller must not draw it then.
int place_near_territory(Sprite* sprite)
{
    int i = find_near_territory();
    if (i < 0)
        return 0;
    place_hud_model(sprite, get_territory_model(mode_objects[i].owner));
    return 1;
}

int place_carried_intel(Sprite* sprite)
{
    const Player* local = get_local_player();
    if (!local)
        return 0;
    // A player carries the other side's intel: team 0 looks at intel 1, any other team at intel 0.
    int intel = local->team == TEAM_0 ? 1 : 0;
    // For an intel the owner is the carrier's player slot, or -1 if nobody has it, whereas a
    // territory's owner is a team.
    if (mode_objects[intel].owner != client_state.local_player)
        return 0;
    place_hud_model(sprite, local->team == TEAM_0 ? MODEL_INTEL_G : MODEL_INTEL_B);
    return 1;
}

// Drawn in view space like the view model, without fog.
void draw_near_territory()
{
    Sprite sprite;
    if (place_near_territory(&sprite))
        draw_sprite(&sprite, 0, nullptr);
}

// The sprite starts uninitialized and is drawn only if place_carried_intel has filled it.
void draw_carried_intel()
{
    Sprite sprite;
    if (place_carried_intel(&sprite))
        draw_sprite(&sprite, 0, nullptr);
}

void ctf_map_icon(int object, Bitmap** bitmap, uint32_t* tint)
{
    *bitmap = nullptr;
    *tint = 0;
    // Objects 0 and 1 take the colour of the team with the same number, and 2 and 3 that of the
    // number less two, so object 3 shows team 1. Others get no bitmap.
    if (object == 0 || object == 1) {
        *bitmap = hud_images.intel_bitmap;
        *tint = teams[object].color;
    } else if (object == 2 || object == 3) {
        *bitmap = hud_images.medical_bitmap;
        *tint = teams[object - 2].color;
    }
}

void tc_map_icon(int object, Bitmap** bitmap, uint32_t* tint)
{
    *bitmap = nullptr;
    *tint = 0;
    // Keeps the index inside mode_objects; outside it the caller gets a null bitmap and tint 0.
    if (object < 0 || object >= MODE_OBJECT_SLOTS)
        return;
    *bitmap = hud_images.command_bitmap;
    *tint = get_owner_tint(mode_objects[object].owner);
}
