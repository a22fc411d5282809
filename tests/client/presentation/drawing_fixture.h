#pragma once
// The client's drawing at 800 x 600 in a headless window, with the run
// folder's fonts, pictures and language, on a map built in the test. Models
// are boxes of one colour each, made here, so every part of a figure can be
// found on the screen by its colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "client/game/block_palette.h"
#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/game_modes.h"
#include "client/game/hud_images.h"
#include "client/game/key_bindings.h"
#include "client/game/particles.h"
#include "client/game/voxel_models.h"
#include "client/game/world_objects.h"
#include "client/presentation/fonts.h"
#include "client/presentation/message_log.h"
#include "engine/map/sprite.h"
#include "engine/platform/frame_buffer.h"
#include "engine/platform/window.h"
#include "engine/render/kv6_loader.h"
#include "engine/render/render_target.h"
#include "engine/render/render_view.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/player.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_maps.h"

constexpr int FRAME_W = 800, FRAME_H = 600;
constexpr uint32_t TEAM_0_COLOR = 0xFF2060E0, TEAM_1_COLOR = 0xFF20C040;
constexpr uint32_t FOG_RGB = 0x8090A0;

// A size_x x size_y x size_z box of one colour around the pivot.
inline Kv6Model* make_box_model(int sx, int sy, int sz, float px, float py, float pz, uint32_t color)
{
    Kv6Model* m = new Kv6Model;
    m->size_x = sx, m->size_y = sy, m->size_z = sz;
    m->pivot_x = px, m->pivot_y = py, m->pivot_z = pz;
    for (int x = 0; x < sx; x++)
        for (int y = 0; y < sy; y++)
            for (int z = 0; z < sz; z++) {
                Kv6Voxel v;
                v.color = color;
                v.x = (uint16_t)x, v.y = (uint16_t)y, v.z = (uint16_t)z;
                m->voxels.push_back(v);
            }
    index_kv6_columns(m);
    find_hidden_faces(m);
    return m;
}

struct ScreenBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    bool empty() const { return count == 0; }
};

class DrawingTest : public ::testing::Test {
public:
    static inline std::string previous_folder;
    static inline bool window_ready = false;

    static void SetUpTestSuite()
    {
        char here[4096];
        previous_folder = getcwd(here, sizeof here) ? here : ".";
        const char* bin = getenv("KMR_BIN_DIR");
        ASSERT_EQ(chdir(bin ? bin : KMR_BIN_DIR), 0);
        load_language(0);
        load_fonts();
        load_images();
        build_palette();
        load_controls();
        window_ready = create_main_window(FRAME_W, FRAME_H, 1) == 1 && initdirectdraw(FRAME_W, FRAME_H, 1) == 1;
    }

