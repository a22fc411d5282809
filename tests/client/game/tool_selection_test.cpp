/*
 * Checks what one frame of tool input does to the local player: changing tools, starting a reload,
 * moving the palette cursor and picking a block colour from the map. A test sets up client_state
 * and the player, holds keys or passes wheel and buttons, and runs step, which calls
 * handle_tool_keys once. It then compares the state, the packets sent and the sounds played. The
 * cases of a table share one fixture, so each loop puts back the fields that an earlier case may
 * have changed.
 */
#include "client/game/block_palette.h"
#include "client/game/client_state.h"
#include "client/game/key_bindings.h"
#include "client/game/key_checks.h"
#include "client/game/tool_selection.h"
#include "engine/platform/keyboard.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "shared/player_movement.h"

#include <string>
#include <vector>

#include "tests/client/game/local_player_fixture.h"

namespace {

// Marks an unused key column in the table; the loop tests for it so that -1 is not passed to hold.
constexpr int NO_KEY = -1;

class ToolSelectionTest : public LocalPlayerTest {
protected:
    static int key(int action) { return key_bindings.keys[action]; }

    // One frame of the tool keys, the wheel turned by wheel.
    void step(int wheel = 0, uint32_t buttons = 0)
    {
        // The buttons of the last step become the previous ones before the new ones are stored, so
        // a button is newly down only if the step before had it up.
        client_state.prev_mouse_buttons = client_state.mouse.buttons;
        client_state.mouse.buttons = buttons;
        client_state.mouse.wheel = wheel;
        handle_tool_keys();
        // Copied after the keys are handled; done earlier, a key pressed for this frame would
        // already look held.
        memcpy(prev_key_state, key_state, sizeof key_state);
    }
};

} // namespace

