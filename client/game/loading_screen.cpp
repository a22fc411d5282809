/*
 * Draws one frame of the loading screen and polls for messages in the middle of it, so the bar
 * shows the progress as it stands after the poll. Once progress is above 1, the frame ends with
 * the splash alone.
 */
#include "client/game/loading_screen.h"

#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/presentation/fonts.h"
#include "client/presentation/frame_fill.h"
#include "client/presentation/hud_counters.h"
#include "client/presentation/menu_screens.h"
#include "engine/platform/frame_buffer.h"
#include "shared/language.h"

void run_loading_screen()
{
    fill_frame(0);
    draw_splash();
    poll_loading_messages(0);
    if (client_state.load_progress > 1)
        return;
    // If the lock fails, only the bar is left out; the text is still drawn.
    if (lock_frame_buffer(nullptr, nullptr)) {
        // At least one percent is shown, so the bar is not empty at the start.
        float progress = client_state.load_progress < 0.01f ? 0.01f : client_state.load_progress;
        draw_progress_bar(progress, 0xFFFFFF33, 0xFF454545);
        unlock_frame_buffer();
    }
    const char* text = get_language_string(TEXT_LOADING);
    Font* font = get_font(FONT_FIXEDSYS_18);
    int x = (client_config.screen_width - text_width(font, text)) / 2;
    // On a screen 600 high this is 470.
    int y = (int)(client_config.screen_height * 0.75f + 20);
    draw_text_colored(font, frame_surface, x, y, text, 0xFF454545);
}
