/*
 * Poses a player as a set of voxel sprites and draws them. draw_player_model looks up the models,
 * derives positions from the eye and axes from the view vectors, then swings legs and arms, fits
 * the tool to the arms and draws the parts. The pose is written into the player's own sprites, and
 * colour passes through the global sprite_tint. The menu figure takes the same path with a
 * temporary player.
 */
#include "client/presentation/player_models.h"

#include <cmath>

#include "client/game/game_modes.h"
#include "client/game/voxel_models.h"
#include "client/presentation/ground_light.h"
#include "engine/render/draw_sprite.h"
#include "engine/render/render_target.h"
#include "engine/render/rotate_axes.h"
#include "shared/clock.h"
#include "shared/geometry.h"
#include "shared/player.h"

namespace {

constexpr float PART_SCALE = 0.1f;
constexpr float TOOL_SCALE = 0.65f; // of the arms' axes


void copy3(float out[3], const float in[3])
{
    set_vector(out, in[0], in[1], in[2]);
}

Kv6Model* find_model(int32_t id)
{
    // An id outside the table gives null instead of reading past it.
    return id >= 0 && id < MODEL_COUNT ? model_table[id] : nullptr;
}

// The horizontal view direction, made from the strafe vector (the
// horizontal right). A zero strafe x counts as positive and a zero forward
// y as not negative, so a player turned exactly along +x or -x (as spawned)
// still faces where he looks.
void get_horizontal_forward(const Player& p, float hf[2])
{
    // Two directions are perpendicular to the strafe vector; the signs pick the one whose y agrees
    // with the view. With strafe (-1, 0) and forward y = 1 the signs differ, which gives (0, 1).
    // Using strafe keeps the full length when the view is steep and the horizontal part of forward
    // shrinks.
    bool signs_differ = (p.strafe[0] >= 0.0f) != (p.forward[1] > 0.0f);
    if (signs_differ) {
        hf[0] = p.strafe[1];
        hf[1] = -p.strafe[0];
    } else {
        hf[0] = -p.strafe[1];
        hf[1] = p.strafe[0];
    }
}

// The head's axes: x from the strafe vector kept level, y and z follow
// the view.
void set_view_axes(Sprite* s, const Player& p)
{
    set_vector(s->axis_x, -PART_SCALE * p.strafe[0], -PART_SCALE * p.strafe[1], 0.0f);
    set_vector(s->axis_y, PART_SCALE * p.forward[0], PART_SCALE * p.forward[1], PART_SCALE * p.forward[2]);
    set_vector(s->axis_z, PART_SCALE * p.height[0], PART_SCALE * p.height[1], PART_SCALE * p.height[2]);
}

// Torso and legs stay upright, turned along the horizontal view.
void set_upright_axes(Sprite* s, const Player& p, const float hf[2])
{
    set_vector(s->axis_x, -PART_SCALE * p.strafe[0], -PART_SCALE * p.strafe[1], 0.0f);
    set_vector(s->axis_y, PART_SCALE * hf[0], PART_SCALE * hf[1], 0.0f);
    set_vector(s->axis_z, 0.0f, 0.0f, PART_SCALE);
}

int carries_enemy_intel(const Player& p)
{
    if (match_state.mode != MODE_CTF)
        return 0;
    // Objects 0 and 1 are the teams' intels, so team 0 looks at object 1 and any other team at
    // object 0. The count is checked before the object is read.
    const int intel = p.team == TEAM_0 ? 1 : 0;
    return intel < match_state.mode_object_count && mode_objects[intel].owner == p.id;
}

// The arms' turn from the tool's timers while a use is running.
void swing_arms(Player* p)
{
    const bool by_tool_timer = (p->tool == TOOL_SPADE && p->digging) || p->tool == TOOL_GRENADE;
    // d is minus the seconds left on the chosen timer, so it is negative during a use and rises to
    // 0.
    const double d = game_time - (by_tool_timer ? p->tool_timer : p->next_use_time);
    if (!(d < 0.0))
        return;
    float t;
    // Each tool turns d into an angle. A spade not digging with 0.2 s left gives -0.8; a digging
    // one goes from 0 at 1 s left to -1 at the end. A weapon with 0.5 s left gives 0.25 and
    // settles to 0, and a grenade rises from 0 at 3 s left to 1.5.
    switch (p->tool) {
    case TOOL_SPADE:
        t = p->digging ? (float)(-d - 1.0) : (float)(4.0 * d);
        break;
    case TOOL_BLOCK:
        t = (float)d;
        break;
    case TOOL_WEAPON:
        t = (float)(-0.5 * d);
        break;
    case TOOL_GRENADE:
        t = (float)((d + 3.0) * 0.5);
        break;
    default:
        return;
    }
    Sprite& arms = p->sprites[PLAYER_SPRITE_ARMS];
    rotate_axes(arms.axis_x, arms.axis_y, arms.axis_z, 0.0f, t, 0.0f);
}

// The legs swing against each other in a triangle wave of 1.024 s, wider
// the faster he moves.
void swing_legs(Player* p, int64_t ms)
{
    // Nearly standing still leaves the legs straight, as their axes were just set upright.
    if (!(std::fabs(p->velocity[0]) > 0.01f || std::fabs(p->velocity[1]) > 0.01f))
        return;
    // Runs from -255.5 to 255.5 in 512 ms. The sign below flips for the next 512 ms, so the wave
    // runs back from 255.5 to -255.5 without a jump.
    const float phase = (float)(ms & 511) - 255.5f;
    const float k = p->key_crouch ? 0.028f : 0.016f;
    // The swing along the view: at a speed of 0.25 straight ahead and standing, it peaks at 255.5
    // x 0.25 x 0.016, about 1.02. The next line does the same for sideways movement.
    const float a = phase * (p->velocity[0] * p->forward[0] + p->velocity[1] * p->forward[1]) * k;
    const float s = (p->velocity[0] * p->strafe[0] + p->velocity[1] * p->strafe[1]) * k * phase;
    const float sign = (ms & 1023) < 512 ? 1.0f : -1.0f;
    Sprite& left = p->sprites[PLAYER_SPRITE_LEG_LEFT];
    Sprite& right = p->sprites[PLAYER_SPRITE_LEG_RIGHT];
    rotate_axes(left.axis_x, left.axis_y, left.axis_z, 0.0f, -a * sign, s * sign);
    rotate_axes(right.axis_x, right.axis_y, right.axis_z, 0.0f, a * sign, -s * sign);
}

void draw_dead_body(Player* p, const float hf[2], int32_t fog)
{
    Sprite& body = p->sprites[PLAYER_SPRITE_DEAD];
    copy3(body.position, p->eye);
    // Just the horizontal components are written; the rest of the axes keep what the sprite
    // already holds.
    body.axis_x[0] = -PART_SCALE * p->strafe[0];
    body.axis_x[1] = -PART_SCALE * p->strafe[1];
    body.axis_y[0] = PART_SCALE * hf[0];
    body.axis_y[1] = PART_SCALE * hf[1];
    draw_sprite(&body, fog, nullptr);
}

} // namespace