TEST_F(ToolSelectionTest, WhichToolComesNext)
{
    // The tools run spade, block, gun, grenade, as number keys 1 to 4 do, and the wheel goes round
    // at both ends: +120 moves up, -120 down. Tools with nothing left are passed over, so up from
    // the spade with 0 blocks lands on the gun.
    const struct {
        const char* name;
        int32_t tool, previous;
        // The gun is empty only when clip and reserve are both 0: with 0 and 5 it stays in hand,
        // with 0 and 0 it gives way to the block, or to the spade if there are no blocks either.
        int32_t blocks, clip, reserve, grenades;
        int wheel;
        // With keys 3 and 4 both down and the gun in hand, key 3 asks for the tool already held,
        // so key 4 decides and the grenade comes out.
        int key_a, key_b; // number keys or last_weapon held
        int32_t result;   // the selected tool after the frame
        // Not the same as a changed tool: with everything empty, the wheel goes from the spade all
        // the way round to the spade, and this still counts as a switch with its delay, sound and
        // packet.
        bool switched;
    } cases[] = {
        {"an empty gun steps down to the block", TOOL_WEAPON, TOOL_WEAPON, 50, 0, 0, 3, 0, NO_KEY, NO_KEY, TOOL_BLOCK,
         true},
        {"and on to the spade without blocks", TOOL_WEAPON, TOOL_WEAPON, 0, 0, 0, 3, 0, NO_KEY, NO_KEY, TOOL_SPADE,
         true},
        {"a gun with rounds in reserve is not empty", TOOL_WEAPON, TOOL_WEAPON, 50, 0, 5, 3, 0, NO_KEY, NO_KEY,
         TOOL_WEAPON, false},
        {"no grenades left", TOOL_GRENADE, TOOL_WEAPON, 50, 10, 50, 0, 0, NO_KEY, NO_KEY, TOOL_WEAPON, true},
        {"down from the spade", TOOL_SPADE, TOOL_WEAPON, 50, 10, 50, 3, -120, NO_KEY, NO_KEY, TOOL_GRENADE, true},
        {"down from the spade without grenades", TOOL_SPADE, TOOL_WEAPON, 50, 10, 50, 0, -120, NO_KEY, NO_KEY,
         TOOL_WEAPON, true},
        {"down with everything empty", TOOL_SPADE, TOOL_WEAPON, 0, 0, 0, 0, -120, NO_KEY, NO_KEY, TOOL_SPADE, true},
        {"up from the spade without blocks", TOOL_SPADE, TOOL_WEAPON, 0, 10, 50, 3, 120, NO_KEY, NO_KEY, TOOL_WEAPON,
         true},
        {"up from the gun without grenades", TOOL_WEAPON, TOOL_WEAPON, 50, 10, 50, 0, 120, NO_KEY, NO_KEY,
         TOOL_SPADE, true},
        {"up from the grenade", TOOL_GRENADE, TOOL_WEAPON, 50, 10, 50, 3, 120, NO_KEY, NO_KEY, TOOL_SPADE, true},
        {"key 4 without grenades", TOOL_WEAPON, TOOL_WEAPON, 50, 10, 50, 0, 0, KEY_NUMBER_1 + 3, NO_KEY, TOOL_WEAPON,
         false},
        {"keys 3 and 4 with the gun in hand", TOOL_WEAPON, TOOL_WEAPON, 50, 10, 50, 3, 0, KEY_NUMBER_1 + 2,
         KEY_NUMBER_1 + 3, TOOL_GRENADE, true},
        {"key 1", TOOL_BLOCK, TOOL_WEAPON, 50, 10, 50, 3, 0, KEY_NUMBER_1, NO_KEY, TOOL_SPADE, true},
        {"key 2 without blocks", TOOL_SPADE, TOOL_WEAPON, 0, 10, 50, 3, 0, KEY_NUMBER_1 + 1, NO_KEY, TOOL_SPADE,
         false},
        {"last_weapon right after the respawn", TOOL_WEAPON, TOOL_WEAPON, 50, 10, 50, 3, 0, key(ACTION_LAST_WEAPON),
         NO_KEY, TOOL_WEAPON, false},
        {"last_weapon back to the spade", TOOL_WEAPON, TOOL_SPADE, 50, 10, 50, 3, 0, key(ACTION_LAST_WEAPON), NO_KEY,
         TOOL_SPADE, true},
        {"last_weapon to an empty tool", TOOL_WEAPON, TOOL_GRENADE, 50, 10, 50, 0, 0, key(ACTION_LAST_WEAPON),
         NO_KEY, TOOL_WEAPON, false},
    };
    for (const auto& c : cases) {
        Player& p = local();
        client_state.selected_tool = c.tool;
        client_state.previous_tool = c.previous;
        // The scope, the held use and the two timers below start out nonzero, so a switch that
        // failed to reset one of them would show.
        client_state.scoped = 1;
        // A switch leaves this half a second ahead, while a case without one is checked to leave
        // it at 0.
        client_state.tool_switch_end = 0.0;
        p.blocks = c.blocks;
        p.clip = c.clip;
        p.reserve = c.reserve;
        p.grenades = c.grenades;
        p.key_use = 1;
        p.tool_timer = 5.0;
        p.next_use_time = 5.0;
        // Both arrays are cleared because step copies the keys into prev_key_state; otherwise a
        // key from the last case would still be down in this one.
        memset(key_state, 0, sizeof key_state);
        memset(prev_key_state, 0, sizeof prev_key_state);
        if (c.key_a != NO_KEY)
            hold(c.key_a);
        if (c.key_b != NO_KEY)
            hold(c.key_b);
        step(c.wheel);
        EXPECT_EQ(client_state.selected_tool, c.result) << c.name;
        const std::vector<Packet> got = sent();
        if (c.switched) {
            EXPECT_EQ(client_state.previous_tool, c.tool) << c.name;
            EXPECT_DOUBLE_EQ(client_state.tool_switch_end, game_time + 0.5) << c.name;
            EXPECT_EQ(client_state.scoped, 0) << c.name;
            // Both began at 5.0, so resetting just one would leave 5.0 in the sum.
            EXPECT_EQ(p.tool_timer + p.next_use_time, 0.0) << c.name;
            EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/switch.wav"}) << c.name;
            EXPECT_EQ(p.key_use, 0) << c.name << ": a held use is let go";
            // Letting go of the use is also told to the server, as a single input packet with only
            // zeros after the slot.
            EXPECT_EQ(got, std::vector<Packet>{(Packet{MSG_INPUT_DATA, LOCAL_SLOT, 0, 0, 0, 0, 0, 0})}) << c.name;
        } else {
            EXPECT_EQ(client_state.tool_switch_end, 0.0) << c.name;
            EXPECT_TRUE(sounds().empty()) << c.name;
            EXPECT_TRUE(got.empty()) << c.name;
        }
    }
}

