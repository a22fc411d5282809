#include "client/presentation/game_frame.h"

#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "engine/platform/frame_buffer.h"
#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "shared/player.h"

// The players, objects, view model and HUD come with the game frame's
// drawing; until then the frame shows the world from the local eye.
void render_game()
{
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!lock_frame_buffer(&pixels, &pitch))
        return;
    const int width = client_config.screen_width, height = client_config.screen_height;
    voxsetframebuffer(pixels, pitch, width, height);
    if (client_state.local_player >= 0 && client_state.local_player < MAX_PLAYERS) {
        const Player& p = players[client_state.local_player];
        set_camera(p.eye, p.strafe, p.height, p.forward, (float)(width >> 1), (float)(height >> 1),
                   (float)(width >> 1));
        render_view();
    }
    unlock_frame_buffer();
}