void draw_player_model(Player* p, int32_t fog)
{
    if (!p)
        return;
    const int64_t ms = (int64_t)(game_time * 1000.0);
    const uint32_t ground = get_ground_tint(p->eye[0], p->eye[1], p->eye[2]);
    // The tint is global and applies to the sprites drawn after it, so it has to be set before the
    // first part.
    sprite_tint = ground;
    // Looked up on each draw, so a changed model id shows the next time the player is drawn.
    for (int i = 0; i < PLAYER_SPRITES; i++)
        p->sprites[i].model = find_model(p->sprite_models[i]);
    float hf[2];
    get_horizontal_forward(*p, hf);
    if (!p->alive) {
        draw_dead_body(p, hf, fog);
        return;
    }

    const float* e = p->eye;
    const bool crouched = p->key_crouch != 0;
    Sprite* s = p->sprites;
    // z grows downwards, so adding to the eye's z places a part below the eye.
    set_vector(s[PLAYER_SPRITE_HEAD].position, e[0], e[1], e[2] + 0.3f);
    set_vector(s[PLAYER_SPRITE_TORSO].position, e[0], e[1], e[2] + 0.3f);
    const float arms_z = e[2] + (crouched ? 0.4f : 0.5f);
    set_vector(s[PLAYER_SPRITE_ARMS].position, e[0], e[1], arms_z);
    set_vector(s[PLAYER_SPRITE_TOOL].position, e[0], e[1], arms_z);
    // Crouching raises the legs from 1.1 to 0.7 below the eye and moves them 0.3 back.
    const float back = crouched ? 0.3f : 0.0f;
    const float legs_z = e[2] + (crouched ? 0.7f : 1.1f);
    for (int side = 0; side < 2; side++) {
        const float k = side == 0 ? -0.25f : 0.25f;
        // Adding side to the left leg's index relies on the right leg's index following it
        // directly. The legs stand 0.25 to either side along the strafe vector.
        set_vector(s[PLAYER_SPRITE_LEG_LEFT + side].position, e[0] + k * p->strafe[0] - back * hf[0],
             e[1] + k * p->strafe[1] - back * hf[1], legs_z);
    }

    // The axes are set anew before the swings, which turn them in place; without this the turns
    // would pile up from frame to frame.
    set_view_axes(&s[PLAYER_SPRITE_HEAD], *p);
    set_view_axes(&s[PLAYER_SPRITE_ARMS], *p);
    set_upright_axes(&s[PLAYER_SPRITE_TORSO], *p, hf);
    set_upright_axes(&s[PLAYER_SPRITE_LEG_LEFT], *p, hf);
    set_upright_axes(&s[PLAYER_SPRITE_LEG_RIGHT], *p, hf);

    if (carries_enemy_intel(*p)) {
        Sprite& intel = s[PLAYER_SPRITE_INTEL];
        // Carried on the back, 0.3 behind the eye, and higher when crouched.
        set_vector(intel.position, e[0] - 0.3f * hf[0], e[1] - 0.3f * hf[1], e[2] + (crouched ? 0.5f : 1.0f));
        set_upright_axes(&intel, *p, hf);
        draw_sprite(&intel, fog, nullptr);
    }

    swing_legs(p, ms);
    swing_arms(p);
    // Copied after swing_arms so that the tool follows the arms' turn. Its axes end up 0.1 x 0.65
    // = 0.065 long for unit view vectors.
    Sprite& tool = s[PLAYER_SPRITE_TOOL];
    const Sprite& arms = s[PLAYER_SPRITE_ARMS];
    for (int k = 0; k < 3; k++) {
        tool.axis_x[k] = arms.axis_x[k] * TOOL_SCALE;
        tool.axis_y[k] = arms.axis_y[k] * TOOL_SCALE;
        tool.axis_z[k] = arms.axis_z[k] * TOOL_SCALE;
    }

    for (int part : {PLAYER_SPRITE_HEAD, PLAYER_SPRITE_TORSO, PLAYER_SPRITE_ARMS, PLAYER_SPRITE_LEG_LEFT,
                     PLAYER_SPRITE_LEG_RIGHT})
        draw_sprite(&s[part], fog, nullptr);
    if (p->tool == TOOL_BLOCK) {
        // A held block shows the player's block colour, shaded by the low byte of the ground tint.
        // The tint is put back to neutral afterwards so that later sprites do not take on the
        // block's colour.
        sprite_tint = scale_color_by_shade(p->block_color, ground & 255, 127.0f);
        draw_sprite(&tool, fog, nullptr);
        sprite_tint = NEUTRAL_TINT;
    } else {
        draw_sprite(&tool, fog, nullptr);
    }
}

void draw_menu_figure(int team, const float angles[3], const float position[3])
{
    // A record of its own: the menu figure never touches the players' slots.
    Player figure = {};
    // Fills the record before the eye and view vectors are set below, so that the values given by
    // the menu stand.
    init_player_slot(&figure, TOOL_SPADE, WEAPON_SEMI, -2, team, 0, DEFAULT_BLOCK_COLOR, "dummy");
    set_vector(figure.eye, position[0] - 0.15f, position[1], position[2]);
    // Turns the view vectors the slot was initialised with; the sprite axes are then derived from
    // them as for any player.
    rotate_axes(figure.strafe, figure.height, figure.forward, angles[0], angles[1], angles[2]);
    draw_player_model(&figure, 0);
}
