/*
 * Runs the local player's input step frame by frame and checks three results together: the
 * player's fields, the sounds and the InputData packets sent. Keys are set straight in the key
 * state and buttons are passed to the read helper, which also carries both over as the previous
 * frame's. A packet is expected when the flags change and not while they stay the same. Time
 * stands still unless a test sets it, so timers can be compared with fixed sums.
 */
#include "client/game/client_state.h"
#include "client/game/key_bindings.h"
#include "client/game/key_checks.h"
#include "client/game/movement_input.h"
#include "engine/platform/keyboard.h"
#include "shared/clock.h"
#include "shared/messages.h"

#include <cstring>
#include <string>
#include <vector>

#include "tests/client/game/local_player_fixture.h"

namespace {

constexpr uint32_t LEFT = 1, RIGHT = 2;

class MovementInputTest : public LocalPlayerTest {
protected:
    // One frame's input step for the local player.
    void read(uint32_t buttons)
    {
        // The old buttons must be saved before they are overwritten, because a click is told from
        // a held button by comparing the two.
        client_state.prev_mouse_buttons = client_state.mouse.buttons;
        client_state.mouse.buttons = buttons;
        read_player_input();
        // Done after the step, as at the end of a frame. Without it a held key would look newly
        // pressed at every call.
        memcpy(prev_key_state, key_state, sizeof key_state);
    }

    static int key(int action) { return key_bindings.keys[action]; }

    // The flags byte of every InputData sent since the last call.
    std::vector<int> sent_flags()
    {
        std::vector<int> flags;
        for (const Packet& p : sent()) {
            EXPECT_EQ(p.size(), 8u);
            EXPECT_EQ(p[0], MSG_INPUT_DATA);
            // A failed size check does not stop the loop, so this keeps a short packet's flags
            // byte from being read.
            if (p.size() == 8)
                flags.push_back(p[4]);
        }
        return flags;
    }
};

} // namespace

// Each row gives the state before one frame and what the frame must make of it. A packet is due
// exactly when key_use changes: letting go takes it from 1 to 0 and sends, while a click on an
// empty clip leaves it at 0 and sends nothing. A whole-clip reload blocks the tools, but the
// shotgun's gives way to the shot.
TEST_F(MovementInputTest, WhenTheButtonsUseTheTool)
{
    const double now = 200.0;
    const struct {
        const char* name;
        uint32_t before, buttons;
        int32_t tool, weapon, clip;
        double reload_end, switch_end;
        int use_before;
        int use, digging;
        bool empty_sound, hint;
        bool sends;
    } cases[] = {
        {"a click with the gun", 0, LEFT, TOOL_WEAPON, WEAPON_SEMI, 10, 0, 0, 0, 1, 0, false, false, true},
        {"the right button digs", 0, RIGHT, TOOL_SPADE, WEAPON_SEMI, 10, 0, 0, 0, 1, 1, false, false, true},
        {"both buttons swing", 0, LEFT | RIGHT, TOOL_SPADE, WEAPON_SEMI, 10, 0, 0, 0, 1, 0, false, false, true},
        {"the right button with the gun", RIGHT, RIGHT, TOOL_WEAPON, WEAPON_SEMI, 10, 0, 0, 0, 0, 0, false, false, false},
        {"a held use keeps its start", LEFT, RIGHT, TOOL_SPADE, WEAPON_SEMI, 10, 0, 0, 1, 1, 0, false, false, false},
        {"a click on an empty clip", 0, LEFT, TOOL_WEAPON, WEAPON_SEMI, 0, 0, 0, 0, 0, 0, true, true, false},
        {"holding on an empty clip", LEFT, LEFT, TOOL_WEAPON, WEAPON_SEMI, 0, 0, 0, 1, 0, 0, false, false, true},
        {"a click during a switch", 0, LEFT, TOOL_WEAPON, WEAPON_SEMI, 10, 0, now + 0.3, 0, 0, 0, true, false, false},
        {"a click during a whole-clip reload", 0, LEFT, TOOL_WEAPON, WEAPON_SEMI, 4, now + 1, now + 1, 0, 0, 0, true,
         false, false},
        {"building during a whole-clip reload", 0, LEFT, TOOL_BLOCK, WEAPON_SMG, 4, now + 1, 0, 0, 0, 0, false, false,
         false},
        {"a shell-by-shell reload gives way", 0, LEFT, TOOL_WEAPON, WEAPON_SHOTGUN, 3, now + 1, 0, 0, 1, 0, false,
         false, true},
        {"letting go", LEFT, 0, TOOL_WEAPON, WEAPON_SEMI, 10, 0, 0, 1, 0, 0, false, false, true},
    };
    for (const auto& c : cases) {
        set_time(now);
        Player& p = local();
        client_state.selected_tool = c.tool;
        // End times of 0 mean that no switch or reload is running; the rows use now + 0.3 or now +
        // 1 for one still in progress.
        client_state.tool_switch_end = c.switch_end;
        client_state.empty_clip_hint_end = 0.0;
        // Becomes the previous frame's buttons inside read, so a row with LEFT both before and now
        // is a hold, not a click.
        client_state.mouse.buttons = c.before;
        p.weapon = c.weapon;
        p.clip = c.clip;
        p.reload_end_time = c.reload_end;
        p.key_use = c.use_before;
        p.digging = 0;
        p.key_sneak = 0;
        client_state.scoped = 0;
        read(c.buttons);
        EXPECT_EQ(p.key_use, c.use) << c.name;
        EXPECT_EQ(p.digging, c.digging) << c.name;
        const std::vector<std::string> heard = sound_paths();
        EXPECT_EQ(!heard.empty() && heard[0] == "wav/empty.wav", c.empty_sound) << c.name;
        // The hint lasts 0.4 seconds, to 200.4 here, and appears for a fresh click on an empty
        // clip but not for a held button.
        EXPECT_EQ(client_state.empty_clip_hint_end, c.hint ? now + 0.4 : 0.0) << c.name;
        const std::vector<int> flags = sent_flags();
        EXPECT_EQ(flags.size(), c.sends ? 1u : 0u) << c.name;
        if (!flags.empty()) {
            EXPECT_EQ(flags[0], c.use ? INPUT_USE : 0) << c.name;
        }
        // Of the rows, only the shotgun one both uses the tool and starts with a reload running.
        if (c.use && c.reload_end != 0.0) {
            EXPECT_EQ(p.reload_end_time, 0.0) << c.name << ": using a tool stops a shell-by-shell reload";
        }
        p.key_use = 0;
        client_state.mouse.buttons = 0;
    }
}

