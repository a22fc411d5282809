/*
 * Turns the mode part of a StateData into the client's match state, object owners and object
 * places, and then gives those objects their models. is_mode_state_valid has to pass before a read
 * function runs, because the readers copy without checking carriers, owners or positions.
 * attach_mode_models comes last, as it works from the object count and owners that the readers
 * leave behind. It also needs match_state.mode, which the readers do not set, to match the state
 * that was read.
 */
#include "client/game/game_modes.h"

#include <cmath>

#include "client/game/model_table.h"
#include "client/game/world_objects.h"

MatchState match_state;
ModeObject mode_objects[MODE_OBJECT_SLOTS];
ModeHandlers mode_handlers;
char grid_label[3];

namespace {

constexpr float INTEL_SCALE = 0.2f;
constexpr float BASE_SCALE = 0.3f;
constexpr float GRID_SQUARE = 64.0f;
constexpr int GRID_SQUARES = 8;

// Intel bits of the flags byte: team 1's intel (object 1) and team 0's.
constexpr uint32_t CARRIED_INTEL_1 = 0x01;
constexpr uint32_t CARRIED_INTEL_0 = 0x02;

bool is_finite3(const float v[3])
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

void set_position(Sprite* sprite, const float position[3])
{
    for (int k = 0; k < 3; k++)
        sprite->position[k] = position[k];
}

void clear_capture_fields()
{
    for (ModeObject& o : mode_objects) {
        o.capture_rate = 0;
        o.capturing_team = TEAM_NEUTRAL;
        o.progress = 0.0f;
    }
}

// An intel on the ground at its place, or on its carrier's back (a carried
// intel keeps its last position).
void read_intel(int object, int carried, const IntelPlace& place)
{
    if (carried) {
        // In capture the flag, owner is the carrier's player slot, or -1 when nobody carries the
        // intel; in territory control the same field holds a team.
        mode_objects[object].owner = place.carrier;
        world_objects[object].kind = OBJECT_CARRIED;
    } else {
        mode_objects[object].owner = -1;
        world_objects[object].kind = OBJECT_PLACED;
        set_position(&world_objects[object], place.position);
    }
}

// Lines the sprite up with the world axes, each of length s, which drops any earlier rotation.
void scale_axes(Sprite* sprite, float s)
{
    for (int k = 0; k < 3; k++) {
        sprite->axis_x[k] = k == 0 ? s : 0.0f;
        sprite->axis_y[k] = k == 1 ? s : 0.0f;
        sprite->axis_z[k] = k == 2 ? s : 0.0f;
    }
}

int get_grid_square(float coordinate)
{
    float square = coordinate / GRID_SQUARE;
    // Written as a negated test so that a NaN also lands in square 0 instead of reaching the cast
    // to int. A coordinate of 130 gives 2.03 and so square 2; 512 gives 8 and is held at 7.
    if (!(square >= 0.0f))
        return 0;
    return square >= GRID_SQUARES ? GRID_SQUARES - 1 : (int)square;
}

} // namespace

void select_mode_handlers(int mode)
{
    if (mode == MODE_CTF)
        mode_handlers = {read_ctf_state, draw_carried_intel, ctf_map_icon};
    else
        mode_handlers = {read_tc_state, draw_near_territory, tc_map_icon};
}

