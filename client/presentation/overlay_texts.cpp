/*
 * Formats and places the texts drawn over the game and the menus: controls help, scores, centred
 * messages and the respawn countdown. Texts are measured with text_width first, where they must be
 * centred or right-aligned, and then drawn in a bitmap font. Not all of it is pure drawing:
 * draw_team_scores rewrites the team scores in territory control, and draw_respawn_countdown
 * updates the last beep and overwrites the shared message_text. draw_score_column expects
 * score_order to be sorted already.
 */
#include "client/presentation/overlay_texts.h"

#include <cstdio>
#include <cstring>

#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "client/game/key_bindings.h"
#include "client/presentation/drawn_state.h"
#include "client/presentation/fonts.h"
#include "client/presentation/message_log.h"
#include "engine/platform/frame_buffer.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/sound.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/player.h"

char banner_text[BANNER_TEXT_SIZE];

namespace {

constexpr uint32_t MESSAGE_RED = 0xFF0000;
constexpr uint32_t TITLE_YELLOW = 0xFFFF00;
constexpr uint32_t HELP_GREY = 0x858585;
constexpr uint32_t SCORE_WHITE = 0xFFFFFF;
constexpr int BEEP_VOLUME = -2000;

void draw_centred_message(const char* text, int y, Surface* surface)
{
    Font* font = get_font(FONT_FIXEDSYS_36);
    // A text 200 pixels wide on an 800 pixel screen starts at 300; one wider than the screen gets
    // a negative x and runs over both edges.
    const int x = (client_config.screen_width - text_width(font, text)) / 2;
    draw_text_shadowed(font, surface, text, x, y, MESSAGE_RED);
}

// The key bound to an action, named by the keyboard, cut to four characters.
void format_key_name(int action, char* out, size_t size)
{
    char name[4];
    get_key_name(key_bindings.keys[action], name);
    // The precision stops the read after four characters, so a name that fills all four bytes
    // needs no terminator.
    snprintf(out, size, "%.4s", name);
}

} // namespace

void draw_controls_help(int x, int y)
{
    Font* rows_font = get_font(FONT_FIXEDSYS_12);
    Font* title_font = get_font(FONT_FIXEDSYS_18);
    // c is the distance from the labels to the values: 12 letters G and a gap of 10. The title is
    // centred on the point where that gap begins.
    const int c = text_width(rows_font, "GGGGGGGGGGGG") + 10;
    draw_text_colored(title_font, frame_surface, x + c - 10 - text_width(title_font, "CONTROLS") / 2, y, "CONTROLS",
                      TITLE_YELLOW);

    char forward[8], left[8], backward[8], right[8], movement[32];
    format_key_name(ACTION_MOVE_FORWARD, forward, sizeof forward);
    format_key_name(ACTION_MOVE_LEFT, left, sizeof left);
    format_key_name(ACTION_MOVE_BACKWARD, backward, sizeof backward);
    format_key_name(ACTION_MOVE_RIGHT, right, sizeof right);
    // Four names of at most four characters and three spaces take 19 characters, well within the
    // buffer. This must be done before the rows are drawn, as the first row points at it.
    snprintf(movement, sizeof movement, "%.4s %.4s %.4s %.4s", forward, left, backward, right);

    // A row shows a fixed text, or the name of the key of an action.
    struct HelpRow {
        const char* label;
        const char* text;
        int action;
    };
    // A row without a text must have a valid action, because the action then indexes the key
    // bindings. The -1 of the other rows is not looked at.
    const HelpRow rows[] = {
        {"Movement", movement, -1},
        {"Fire", "L. Mouse", -1},
        {"GunSight", "R. Mouse", -1},
        {"Reload", nullptr, ACTION_RELOAD},
        {"Weapons", "1-5/mousewheel", -1},
        {"Crouch", nullptr, ACTION_CROUCH},
        {"Jump", nullptr, ACTION_JUMP},
        {"View Score", nullptr, ACTION_VIEW_SCORE},
        {"Map", nullptr, ACTION_VIEW_MAP},
        {"Change Team", nullptr, ACTION_CHANGE_TEAM},
        {"Change Weapon", nullptr, ACTION_CHANGE_WEAPON},
        {"Allchat", "T", -1},
        {"TeamChat", "Y", -1},
        {"Color Select", "Arrows", -1},
        {"Color Sample", "R. Mouse", -1},
        {"Quit", nullptr, ACTION_QUIT_GAME},
    };
    int row_y = y + font_height(title_font);
    for (const HelpRow& row : rows) {
        char key[8];
        const char* value = row.text;
        if (!value) {
            format_key_name(row.action, key, sizeof key);
            value = key;
        }
        draw_text_colored(rows_font, frame_surface, x, row_y, row.label, HELP_GREY);
        draw_text_colored(rows_font, frame_surface, x + c, row_y, value, HELP_GREY);
        row_y += font_height(rows_font);
    }
}