TEST_F(ToolSelectionTest, Reloading)
{
    const struct {
        const char* name;
        int32_t weapon, clip, reserve;
        // Put into reload_end_time before the step: 0.0 means no reload, and the 1.0 of a running
        // one must come through unchanged, so pressing the key again does not restart it.
        double running;
        int use;
        bool starts;
    } cases[] = {
        {"a full clip", WEAPON_SEMI, 10, 20, 0.0, 0, false},
        {"nothing in reserve", WEAPON_SEMI, 4, 0, 0.0, 0, false},
        {"the rifle", WEAPON_SEMI, 4, 20, 0.0, 0, true},
        {"the shotgun, shell by shell", WEAPON_SHOTGUN, 3, 10, 0.0, 0, true},
        {"a reload running", WEAPON_SEMI, 4, 20, 1.0, 0, false},
        {"while firing", WEAPON_SEMI, 4, 20, 0.0, 1, false},
    };
    for (const auto& c : cases) {
        Player& p = local();
        client_state.selected_tool = TOOL_WEAPON;
        // The rifle case leaves this at the end of its reload, while the shotgun case after it
        // expects to find 0.
        client_state.tool_switch_end = 0.0;
        client_state.scoped = 1;
        p.weapon = c.weapon;
        p.clip = c.clip;
        p.reserve = c.reserve;
        p.reload_end_time = c.running;
        p.key_use = c.use;
        hold(key(ACTION_RELOAD));
        step();
        const WeaponInfo& w = weapon_table[c.weapon];
        const std::vector<Packet> got = sent();
        if (!c.starts) {
            EXPECT_EQ(p.reload_end_time, c.running) << c.name;
            EXPECT_TRUE(got.empty()) << c.name;
            EXPECT_TRUE(sounds().empty()) << c.name;
            continue;
        }
        EXPECT_DOUBLE_EQ(p.reload_end_time, game_time + w.reload_time) << c.name;
        EXPECT_EQ(got, std::vector<Packet>{(Packet{MSG_WEAPON_RELOAD, LOCAL_SLOT, 0, 0})}) << c.name;
        EXPECT_EQ(p.clip, c.clip) << c.name << ": the server fills the clip";
        EXPECT_NE(key_state[key(ACTION_RELOAD)], 0) << "the key is not taken";
        // A whole-clip reload ties up the tool until it ends and leaves the scope; one that goes
        // shell by shell does neither, so the tool can still be changed meanwhile.
        if (w.reload_whole_clip) {
            EXPECT_DOUBLE_EQ(client_state.tool_switch_end, p.reload_end_time) << c.name;
            EXPECT_EQ(client_state.scoped, 0) << c.name;
            EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/semireload.wav"}) << c.name;
        } else {
            EXPECT_EQ(client_state.tool_switch_end, 0.0) << c.name;
            EXPECT_EQ(client_state.scoped, 1) << c.name;
            EXPECT_TRUE(sounds().empty()) << c.name << ": the server's steps bring the sounds";
        }
    }
}

TEST_F(ToolSelectionTest, TheColourKeysMoveThePaletteCursorEvery0_2s)
{
    client_state.selected_tool = TOOL_BLOCK;
    // The palette is 8 rows of 8, and each move wraps within its row or column: 7 right gives 0, 3
    // up gives 3 - 8 + 64 = 59, 60 down gives 68 - 64 = 4. From -1, where no entry is chosen, left
    // is expected to land on 3.
    const struct {
        int32_t from;
        int action;
        int32_t to;
    } cases[] = {
        {7, ACTION_CUBE_COLOR_RIGHT, 0},  {3, ACTION_CUBE_COLOR_UP, 59}, {60, ACTION_CUBE_COLOR_DOWN, 4},
        {15, ACTION_CUBE_COLOR_RIGHT, 8}, {8, ACTION_CUBE_COLOR_LEFT, 15}, {-1, ACTION_CUBE_COLOR_LEFT, 3},
    };
    for (const auto& c : cases) {
        client_state.palette_index = c.from;
        // The previous move set this 0.2 s ahead, which would hold back the move of this case.
        client_state.tool_switch_end = 0.0;
        memset(key_state, 0, sizeof key_state);
        hold(key(c.action));
        step();
        EXPECT_EQ(client_state.palette_index, c.to) << c.from;
        EXPECT_EQ(client_state.block_color, block_palette.colors[c.to]) << c.from;
        EXPECT_DOUBLE_EQ(client_state.tool_switch_end, game_time + 0.2);
        EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/switch.wav"});
    }
    // Held: the next move once the 0.2 s have passed.
    step();
    // The last case ended on 3 with the left key still down; the clock has not moved since, so
    // this step must change nothing.
    EXPECT_EQ(client_state.palette_index, 3);
    set_time(game_time + 0.21);
    step();
    EXPECT_EQ(client_state.palette_index, 2);
}

TEST_F(ToolSelectionTest, TheRightButtonPicksAColourFromTheMap)
{
    client_state.selected_tool = TOOL_BLOCK;
    // z grows downwards, so a positive z looks at the ground.
    const float down[3] = {0.6f, 0.0f, 0.8f};
    set_player_orientation(&local(), down);
    step(0, 2);
    // A colour taken from the map belongs to no palette entry, so the cursor becomes -1.
    EXPECT_EQ(client_state.palette_index, -1);
    EXPECT_EQ(client_state.block_color, FIXTURE_GROUND_COLOR & 0xFFFFFFu) << "the shade byte is dropped";

    client_state.palette_index = 5;
    client_state.block_color = block_palette.colors[5];
    // Cleared so that a delay still running cannot be the reason why nothing is picked.
    client_state.tool_switch_end = 0.0;
    const float sky[3] = {1.0f, 0.0f, -0.5f};
    set_player_orientation(&local(), sky);
    // Releases the button, so that the next step sees a new press and not the one held since the
    // first pick.
    step(0, 0);
    step(0, 2);
    EXPECT_EQ(client_state.palette_index, 5) << "a ray into the sky picks nothing";
    EXPECT_EQ(client_state.block_color, block_palette.colors[5]);
}
