/*
 * Runs the name prompt that comes before loading, and prepares menu frames. On the first call a
 * configured name other than the default switches straight to loading; otherwise name_edit_active
 * is set and the text starts as a lone '_'. From then on a call queues the network events, takes
 * one key and redraws. The text ends with its cursor until Enter removes it, and the editing code
 * relies on that.
 */
#include "client/game/name_entry.h"

#include <cstdio>
#include <cstring>

#include "client/game/client_config.h"
#include "client/game/client_events.h"
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/hud_images.h"
#include "client/game/key_ring.h"
#include "client/presentation/fonts.h"
#include "client/presentation/frame_fill.h"
#include "client/presentation/menu_screens.h"
#include "engine/platform/frame_buffer.h"
#include "engine/platform/message_box.h"
#include "engine/render/draw_2d.h"
#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "engine/render/view_depth.h"

int name_edit_active = 0;
char name_edit_text[NAME_EDIT_SIZE];

namespace {

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;

// A failed save is reported but does not hold the player back: the name is already in
// client_config and serves for this run.
void accept_name(const char* name)
{
    snprintf(client_config.name, sizeof client_config.name, "%s", name);
    if (iniparser_set(config_dict, "client:name", client_config.name) != 0)
        show_message_box("Config Error", "Failed to save new name.", 0);
    else
        save_config(config_dict);
    client_state.local_player = -1;
    screen_state = SCREEN_LOADING;
}

void draw_name_prompt(int x0, int y0, int bar_width)
{
    fill_frame(0);
    draw_splash();
    if (lock_frame_buffer(nullptr, nullptr)) {
        // Without the white image the bar is left out and the text still appears. Position and
        // scale are 16.16 fixed point: 0x50000 is 5.0, and a bar_width of 440 gives 110.0.
        if (hud_images.white_image)
            draw_image(hud_images.white_image, WHITE_IMAGE_SIZE * 4, WHITE_IMAGE_SIZE, WHITE_IMAGE_SIZE, 0, 0,
                       x0 << 16, y0 << 16, (int32_t)(bar_width * 0.25 * 65536), 0x50000, 0xFF454545);
        unlock_frame_buffer();
    }
    Font* font = get_font(FONT_FIXEDSYS_18);
    draw_text_colored(font, frame_surface, x0 + 5, y0 - 3, "NAME:", 0xFFFFFF00);
    draw_text_colored(font, frame_surface, x0 + text_width(font, "NAME:") + 7, y0 - 3, name_edit_text, 0xFFFFFFFF);
    draw_text_colored(font, frame_surface, x0 + 5, y0 + 20, "Type your name then press Enter", 0xFF858585);
}

} // namespace

int is_name_character(int character)
{
    if (character < 32 || character == 127 || character > 255)
        return 0;
    return !strchr(";#\"'", character);
}

int edit_name_line(char* text)
{
    int character = (int)(fetch_key() & 0xFF);
    if (character == 0)
        return 0;
    // The length includes the cursor, so text must not be empty here: 1 means that nothing has
    // been typed.
    size_t n = strlen(text);
    if (character == KEY_BACKSPACE) {
        // The cursor moves back over the last character: "AB_" has n = 3 and becomes "A_".
        if (n > 1) {
            text[n - 2] = '_';
            text[n - 1] = 0;
        }
        return 0;
    }
    if (character == KEY_ENTER) {
        if (n <= 1)
            return 0;
        text[n - 1] = 0;
        return 1;
    }
    // Control characters and the settings file's comment and quote marks
    // would break the saved line.
    if (n < NAME_EDIT_MAX_CHARS + 1 && is_name_character(character)) {
        // At n = 14 this writes indexes 13, 14 and 15, the last byte of the buffer; at n = 15 the
        // name is full and the key is ignored.
        text[n - 1] = (char)character;
        text[n] = '_';
        text[n + 1] = 0;
    }
    return 0;
}

void run_name_entry_screen()
{
    const int width = client_config.screen_width, height = client_config.screen_height;
    // On an 800 by 600 screen the bar is 440 wide and starts at x 180, y 450.
    int bar_width = (int)(width * 0.55f);
    int x0 = (width - bar_width) / 2;
    int y0 = (int)(height * 0.75f);
    if (!name_edit_active) {
        if (strcmp(client_config.name, DEFAULT_PLAYER_NAME) != 0) {
            client_state.local_player = -1;
            screen_state = SCREEN_LOADING;
            return;
        }
        name_edit_active = 1;
        snprintf(name_edit_text, sizeof name_edit_text, "_");
    }
    // The server goes on sending while the prompt is up; its messages wait
    // for the loading screen, and the connection stays alive.
    queue_client_events();
    if (edit_name_line(name_edit_text))
        accept_name(name_edit_text);
    draw_name_prompt(x0, y0, bar_width);
}

void begin_menu_frame()
{
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (lock_frame_buffer(&pixels, &pitch)) {
        const int width = client_config.screen_width, height = client_config.screen_height;
        voxsetframebuffer(pixels, pitch, width, height);
        const float position[3] = {0, 0, 0}, right[3] = {1, 0, 0}, down[3] = {0, 1, 0}, forward[3] = {0, 0, 1};
        // The focal length equals half the width, which gives a horizontal view of 90 degrees
        // centred on the screen.
        set_camera(position, right, down, forward, (float)(width >> 1), (float)(height >> 1), (float)(width >> 1));
        // Only the depths matter: the frame is cleared right after.
        render_view_depth();
        unlock_frame_buffer();
    }
    fill_frame(0);
}