    static void TearDownTestSuite()
    {
        release_directdraw();
        destroy_main_window();
        free_fonts();
        free_images();
        free_language();
        free_zbuffer();
        if (chdir(previous_folder.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << previous_folder;
    }

protected:
    std::vector<Kv6Model*> made_models;
    Kv6Model* saved_models[MODEL_COUNT];

    void SetUp() override
    {
        ASSERT_TRUE(window_ready) << "no headless frame";
        memcpy(saved_models, model_table, sizeof model_table);
        memset(model_table, 0, sizeof model_table);
        client_config.screen_width = FRAME_W;
        client_config.screen_height = FRAME_H;
        init_voxel_engine();
        fog_color[0] = FOG_RGB & 255, fog_color[1] = FOG_RGB >> 8 & 255, fog_color[2] = FOG_RGB >> 16 & 255;
        set_clock_source(nullptr);
        game_time = 100.0;
        frame_time = 1.0 / 60.0;
        clear_client_state();
        memset(players, 0, sizeof players);
        memset(&match_state, 0, sizeof match_state);
        memset(mode_objects, 0, sizeof mode_objects);
        memset(world_objects, 0, sizeof world_objects);
        object_count = 0;
        particle_first = particle_count = 0;
        mode_handlers = {};
        clear_message_logs();
        set_team_info("Blue", 0, TEAM_0_COLOR);
        set_team_info("Green", 1, TEAM_1_COLOR);
        fill(0);
    }

    void TearDown() override
    {
        memcpy(model_table, saved_models, sizeof model_table);
        for (Kv6Model* m : made_models)
            delete m;
    }

    // A model of one colour in the table under id.
    Kv6Model* install_box(int32_t id, int sx, int sy, int sz, float px, float py, float pz, uint32_t color)
    {
        Kv6Model* m = make_box_model(sx, sy, sz, px, py, pz, color);
        made_models.push_back(m);
        model_table[id] = m;
        return m;
    }

    // Open ground: every column solid from z top down.
    static void load_flat_map(int top, uint32_t color)
    {
        load_test_map(make_slab_map(top, 63, color));
    }

    // The local player in slot 0: joined, alive, at eye, looking along
    // forward (horizontal) with strafe to his right.
    static Player& place_local_player(float x, float y, float z, float fx, float fy, int team = 0)
    {
        init_player_slot(&players[0], TOOL_WEAPON, WEAPON_SEMI, 0, team, 0, DEFAULT_BLOCK_COLOR, "local");
        set_player_look(&players[0], x, y, z, fx, fy);
        client_state.local_player = 0;
        client_state.not_joined = 0;
        client_state.selected_tool = TOOL_WEAPON;
        return players[0];
    }

    // Eye and position at (x, y, z), looking level along (fx, fy).
    static void set_player_look(Player* p, float x, float y, float z, float fx, float fy)
    {
        const float n = std::sqrt(fx * fx + fy * fy);
        fx /= n, fy /= n;
        const float eye[3] = {x, y, z};
        memcpy(p->eye, eye, sizeof eye);
        memcpy(p->position, eye, sizeof eye);
        const float forward[3] = {fx, fy, 0}, strafe[3] = {-fy, fx, 0}, height[3] = {0, 0, 1};
        memcpy(p->forward, forward, sizeof forward);
        memcpy(p->strafe, strafe, sizeof strafe);
        memcpy(p->height, height, sizeof height);
    }

    static uint32_t& pixel(int x, int y) { return surface_row(*frame_surface, y)[x]; }

    static void fill(uint32_t color)
    {
        for (int y = 0; y < FRAME_H; y++)
            for (int x = 0; x < FRAME_W; x++)
                pixel(x, y) = color;
    }

    static bool near_color(uint32_t a, uint32_t b, int tolerance)
    {
        for (int shift = 0; shift <= 16; shift += 8)
            if (std::abs((int)(a >> shift & 255) - (int)(b >> shift & 255)) > tolerance)
                return false;
        return true;
    }

    // Where pixels of the colour (within tolerance per channel) lie, inside
    // the rectangle x0..x1 x y0..y1 (inclusive).
    static ScreenBox find_color(uint32_t color, int tolerance = 0, int x0 = 0, int y0 = 0, int x1 = FRAME_W - 1,
                                int y1 = FRAME_H - 1)
    {
        ScreenBox box;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                if (near_color(pixel(x, y), color & 0xFFFFFF, tolerance)) {
                    box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                    box.count++;
                }
        return box;
    }

    // Binds the frame, sets a world camera at pos looking level along
    // (fx, fy) and renders the map, as the game frame does before its
    // models.
    static void begin_world_frame(float x, float y, float z, float fx, float fy)
    {
        uint32_t* pixels = nullptr;
        int pitch = 0;
        ASSERT_EQ(lock_frame_buffer(&pixels, &pitch), 1);
        ASSERT_EQ(voxsetframebuffer(pixels, pitch, FRAME_W, FRAME_H), 0);
        Player camera = {};
        set_player_look(&camera, x, y, z, fx, fy);
        set_camera(camera.eye, camera.strafe, camera.height, camera.forward, FRAME_W / 2, FRAME_H / 2, FRAME_W / 2);
        render_view();
        unlock_frame_buffer();
    }

    static int line_height(int font_id) { return font_height(get_font(font_id)); }

    // The frame as a picture under build/frames, for a person to look at.
    static void save_frame(const std::string& name)
    {
        MemoryFrame copy = make_memory_frame(FRAME_W, FRAME_H);
        for (int y = 0; y < FRAME_H; y++)
            for (int x = 0; x < FRAME_W; x++)
                copy.pixels[(size_t)y * FRAME_W + x] = pixel(x, y);
        EXPECT_EQ(save_frame_png(copy, get_frame_folder() + "/" + name + ".png"), 0);
    }
};
