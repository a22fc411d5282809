// The server's messages about players: where they are, what they hold and
// press, their spawns, departures, damage and stock.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "client/game/client_state.h"
#include "client/game/game_messages.h"
#include "client/game/local_death.h"
#include "client/game/message_effects.h"
#include "client/game/teams.h"
#include "client/presentation/message_log.h"
#include "engine/platform/sound.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/player.h"
#include "shared/player_input.h"
#include "shared/player_movement.h"

namespace {

constexpr double FIRST_FOOTSTEP_DELAY = 0.256;
constexpr double DAMAGE_INDICATOR_SECONDS = 0.5;
// A forward this short has no direction to turn a body to.
constexpr float MIN_FORWARD_HORIZONTAL = 1e-6f;
// The default name of the local player, which takes his slot number.
constexpr const char NUMBERED_NAME[] = "Doriz";
constexpr uint8_t MOVE_KEYS = INPUT_FORWARD | INPUT_BACKWARD | INPUT_LEFT | INPUT_RIGHT;

// Null while local_player is not a valid slot, such as the -1 set before loading; callers test for
// it before they touch the player.
Player* get_local_player()
{
    int32_t p = client_state.local_player;
    return p >= 0 && p < MAX_PLAYERS ? &players[p] : nullptr;
}

bool is_local(int slot)
{
    return slot == client_state.local_player;
}

// Any team other than TEAM_0 gets the second set of models. Both legs share one model.
void set_crouch_models(Player& p, bool crouched)
{
    int32_t* m = p.sprite_models;
    if (p.team == TEAM_0) {
        m[PLAYER_SPRITE_TORSO] = crouched ? MODEL_PLAYERTORSOC_B : MODEL_PLAYERTORSO_B;
        m[PLAYER_SPRITE_LEG_LEFT] = crouched ? MODEL_PLAYERLEGC_B : MODEL_PLAYERLEG_B;
    } else {
        m[PLAYER_SPRITE_TORSO] = crouched ? MODEL_PLAYERTORSOC_G : MODEL_PLAYERTORSO_G;
        m[PLAYER_SPRITE_LEG_LEFT] = crouched ? MODEL_PLAYERLEGC_G : MODEL_PLAYERLEG_G;
    }
    m[PLAYER_SPRITE_LEG_RIGHT] = m[PLAYER_SPRITE_LEG_LEFT];
}

// All six values must be zero: a player looking along an axis at a real position still counts as
// an entry.
bool is_zero_entry(const WorldUpdateEntry& e)
{
    return e.x == 0.0f && e.y == 0.0f && e.z == 0.0f && e.forward_x == 0.0f && e.forward_y == 0.0f &&
           e.forward_z == 0.0f;
}

// The first spawn after joining: the local slot with the player's own name,
// the numbered default name taking his slot number.
void init_local_slot(const CreatePlayer& m)
{
    Player& p = players[m.player];
    // The name is built in its own buffer because p.name lies inside the slot that is about to be
    // initialised. In slot 7 the default name gets a 7 at its end.
    char name[PLAYER_NAME_SIZE];
    if (strcmp(p.name, NUMBERED_NAME) == 0)
        snprintf(name, sizeof name, "%s%d", NUMBERED_NAME, (int)m.player);
    else
        snprintf(name, sizeof name, "%s", p.name);
    init_player_slot(&p, TOOL_WEAPON, m.weapon, m.player, m.team, 0, DEFAULT_BLOCK_COLOR, name);
}

void push_joined_line(const Player& p)
{
    push_system_line(get_language_string(TEXT_PLAYER_JOINED, p.name, get_team_name(p.team)));
}

} // namespace

int apply_position_data(const MessageRecord& record)
{
    const PositionData& m = record.position_data;
    Player* local = get_local_player();
    const float position[3] = {m.x, m.y, m.z};
    if (!local || !is_player_position_valid(position))
        return GAME_MESSAGE_DROPPED;
    set_player_position(local, position);
    return GAME_MESSAGE_APPLIED;
}

// Moves the other living players. The local one is skipped here and takes server positions through
// apply_position_data instead.
int apply_world_update(const MessageRecord& record)
{
    const WorldUpdate& m = record.world_update;
    for (int i = 0; i < MAX_PLAYERS; i++) {
        Player& p = players[i];
        if (is_local(i) || !p.connected || p.team < 0 || !p.alive)
            continue;
        // An unsequenced update may overtake the Kill that made a slot empty.
        const WorldUpdateEntry& e = m.entries[i];
        if (is_zero_entry(e))
            continue;
        const float position[3] = {e.x, e.y, e.z};
        // Position and direction are judged separately, so an entry with an invalid position can
        // still turn the player.
        if (is_player_position_valid(position))
            set_player_position(&p, position);
        const float forward[3] = {e.forward_x, e.forward_y, e.forward_z};
        // Somebody looking straight up or down has a horizontal length near 0 and keeps his
        // previous orientation.
        if (std::hypot(forward[0], forward[1]) >= MIN_FORWARD_HORIZONTAL)
            set_player_orientation(&p, forward);
    }
    return GAME_MESSAGE_APPLIED;
}

int apply_input_data(const MessageRecord& record)
{
    const InputData& m = record.input_data;
    Player& p = players[m.player];
    uint8_t f = m.flags;
    // This has to be read before set_input_keys overwrites the old flags; afterwards a start could
    // not be told from walking on.
    bool standing_still = !p.key_forward && !p.key_backward && !p.key_left && !p.key_right;
    if (standing_still && (f & MOVE_KEYS))
        p.next_footstep_time = game_time + FIRST_FOOTSTEP_DELAY;
    set_input_keys(&p, f);
    // The result is 0 when the stance did not change, positive for a new crouch and negative for
    // standing up, so the models are switched only on a change.
    const int crouched = apply_crouch_flag(&p, (f & INPUT_CROUCH) != 0);
    if (crouched != 0)
        set_crouch_models(p, crouched > 0);
    return GAME_MESSAGE_APPLIED;
}