// With opposite keys held, forward and left win. Letting go of forward uncovers the backward key
// that was down all along, which is a change of flags and so sends a packet.
TEST_F(MovementInputTest, MovementKeysForwardOverBackLeftOverRight)
{
    Player& p = local();
    set_time(300.0);
    hold(key(ACTION_MOVE_FORWARD));
    hold(key(ACTION_MOVE_BACKWARD));
    hold(key(ACTION_MOVE_LEFT));
    hold(key(ACTION_MOVE_RIGHT));
    read(0);
    EXPECT_EQ(sent_flags(), std::vector<int>{INPUT_FORWARD | INPUT_LEFT});
    EXPECT_DOUBLE_EQ(p.next_footstep_time, 300.256) << "the first step a quarter second after the start";

    set_time(301.0);
    read(0);
    EXPECT_TRUE(sent_flags().empty()) << "held keys send nothing more";
    hold(key(ACTION_MOVE_FORWARD), 0);
    read(0);
    EXPECT_EQ(sent_flags(), std::vector<int>{INPUT_BACKWARD | INPUT_LEFT});
    // The change of direction restarts the footstep timer from the current time: 301.0 + 0.256.
    EXPECT_DOUBLE_EQ(p.next_footstep_time, 301.256);

    set_time(302.0);
    for (int action : {ACTION_MOVE_BACKWARD, ACTION_MOVE_LEFT, ACTION_MOVE_RIGHT})
        hold(key(action), 0);
    read(0);
    EXPECT_EQ(sent_flags(), std::vector<int>{0});
    EXPECT_DOUBLE_EQ(p.next_footstep_time, 301.256) << "stopping leaves the timer";
}

TEST_F(MovementInputTest, AJumpIsOnePressOnTheGround)
{
    Player& p = local();
    hold(key(ACTION_JUMP));
    read(0);
    EXPECT_EQ(p.key_jump, 1);
    // Clearing the key makes one press give one jump, even if it is held until landing.
    EXPECT_EQ(key_state[key(ACTION_JUMP)], 0) << "the press is consumed";
    EXPECT_EQ(sent_flags(), std::vector<int>{INPUT_JUMP});
    // No movement step runs here to use up the jump, so the test clears it before trying again in
    // the air.
    p.key_jump = 0;
    p.airborne = 1;
    hold(key(ACTION_JUMP));
    read(0);
    EXPECT_EQ(p.key_jump, 0) << "no jump in the air";
    EXPECT_TRUE(sent_flags().empty());
}

