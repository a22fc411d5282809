/*
 * Drives the team menu, the weapon menu and the quit prompt from the keyboard, using the open
 * flags and not_joined in client_state. One of them acts per call, with the team menu ahead of the
 * weapon menu and the prompt reachable only once joined with both closed. Before joining, the team
 * choice opens the weapon menu, and the weapon choice sends the join request. Keys the menus act
 * on are cleared, so one press does not also count for what opens next.
 */
#include "client/game/menu_keys.h"

#include <cctype>

#include "client/game/client_state.h"
#include "client/game/key_bindings.h"
#include "client/game/key_checks.h"
#include "client/game/local_messages.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/window.h"
#include "shared/language.h"
#include "shared/player.h"

namespace {

int has_local_slot()
{
    return client_state.local_player >= 0 && client_state.local_player < MAX_PLAYERS;
}

// Callers check has_local_slot first; the index is not tested here.
Player& local_player()
{
    return players[client_state.local_player];
}

// The first of the number keys 1..3 that is down, as a weapon; -1 for none.
int find_weapon_key()
{
    for (int w = WEAPON_SEMI; w < WEAPON_COUNT; w++)
        if (is_key_down(KEY_NUMBER_1 + w))
            return w;
    return -1;
}

void handle_team_menu()
{
    const int team_1 = key_bindings.keys[ACTION_TEAM_1];
    const int team_2 = key_bindings.keys[ACTION_TEAM_2];
    const int first = is_key_down(team_1), second = is_key_down(team_2);
    // Before joining there is no Escape branch: the menu stays until a team is chosen. With both
    // keys down, the second team wins.
    if (client_state.not_joined) {
        if (!first && !second)
            return;
        client_state.team_menu_open = 0;
        // A local choice only: it travels with the join request.
        if (has_local_slot())
            local_player().team = second ? TEAM_1 : TEAM_0;
        clear_key(team_1);
        clear_key(team_2);
        client_state.weapon_menu_open = 1;
        return;
    }
    if (first || second) {
        // With both keys down, a player of TEAM_0 asks for TEAM_1 and anyone else for TEAM_0. The
        // local team is not changed here; the request goes to the server.
        const int32_t team = has_local_slot() ? local_player().team : TEAM_NONE;
        // The key of one's own team only closes the menu.
        if (first && team != TEAM_0)
            send_change_team(TEAM_0);
        else if (second && team == TEAM_0)
            send_change_team(TEAM_1);
        clear_key(team_1);
        clear_key(team_2);
        client_state.team_menu_open = 0;
    } else if (is_key_down(KEY_ESCAPE_CODE)) {
        clear_key(KEY_ESCAPE_CODE);
        client_state.team_menu_open = 0;
    }
}

void handle_weapon_menu()
{
    // Escape closes the menu only after joining. Before that a weapon must be picked, because the
    // pick is what sends the join request.
    if (!client_state.not_joined && is_key_down(KEY_ESCAPE_CODE)) {
        clear_key(KEY_ESCAPE_CODE);
        client_state.weapon_menu_open = 0;
        return;
    }
    const int weapon = find_weapon_key();
    if (weapon < 0)
        return;
    clear_key(KEY_NUMBER_1 + weapon);
    // The menu closes on any weapon key, even if there is no local slot or the weapon is the one
    // already held.
    client_state.weapon_menu_open = 0;
    if (!has_local_slot())
        return;
    if (client_state.not_joined) {
        // Stored first, because send_join_request reads the weapon, and the team chosen earlier,
        // from the player's slot.
        local_player().weapon = weapon;
        send_join_request();
    } else if (weapon != local_player().weapon) {
        // The weapon changes when the server answers.
        send_change_weapon(weapon);
    }
}

int get_letter_key(int letter)
{
    // toupper is undefined for negative values other than EOF, so the letter, which may lie
    // outside ASCII, is made unsigned first.
    return get_scan_code_of_key(toupper((unsigned char)letter));
}

// 1: the prompt holds the keyboard.
int handle_quit_prompt()
{
    // No is tested before yes, so with both pressed the prompt closes and the game goes on.
    if (key_pressed(KEY_ESCAPE_CODE) || key_pressed(get_letter_key(yes_no_letters[LETTER_NO_UPPER]))) {
        client_state.quit_prompt_open = 0;
    } else if (key_pressed(get_letter_key(yes_no_letters[LETTER_YES_UPPER]))) {
        request_quit();
    }
    // Returned even when the prompt has just been closed, so the key that closed it has no other
    // effect in this frame.
    return 1;
}

} // namespace

int handle_menu_keys()
{
    if (client_state.team_menu_open) {
        handle_team_menu();
    } else if (client_state.weapon_menu_open) {
        handle_weapon_menu();
    } else if (!client_state.not_joined) {
        if (client_state.quit_prompt_open)
            return handle_quit_prompt();
        const int change_team = key_bindings.keys[ACTION_CHANGE_TEAM];
        const int change_weapon = key_bindings.keys[ACTION_CHANGE_WEAPON];
        // With both keys down the team menu opens, and the weapon key stays uncleared.
        if (is_key_down(change_team)) {
            clear_key(change_team);
            client_state.team_menu_open = 1;
        } else if (is_key_down(change_weapon)) {
            clear_key(change_weapon);
            client_state.weapon_menu_open = 1;
        }
    }
    return 0;
}