int is_mode_state_valid(const StateData* state)
{
    if (state->mode == MODE_CTF) {
        const CtfStatePart& ctf = state->mode_part.ctf;
        // The bits run against the object numbers: with flags 0x01, intel 1 is carried and has its
        // carrier checked, while intel 0 is on the ground and has its position checked.
        const uint32_t bits[2] = {CARRIED_INTEL_0, CARRIED_INTEL_1};
        for (int i = 0; i < 2; i++) {
            bool carried = (ctf.carried_flags & bits[i]) != 0;
            // Only the field that read_intel will use is checked, the carrier or the position.
            if (carried ? ctf.intel[i].carrier >= MAX_PLAYERS : !is_finite3(ctf.intel[i].position))
                return 0;
            if (!is_finite3(ctf.base[i]))
                return 0;
        }
        return 1;
    }
    const TcStatePart& tc = state->mode_part.tc;
    // read_tc_state cuts the count in the same way, so the entries checked here are exactly the
    // ones applied there. The two limits must stay equal.
    uint32_t n = tc.territory_count < STATE_TERRITORY_SLOTS ? tc.territory_count : STATE_TERRITORY_SLOTS;
    for (uint32_t i = 0; i < n; i++) {
        const TerritoryState& t = tc.territories[i];
        const float position[3] = {t.x, t.y, t.z};
        if (t.owner < TEAM_0 || t.owner > TEAM_NEUTRAL || !is_finite3(position))
            return 0;
    }
    return 1;
}

void read_ctf_state(const StateData* state)
{
    const CtfStatePart& ctf = state->mode_part.ctf;
    clear_capture_fields();
    match_state.team_score[0] = (int32_t)ctf.team_score[0];
    match_state.team_score[1] = (int32_t)ctf.team_score[1];
    match_state.capture_limit = (int32_t)ctf.capture_limit;
    set_position(&world_objects[2], ctf.base[0]);
    set_position(&world_objects[3], ctf.base[1]);
    match_state.mode_object_count = CTF_OBJECT_COUNT;
    read_intel(1, (ctf.carried_flags & CARRIED_INTEL_1) != 0, ctf.intel[1]);
    read_intel(0, (ctf.carried_flags & CARRIED_INTEL_0) != 0, ctf.intel[0]);
}

void read_tc_state(const StateData* state)
{
    const TcStatePart& tc = state->mode_part.tc;
    clear_capture_fields();
    uint32_t n = tc.territory_count < STATE_TERRITORY_SLOTS ? tc.territory_count : STATE_TERRITORY_SLOTS;
    match_state.mode_object_count = (int32_t)n;
    for (uint32_t i = 0; i < n; i++) {
        const TerritoryState& t = tc.territories[i];
        mode_objects[i].owner = t.owner;
        world_objects[i].kind = OBJECT_PLACED;
        const float position[3] = {t.x, t.y, t.z};
        set_position(&world_objects[i], position);
    }
}

int32_t get_territory_model(int32_t owner)
{
    if (owner == TEAM_0)
        return MODEL_CP_B;
    return owner == TEAM_1 ? MODEL_CP_G : MODEL_CP_N;
}

void attach_mode_models()
{
    // The bases wear their teams' territory models.
    const int32_t ctf_models[CTF_OBJECT_COUNT] = {MODEL_INTEL_B, MODEL_INTEL_G, MODEL_CP_B, MODEL_CP_G};
    bool ctf = match_state.mode == MODE_CTF;
    int32_t n = match_state.mode_object_count;
    int32_t most = ctf ? CTF_OBJECT_COUNT : MODE_OBJECT_SLOTS;
    // The count is held to the table in use: ctf_models has only CTF_OBJECT_COUNT entries, and
    // mode_objects only MODE_OBJECT_SLOTS.
    n = n < 0 ? 0 : n > most ? most : n;
    for (int32_t i = 0; i < n; i++) {
        Sprite& s = world_objects[i];
        scale_axes(&s, ctf && i < 2 ? INTEL_SCALE : BASE_SCALE);
        s.model = model_table[ctf ? ctf_models[i] : get_territory_model(mode_objects[i].owner)];
    }
    // Objects added later, such as tracers, are appended from this index on, behind the mode
    // objects.
    object_count = n;
}

void format_grid_label(const Sprite* sprite)
{
    // A sprite at x 130, y 40 is in column 2 and row 0, which gives the label C1.
    grid_label[0] = (char)('A' + get_grid_square(sprite->position[0]));
    grid_label[1] = (char)('1' + get_grid_square(sprite->position[1]));
    grid_label[2] = 0;
}