int apply_hit(const MessageRecord& record)
{
    const Hit& m = record.hit;
    Player* local = get_local_player();
    if (!local)
        return GAME_MESSAGE_DROPPED;
    local->health = m.health;
    // Health is taken from every hit, but the sound and the half-second indicator need a hit that
    // carries a source point.
    if (m.source_flag == 1) {
        client_state.damage_source[0] = m.source_x;
        client_state.damage_source[1] = m.source_y;
        play_sound("wav/hitplayer.wav", -500);
        client_state.damage_indicator_end = game_time + DAMAGE_INDICATOR_SECONDS;
    }
    return GAME_MESSAGE_APPLIED;
}

int apply_set_tool(const MessageRecord& record)
{
    const SetTool& m = record.set_tool;
    Player& p = players[m.player];
    p.tool = m.tool;
    if (m.tool == TOOL_SPADE)
        p.sprite_models[PLAYER_SPRITE_TOOL] = MODEL_SPADE_3;
    else if (m.tool == TOOL_BLOCK)
        p.sprite_models[PLAYER_SPRITE_TOOL] = MODEL_BLOCK_3;
    else
        set_held_tool_model(&p, m.tool);
    // Clearing both times keeps a delay or a started action of the old tool from carrying over to
    // the new one.
    p.next_use_time = 0.0;
    p.tool_timer = 0.0;
    return GAME_MESSAGE_APPLIED;
}

int apply_block_color(const MessageRecord& record)
{
    const ColorMessage& m = record.color;
    // Packed with red highest: 255, 128, 0 becomes 0xFF8000.
    players[m.player].block_color = (uint32_t)m.red << 16 | (uint32_t)m.green << 8 | m.blue;
    return GAME_MESSAGE_APPLIED;
}

// Handles first joins, team changes and plain respawns; all of them end in spawn_player. The range
// tests are negated so that a NaN coordinate is refused too, as it fails every comparison.
int apply_create_player(const MessageRecord& record)
{
    const CreatePlayer& m = record.create_player;
    // The spawn reads the map column under the point: one beside the map
    // names no column, so the whole message is refused.
    if (!(m.x >= 0.0f && m.x < 512.0f) || !(m.y >= 0.0f && m.y < 512.0f))
        return GAME_MESSAGE_DROPPED;
    Player& p = players[m.player];
    bool local = is_local(m.player);
    // The first local spawn keeps the name already in the slot and ignores the one in the message.
    // Later spawns take the branch below like everybody else's.
    if (local && client_state.not_joined) {
        client_state.not_joined = 0;
        init_local_slot(m);
    } else {
        if (!p.connected) {
            init_player_slot(&p, TOOL_WEAPON, m.weapon, m.player, m.team, 0, DEFAULT_BLOCK_COLOR, m.name);
            // A joined line appears for a new connection or for a player who had no team yet; a
            // move from one team to another is silent.
            push_joined_line(p);
        } else if (p.team == TEAM_NONE) {
            set_player_team(&p, m.team);
            push_joined_line(p);
        } else if (p.team != m.team) {
            set_player_team(&p, m.team);
        }
        // A respawn may bring a different weapon even when the team stays the same.
        p.weapon = m.weapon;
    }
    if (local) {
        play_sound("wav/switch.wav", -300);
        prepare_local_respawn();
    }
    spawn_player(m.player, m.x, m.y);
    return GAME_MESSAGE_APPLIED;
}

int apply_player_left(const MessageRecord& record)
{
    Player& p = players[record.player_left.player];
    // The slot keeps its name, which the line below still needs. The cleared flag makes the next
    // CreatePlayer for this slot initialise it afresh.
    p.connected = 0;
    push_system_line(get_language_string(TEXT_PLAYER_LEFT, p.name));
    return GAME_MESSAGE_APPLIED;
}

int apply_restock(const MessageRecord&)
{
    // The message names no player: it is meant for the local one and is dropped while there is
    // none.
    Player* local = get_local_player();
    if (!local)
        return GAME_MESSAGE_DROPPED;
    restock_player(local);
    play_sound("wav/switch.wav", -300);
    return GAME_MESSAGE_APPLIED;
}

int apply_weapon_reload(const MessageRecord& record)
{
    const WeaponReload& m = record.weapon_reload;
    Player& p = players[m.player];
    const WeaponInfo* weapon = find_weapon_info(p.weapon);
    // An unknown weapon is refused before its sound or clip size is read.
    if (!weapon)
        return GAME_MESSAGE_DROPPED;
    if (!is_local(m.player)) {
        // Other players' rounds are not kept; their reload is heard.
        play_sound_at(weapon->reload_sound, 0, p.eye);
        return GAME_MESSAGE_APPLIED;
    }
    // For a gun loaded round by round with clip_size 6, a clip of 5 plays the reload sound, and
    // the reload goes on while reserve is left. A clip of 6 plays the cocking sound and ends it.
    p.clip = m.clip;
    p.reserve = m.reserve;
    // A gun loaded round by round marks each step.
    if (!weapon->reload_whole_clip)
        play_sound(p.clip < weapon->clip_size ? weapon->reload_sound : "wav/cock.wav", -300);
    // A full clip or an empty reserve ends the reload, and read_use then no longer sees a
    // whole-clip reload in the way.
    if (p.clip >= weapon->clip_size || p.reserve == 0)
        p.reload_end_time = 0.0;
    return GAME_MESSAGE_APPLIED;
}