void draw_score_column(int team, int x, int y, int id_width, int name_width, int kills_width)
{
    Font* font = get_font(FONT_FIXEDSYS_12);
    for (int k = 0; k < MAX_PLAYERS; k++) {
        const int32_t slot = match_state.score_order[k];
        // Entries of score_order that are no valid slot are skipped before they can index players.
        if (slot < 0 || slot >= MAX_PLAYERS)
            continue;
        const Player& p = players[slot];
        // The separate TEAM_NONE test keeps players without a team out even if that value is asked
        // for as the team. Skipped players take no row, since y moves on after a drawn one.
        if (!p.connected || p.team == TEAM_NONE || p.team != team)
            continue;
        int column = x;
        char text[32];
        // A column left out also takes no space, so the columns after it move left.
        if (id_width != 0) {
            snprintf(text, sizeof text, "%d", p.id);
            draw_text_colored(font, frame_surface, column, y, text, SCORE_WHITE);
            column += id_width;
        }
        if (name_width != 0) {
            // The precision bounds the read of the name to its field, and snprintf cuts the result
            // to 31 characters.
            snprintf(text, sizeof text, "%.*s", PLAYER_NAME_SIZE, p.name);
            draw_text_colored(font, frame_surface, column, y, text, SCORE_WHITE);
            column += name_width;
        }
        if (kills_width != 0) {
            snprintf(text, sizeof text, "%d", p.score);
            draw_text_colored(font, frame_surface, column, y, text, SCORE_WHITE);
        }
        y += font_height(font) + 1;
    }
}

void draw_team_scores(int x, int y)
{
    // Stays 0 in modes other than the two below, so the score then reads like 3-0.
    int32_t total = 0;
    if (match_state.mode == MODE_CTF) {
        total = match_state.capture_limit;
    } else if (match_state.mode == MODE_TC) {
        // Only the two teams hold territories; any other owner is neutral.
        match_state.team_score[0] = match_state.team_score[1] = 0;
        // With 5 territories, 2 owned by team 0, 1 by team 1 and 2 neutral, the texts are 2-5 and
        // 1-5. The scores are reset first, so repeated calls do not add up.
        const int32_t count = get_mode_object_count();
        for (int32_t i = 0; i < count; i++)
            if (mode_objects[i].owner == TEAM_0 || mode_objects[i].owner == TEAM_1)
                match_state.team_score[mode_objects[i].owner]++;
        total = count;
    }
    Font* font = get_font(FONT_FIXEDSYS_36);
    char text[32];
    snprintf(text, sizeof text, "%d-%d", match_state.team_score[0], total);
    // The mask keeps the three colour bytes and drops the top one.
    draw_text_shadowed(font, frame_surface, text, x, y, teams[0].color & 0xFFFFFF);
    snprintf(text, sizeof text, "%d-%d", match_state.team_score[1], total);
    // The width is taken off so that this text ends x pixels from the right edge, mirroring the
    // other team's.
    draw_text_shadowed(font, frame_surface, text, client_config.screen_width - x - text_width(font, text), y,
                       teams[1].color & 0xFFFFFF);
}

void draw_center_text(const char* text, Surface* surface)
{
    draw_centred_message(text, client_config.screen_height / 2, surface);
}

void draw_quit_prompt()
{
    draw_centred_message(get_language_string(TEXT_QUIT_PROMPT), client_config.screen_height / 3, frame_surface);
}

void draw_banner_text()
{
    // Closes the buffer, which is open to other code, before it is measured and drawn as a string.
    banner_text[BANNER_TEXT_SIZE - 1] = 0;
    draw_centred_message(banner_text, client_config.screen_height / 2, frame_surface);
}

void draw_respawn_countdown(int64_t respawn_time)
{
    const int w = client_config.screen_width, h = client_config.screen_height;
    draw_centred_message(get_language_string(TEXT_RESPAWN_COUNTDOWN), h / 2, frame_surface);
    const float r = (float)respawn_time;
    // Once the time is reached, the heading stays but no number or beep follows. Past this test
    // the difference is above 0, so n is at least 1.
    if (!(game_time < r))
        return;
    // With respawn at 13 and game_time 10.4, 2.6 + 1.0 = 3.6 is cut to 3.
    const int64_t n = (int64_t)(r - game_time + 1.0);
    // This runs on every draw while a number stays up for about a second; remembering the last one
    // beeped gives one beep per number.
    if (n <= 3 && n != client_state.last_beep) {
        client_state.last_beep = n;
        play_sound("wav/beep.wav", BEEP_VOLUME);
    }
    // Whole seconds to go, as an int for the format (a far respawn is held).
    const int seconds = n > 1000000 ? 1000000 : (int)n;
    // Uses the shared buffer, so a text still waiting in it must be pushed to the chat log before
    // this call.
    snprintf(message_text, sizeof message_text, "%d", seconds);
    Font* font = get_font(FONT_FIXEDSYS_36);
    draw_text_shadowed(font, frame_surface, message_text, w / 2 - text_width(font, message_text) / 2,
                       h / 2 + font_height(font), MESSAGE_RED);
}
