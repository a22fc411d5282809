/*
 * Applies a death and writes its line to the kill feed. apply_kill handles the local player's
 * death, the sounds and the score, marks the victim dead, then has handle_kill_message choose the
 * line's kind and text and push it. A line is either both names followed by an ending for the
 * means of the kill, or one sentence about the victim alone. Both slots index the player table
 * directly, so they must be valid.
 */
#include "client/game/kills.h"

#include <cstdio>
#include <cstring>

#include "client/game/client_state.h"
#include "client/game/game_messages.h"
#include "client/game/local_death.h"
#include "client/game/message_effects.h"
#include "client/presentation/message_log.h"
#include "engine/platform/sound.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/player.h"

namespace {

// A killer without a team gives the line no colour: a kind the feed never
// draws.
constexpr int32_t LINE_UNDRAWN = -1;

// The formatted texts are copied, never used as formats again: a name may
// hold a '%'.
void append_text(char* text, const char* more)
{
    // At most 111, so there is room for the NUL at least, and text that does not fit is cut. With
    // 100 characters used, 12 bytes remain: 11 more characters and the NUL.
    size_t used = strnlen(text, KILL_LINE_SIZE - 1);
    snprintf(text + used, KILL_LINE_SIZE - used, "%s", more);
}

void start_kill_line(char* text, int32_t killer, int32_t victim)
{
    const char* line = get_language_string(TEXT_KILL_LINE, players[killer].name, players[victim].name);
    snprintf(text, KILL_LINE_SIZE, "%s", line);
}

// -1 for any other weapon; the line then stays without an ending.
int get_weapon_ending(int32_t weapon)
{
    switch (weapon) {
    case WEAPON_SEMI: return TEXT_KILL_END_RIFLE;
    case WEAPON_SMG: return TEXT_KILL_END_SMG;
    case WEAPON_SHOTGUN: return TEXT_KILL_END_SHOTGUN;
    default: return -1;
    }
}

// The weapon matters only when the tool is TOOL_WEAPON; the other tools have an ending of their
// own.
int get_tool_ending(int32_t tool, int32_t weapon)
{
    switch (tool) {
    case TOOL_SPADE: return TEXT_KILL_END_SPADE;
    case TOOL_BLOCK: return TEXT_KILL_END_BLOCK;
    case TOOL_WEAPON: return get_weapon_ending(weapon);
    case TOOL_GRENADE: return TEXT_KILL_END_GRENADE;
    default: return -1;
    }
}

} // namespace

void format_kill_message(int32_t victim, char* text, int32_t killer, int32_t tool)
{
    start_kill_line(text, killer, victim);
    int ending = get_tool_ending(tool, players[killer].weapon);
    if (ending >= 0)
        append_text(text, get_language_string(ending));
}

void handle_kill_message(const Kill* kill)
{
    int32_t victim = kill->victim, killer = kill->killer;
    int32_t killer_team = players[killer].team;
    int32_t kind = killer_team == TEAM_0 ? LINE_KILL_TEAM_0 : killer_team == TEAM_1 ? LINE_KILL_TEAM_1 : LINE_UNDRAWN;
    // A line that involves the local player, as victim or killer, takes LINE_KILL_OTHER in place
    // of the killer's team kind.
    if (victim == client_state.local_player) {
        client_state.last_beep = 0;
        // Stored as the moment of respawn, not as a duration; the cast drops any fraction.
        players[victim].respawn_time = (int64_t)(game_time + kill->respawn_delay);
        kind = LINE_KILL_OTHER;
    } else if (killer == client_state.local_player) {
        kind = LINE_KILL_OTHER;
    }
    char text[KILL_LINE_SIZE] = "";
    const char* name = players[victim].name;
    switch (kill->kill_type) {
    // Only these two kinds name the tool in the killer's hands; a head or grenade kill has a fixed
    // ending whatever he holds.
    case KILL_BODY:
    case KILL_MELEE: format_kill_message(victim, text, killer, players[killer].tool); break;
    case KILL_HEAD:
        start_kill_line(text, killer, victim);
        append_text(text, get_language_string(TEXT_KILL_END_HEAD));
        break;
    case KILL_GRENADE:
        start_kill_line(text, killer, victim);
        append_text(text, get_language_string(TEXT_KILL_END_GRENADE));
        break;
    case KILL_FALL: snprintf(text, sizeof text, "%s", get_language_string(TEXT_KILL_FALL, name)); break;
    case KILL_TEAM_CHANGE: snprintf(text, sizeof text, "%s", get_language_string(TEXT_KILL_TEAM_CHANGE, name)); break;
    case KILL_WEAPON_CHANGE:
        snprintf(text, sizeof text, "%s", get_language_string(TEXT_KILL_WEAPON_CHANGE, name));
        break;
    // Also catches kinds not listed above, so every death gets a line.
    default: snprintf(text, sizeof text, "%s", get_language_string(TEXT_KILL_OTHER, name)); break;
    }
    push_kill_line(text, kind);
}

int apply_kill(const MessageRecord& record)
{
    const Kill& m = record.kill;
    Player& victim = players[m.victim];
    // Must be worked out before alive is cleared below. If the local player is already dead, a
    // further kill message does not run the death handling or its sounds again.
    bool local_death = m.victim == client_state.local_player && victim.alive;
    if (local_death)
        handle_local_death();
    // Relies on the order of the kill types: those up to KILL_GRENADE can score, so the place of a
    // new type in that order decides whether it does. A player killed by his own grenade shares
    // the killer's team and gains nothing.
    if (m.kill_type <= KILL_GRENADE) {
        if (local_death) {
            play_sound("wav/hitplayer.wav", 0);
            if (m.kill_type == KILL_HEAD)
                play_sound("wav/whack.wav", 0);
        }
        // A team kill scores nothing.
        if (victim.team != players[m.killer].team)
            players[m.killer].score++;
    }
    // Cleared whatever the kind of death, including falls and changes of team or weapon.
    victim.alive = 0;
    handle_kill_message(&m);
    return GAME_MESSAGE_APPLIED;
}