// Heights grow downward, so crouching on the ground adds 0.9 to z and standing up takes it off
// again. In the air the position stays put and only the flag changes.
TEST_F(MovementInputTest, CrouchingSinksTheBodyOnlyOnTheGround)
{
    Player& p = local();
    const float z = p.position[2];
    hold(key(ACTION_CROUCH));
    read(0);
    EXPECT_EQ(p.key_crouch, 1);
    EXPECT_FLOAT_EQ(p.position[2], z + 0.9f);
    EXPECT_EQ(sent_flags(), std::vector<int>{INPUT_CROUCH});
    hold(key(ACTION_CROUCH), 0);
    read(0);
    EXPECT_EQ(p.key_crouch, 0);
    EXPECT_FLOAT_EQ(p.position[2], z);
    EXPECT_EQ(sent_flags(), std::vector<int>{0});

    p.airborne = 1;
    p.position[2] = z - 5.0f;
    hold(key(ACTION_CROUCH));
    read(0);
    EXPECT_EQ(p.key_crouch, 1);
    EXPECT_FLOAT_EQ(p.position[2], z - 5.0f) << "in the air the legs draw up";
    hold(key(ACTION_CROUCH), 0);
    read(0);
    EXPECT_EQ(p.key_crouch, 0);
    EXPECT_FLOAT_EQ(p.position[2], z - 5.0f) << "and stretch down again";
}

// Crouched, the body is at 40 - 1.35 = 38.65. Standing up would lift it to 37.75, inside the
// ceiling voxel that fills 37 to 38, so he stays down although the key is up.
TEST_F(MovementInputTest, UnderALowCeilingHeStaysCrouched)
{
    Player& p = local();
    // Crouched on the ground under the ceiling voxel at z 37.
    const float crouched[3] = {FIXTURE_CEILING_X, FIXTURE_CEILING_Y, (float)FIXTURE_GROUND_Z - 1.35f};
    memcpy(p.position, crouched, sizeof crouched);
    p.key_crouch = 1;
    p.airborne = 0;
    read(0);
    EXPECT_EQ(p.key_crouch, 1);
    EXPECT_FLOAT_EQ(p.position[2], crouched[2]);
    EXPECT_TRUE(sent_flags().empty());
    // This gives x 435.5, past the ceiling's last column at 429, so the next frame lets him stand
    // without a new key event.
    p.position[0] = FIXTURE_CEILING_X + 10.0f; // out from under it
    read(0);
    EXPECT_EQ(p.key_crouch, 0);
    EXPECT_FLOAT_EQ(p.position[2], crouched[2] - 0.9f);
    EXPECT_EQ(sent_flags(), std::vector<int>{0});
}

TEST_F(MovementInputTest, SneakingByKeyOrScope)
{
    Player& p = local();
    hold(key(ACTION_SNEAK));
    read(0);
    EXPECT_EQ(sent_flags(), std::vector<int>{INPUT_SNEAK});
    hold(key(ACTION_SNEAK), 0);
    read(0);
    EXPECT_EQ(p.key_sneak, 0);
    // Empties the packet record of the release.
    sent_flags();
    client_state.selected_tool = TOOL_WEAPON;
    read(RIGHT);
    EXPECT_EQ(client_state.scoped, 1);
    EXPECT_EQ(p.key_sneak, 1) << "the scope sneaks";
    hold(key(ACTION_CROUCH));
    // The right button is still held, so the scope does not toggle again and goes on setting the
    // sneak flag.
    read(RIGHT);
    EXPECT_EQ(p.key_sneak, 1) << "crouching keeps the sneak flag";
}

// A whole-clip reload blocks the scope, and the shotgun's reload does not.
TEST_F(MovementInputTest, TheRightButtonTogglesTheScopeOncePerPress)
{
    client_state.selected_tool = TOOL_WEAPON;
    Player& p = local();
    const struct {
        int32_t weapon;
        bool reloading;
        bool toggles;
    } cases[] = {
        {WEAPON_SEMI, false, true},
        {WEAPON_SEMI, true, false},
        {WEAPON_SMG, true, false},
        {WEAPON_SHOTGUN, true, true},
    };
    for (const auto& c : cases) {
        p.weapon = c.weapon;
        p.reload_end_time = c.reloading ? game_time + 1.0 : 0.0;
        client_state.scoped = 0;
        // A frame with no buttons makes the next one a fresh press. The second frame with the
        // button held must not toggle again, or the scope would be back at 0.
        read(0);
        read(RIGHT);
        read(RIGHT);
        EXPECT_EQ(client_state.scoped, c.toggles ? 1 : 0) << c.weapon << (c.reloading ? " reloading" : "");
    }
}

TEST_F(MovementInputTest, KeyPressedIsTheEdgeOnly)
{
    memset(prev_key_state, 0, sizeof prev_key_state);
    hold(0x13);
    EXPECT_EQ(key_pressed(0x13), 1);
    // With the key down in both states there is no edge any more.
    memcpy(prev_key_state, key_state, sizeof key_state);
    EXPECT_EQ(key_pressed(0x13), 0) << "held over frames";
    // Codes just outside 0..255, such as -1 and 256, must count as not pressed.
    EXPECT_EQ(key_pressed(-1), 0);
    EXPECT_EQ(key_pressed(256), 0);
}
