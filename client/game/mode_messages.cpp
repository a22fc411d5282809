// The server's messages of the game modes: objects that move, territories
// captured and being captured, intels taken, dropped and brought home.
#include <cmath>

#include "client/game/game_messages.h"
#include "client/game/game_modes.h"
#include "client/game/message_effects.h"
#include "client/game/model_table.h"
#include "client/game/world_objects.h"
#include "client/presentation/message_log.h"
#include "engine/platform/sound.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/player.h"

namespace {

constexpr double WIN_BANNER_SECONDS = 5.0;

// The index must lie below both counts, because the handlers use it for mode_objects and for
// world_objects alike.
bool is_mode_object(int object)
{
    return object >= 0 && object < match_state.mode_object_count && object < object_count;
}

bool is_ctf()
{
    return match_state.mode == MODE_CTF;
}

// Changes owner and model together, so that the territory drawn always shows the owner recorded.
void set_territory_owner(int object, int32_t owner)
{
    mode_objects[object].owner = owner;
    world_objects[object].model = model_table[get_territory_model(owner)];
}

void set_object_position(int object, float x, float y, float z)
{
    Sprite& s = world_objects[object];
    s.position[0] = x;
    s.position[1] = y;
    s.position[2] = z;
}

// The intel that p's side tries to take, and that side's enemy.
int get_other_intel(const Player& p)
{
    // Any team other than TEAM_0 is treated as the second side: a player of team 0 goes for intel
    // 1, all others for intel 0.
    return p.team == TEAM_0 ? 1 : 0;
}

const char* get_other_team_name(const Player& p)
{
    return teams[p.team == TEAM_0 ? 1 : 0].name;
}

// The intel messages mean the two intels of capture the flag.
bool has_intels()
{
    // Tested before the intel handlers touch objects 0 and 1, which stand for something else in
    // another mode or may not exist yet.
    return is_ctf() && is_mode_object(0) && is_mode_object(1);
}

void start_win_banner()
{
    // The cast drops the fraction: at game time 12.7 the end 17.7 is stored as 17, so the banner's
    // end lies 4.3 seconds ahead.
    match_state.win_banner_end = (int32_t)(game_time + WIN_BANNER_SECONDS);
    play_sound("wav/horn.wav", -700);
}

} // namespace

// In capture the flag the move also marks the object as placed, which ends a carried state, and
// the message's team is ignored. In other modes the team becomes the new owner.
int apply_move_object(const MessageRecord& record)
{
    const MoveObject& m = record.move_object;
    if (!is_mode_object(m.object))
        return GAME_MESSAGE_DROPPED;
    if (is_ctf()) {
        world_objects[m.object].kind = OBJECT_PLACED;
    } else {
        // Tested before anything is written, so a dropped message leaves owner, model and position
        // as they were.
        if (m.team < TEAM_0 || m.team > TEAM_NEUTRAL)
            return GAME_MESSAGE_DROPPED;
        set_territory_owner(m.object, m.team);
    }
    set_object_position(m.object, m.x, m.y, m.z);
    return GAME_MESSAGE_APPLIED;
}

int apply_territory_capture(const MessageRecord& record)
{
    const TerritoryCapture& m = record.territory_capture;
    if (!is_mode_object(m.territory))
        return GAME_MESSAGE_DROPPED;
    // Fills the shared grid_label that the text below reads, so it has to run first, with no other
    // label formatted in between.
    format_grid_label(&world_objects[m.territory]);
    const char* team = teams[m.team].name;
    push_system_line(get_language_string(TEXT_TERRITORY_CAPTURED, team, grid_label));
    // A winning capture gets the extra line and the horn in place of the pickup sound; the
    // territory changes hands either way.
    if (m.winning) {
        push_system_line(get_language_string(TEXT_TEAM_WINS, team));
        start_win_banner();
    } else {
        play_sound("wav/pickup.wav", -700);
    }
    set_territory_owner(m.territory, m.team);
    return GAME_MESSAGE_APPLIED;
}

int apply_capture_progress(const MessageRecord& record)
{
    const CaptureProgress& m = record.capture_progress;
    if (!is_mode_object(m.territory))
        return GAME_MESSAGE_DROPPED;
    // A progress of exactly 0 stands for no capture under way. It is tested before the new value
    // is stored, so of the values 0.1, 0.2, 0.3 just the first is announced. After a return to 0
    // the next message can announce again.
    ModeObject& o = mode_objects[m.territory];
    // Announced once, when a capture starts; team 2 captures nothing.
    if (o.progress == 0.0f && (m.team == TEAM_0 || m.team == TEAM_1)) {
        play_sound("wav/pickup.wav", -700);
        format_grid_label(&world_objects[m.territory]);
        push_system_line(get_language_string(TEXT_CAPTURE_STARTED, teams[m.team].name, grid_label));
    }
    o.capturing_team = m.team;
    // Held to 0..1: 1.2 is stored as 1 and -0.1 as 0.
    o.progress = m.progress < 0.0f ? 0.0f : m.progress > 1.0f ? 1.0f : m.progress;
    o.capture_rate = m.rate;
    return GAME_MESSAGE_APPLIED;
}

int apply_intel_capture(const MessageRecord& record)
{
    const IntelCapture& m = record.intel_capture;
    Player& p = players[m.player];
    // The team check comes before p.team is used as an index into teams and team_score, so a
    // player on neither side changes nothing.
    if (!has_intels() || (p.team != TEAM_0 && p.team != TEAM_1))
        return GAME_MESSAGE_DROPPED;
    push_system_line(get_language_string(TEXT_INTEL_CAPTURED, p.name, get_other_team_name(p)));
    // The capturing player gets ten points; the team's own count below goes up by one.
    p.score += 10;
    if (m.winning) {
        push_system_line(get_language_string(TEXT_TEAM_WINS, teams[p.team].name));
        // A win clears both carriers and sets both team scores back to 0, so the deciding capture
        // does not show in the count.
        mode_objects[0].owner = -1;
        mode_objects[1].owner = -1;
        match_state.team_score[0] = 0;
        match_state.team_score[1] = 0;
        start_win_banner();
    } else {
        match_state.team_score[p.team]++;
        // The intel stays carried until the server's MoveObject puts it back.
        mode_objects[get_other_intel(p)].owner = -1;
        play_sound("wav/pickup.wav", -700);
    }
    return GAME_MESSAGE_APPLIED;
}

int apply_intel_pickup(const MessageRecord& record)
{
    const IntelPickup& m = record.intel_pickup;
    const Player& p = players[m.player];
    if (!has_intels())
        return GAME_MESSAGE_DROPPED;
    play_sound("wav/pickup.wav", -700);
    push_system_line(get_language_string(TEXT_INTEL_PICKED_UP, p.name, get_other_team_name(p)));
    int intel = get_other_intel(p);
    // The carrier's slot goes into owner, where place_carried_intel compares it with the local
    // player. The kind is set along with it to mark the object as carried.
    mode_objects[intel].owner = m.player;
    world_objects[intel].kind = OBJECT_CARRIED;
    return GAME_MESSAGE_APPLIED;
}

int apply_intel_drop(const MessageRecord& record)
{
    const IntelDrop& m = record.intel_drop;
    const Player& p = players[m.player];
    if (!has_intels())
        return GAME_MESSAGE_DROPPED;
    push_system_line(get_language_string(TEXT_INTEL_DROPPED, p.name, get_other_team_name(p)));
    // The intel follows from the player's team, not from the recorded owner: a drop by a team 0
    // player puts down intel 1.
    int intel = get_other_intel(p);
    world_objects[intel].kind = OBJECT_PLACED;
    // With no owner left, place_carried_intel stops showing the intel to the player who held it.
    mode_objects[intel].owner = -1;
    set_object_position(intel, m.x, m.y, m.z);
    return GAME_MESSAGE_APPLIED;
}
