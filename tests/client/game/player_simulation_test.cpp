/*
 * Runs the per-frame simulation of the players on a small test map and checks what comes out of
 * it: movement, sounds, view axes, the render step and the fall of dead bodies. Most tests put a
 * player into a state, call simulate for a frame and compare his record and the sounds made.
 * Taking the sounds also empties the list, so a later check sees just what came after. The mouse
 * look tests call apply_mouse_look directly where they need the turn it reports. Down is +z
 * throughout, so a lift is subtracted.
 */
#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/player_simulation.h"
#include "engine/platform/sound.h"
#include "engine/render/render_target.h"
#include "shared/clock.h"
#include "shared/geometry.h"
#include "shared/random.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/client/game/local_player_fixture.h"

namespace {

using PlayerSimulationTest = LocalPlayerTest;

// With the same vector twice this gives the squared length, with two axes the cosine of their
// angle; the orthonormality test uses it both ways.
float dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}


} // namespace

// The local player is simulated whenever he has a team, even with in_range 0. Others need a
// connection, a team and in_range together, and the last three rows each take one of these away.
TEST_F(PlayerSimulationTest, WhoIsSimulated)
{
    const struct {
        const char* name;
        int slot;
        int connected;
        int team;
        int in_range;
        bool moves;
    } cases[] = {
        {"the local player, joined", LOCAL_SLOT, 1, 0, 0, true},
        {"the local player, spectating", LOCAL_SLOT, 1, TEAM_NONE, 1, false},
        {"another player in range", 3, 1, 1, 1, true},
        {"another player out of range", 3, 1, 1, 0, false},
        {"another player without a team", 3, 1, TEAM_NONE, 1, false},
        {"a free slot", 3, 0, 1, 1, false},
    };
    for (const auto& c : cases) {
        if (c.slot != LOCAL_SLOT)
            add_player(c.slot, 1, 300.5f, 250.5f);
        Player& p = players[c.slot];
        p.connected = c.connected;
        p.team = c.team;
        p.in_range = c.in_range;
        p.key_forward = 1;
        // A step is due at once, so a player who is simulated is heard within the 30 frames as
        // well as seen to move.
        p.next_footstep_time = 0.0;
        const float x = p.position[0];
        for (int frame = 0; frame < 30; frame++)
            simulate();
        EXPECT_EQ(p.position[0] != x, c.moves) << c.name;
        const std::vector<std::string> heard = sound_paths();
        EXPECT_EQ(!heard.empty(), c.moves) << c.name << ": footsteps only from those simulated";
        // Undoes the row's changes. The other slot is freed, as its footsteps would otherwise be
        // heard in the next row.
        p.key_forward = 0;
        p.connected = 1;
        p.team = 0;
        if (c.slot != LOCAL_SLOT)
            p.connected = 0;
    }
}

// The speed at touchdown picks the sounds: 0.1 is silent, 0.3 gives the landing, and 0.7 adds the
// hurt sound after it. Wading swaps the jump sound for another.
TEST_F(PlayerSimulationTest, JumpAndLandingSounds)
{
    const struct {
        const char* name;
        float fall_speed;
        int wading;
        int jump;
        std::vector<std::string> heard;
    } cases[] = {
        {"a soft landing", 0.1f, 0, 0, {}},
        {"a landing", 0.3f, 0, 0, {"wav/land.wav"}},
        {"a landing that hurts", 0.7f, 0, 0, {"wav/land.wav", "wav/fallhurt.wav"}},
        {"a jump", 0.0f, 0, 1, {"wav/jump.wav"}},
        {"a jump out of the water", 0.0f, 1, 1, {"wav/waterjump.wav"}},
    };
    for (const auto& c : cases) {
        spawn_player(LOCAL_SLOT, 256.5f, 256.5f);
        Player& p = local();
        // A player standing on the ground is declared airborne with a downward speed, so the very
        // next frame is his landing and no fall has to be simulated.
        if (c.fall_speed > 0.0f) {
            p.airborne = 1;
            p.velocity[2] = c.fall_speed;
        }
        p.wading = c.wading;
        p.key_jump = c.jump;
        simulate();
        EXPECT_EQ(sound_paths(), c.heard) << c.name;
    }
}

// Another player's landing has to come from where he is, so the sound carries his eye position and
// a gain.
TEST_F(PlayerSimulationTest, LandingSoundsArePlayedAtAnotherPlayersEye)
{
    Player& other = add_player(4, 1, 240.5f, 256.5f);
    other.airborne = 1;
    other.velocity[2] = 0.3f;
    simulate();
    const std::vector<PlayedSound> heard = sounds();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].path, "wav/land.wav");
    EXPECT_TRUE(heard[0].positioned);
    EXPECT_FLOAT_EQ(heard[0].position[0], other.eye[0]);
    EXPECT_NEAR(heard[0].gain, gain_of_volume(-500), 1e-5);
}

// A step needs a walking key, ground contact, enough speed, no sneaking and a timer that has run
// out. The next one is then due 0.512 s after the current frame, not after the old due time, so a
// late step does not bring the following one forward. The sound's number depends on the time: 1125
// ms gives 2, 1500 gives 1 and 1375 gives 4, which fits the remainder by four plus one.
TEST_F(PlayerSimulationTest, Footsteps)
{
    const struct {
        const char* name;
        float x, y;       // where he walks
        int sneak;
        float lift;       // above the ground: in the air
        double timer;     // next_footstep_time minus the frame's time
        float speed;      // along x
        int time_ms;      // of the frame (whole milliseconds in binary)
        const char* heard;
    } cases[] = {
        {"walking", 256.5f, 256.5f, 0, 0.0f, -0.01, 0.25f, 1125, "wav/footstep2.wav"},
        {"the step's number", 256.5f, 256.5f, 0, 0.0f, -0.01, 0.25f, 1500, "wav/footstep1.wav"},
        {"wading", FIXTURE_WATER_X, FIXTURE_WATER_Y, 0, 0.0f, -0.01, 0.25f, 1375, "wav/wade4.wav"},
        {"too early", 256.5f, 256.5f, 0, 0.0f, 0.01, 0.25f, 1125, nullptr},
        {"sneaking", 256.5f, 256.5f, 1, 0.0f, -0.01, 0.25f, 1125, nullptr},
        {"in the air", 256.5f, 256.5f, 0, 5.0f, -0.01, 0.25f, 1125, nullptr},
        {"too slow", 256.5f, 256.5f, 0, 0.0f, -0.01, 0.05f, 1125, nullptr},
    };
    for (const auto& c : cases) {
        spawn_player(LOCAL_SLOT, c.x, c.y);
        Player& p = local();
        // Settle on the ground (or the water's floor) first.
        for (int frame = 0; frame < 120; frame++)
            simulate();
        p.position[2] -= c.lift;
        p.velocity[0] = c.speed;
        p.key_forward = 1;
        p.key_sneak = c.sneak;
        // Throws away whatever was heard while he settled.
        sounds();
        const double now = c.time_ms / 1000.0;
        // Clock and frame time are set by hand and simulate_players is called directly, so that
        // the frame falls on exactly the millisecond that the row names.
        frame_time = 1.0 / 60.0;
        set_time(now);
        p.next_footstep_time = now + c.timer;
        const double armed = p.next_footstep_time;
        simulate_players();
        const std::vector<std::string> heard = sound_paths();
        if (c.heard) {
            EXPECT_EQ(heard, std::vector<std::string>{c.heard}) << c.name;
            EXPECT_DOUBLE_EQ(p.next_footstep_time, now + 0.512) << c.name;
        } else {
            // A step that was held back leaves the timer alone, so it comes as soon as the
            // obstacle is gone.
            EXPECT_TRUE(heard.empty()) << c.name << ": " << (heard.empty() ? "" : heard[0]);
            EXPECT_DOUBLE_EQ(p.next_footstep_time, armed) << c.name << ": the timer waits";
        }
        p.key_forward = p.key_sneak = 0;
    }
}

// One mouse count turns by 0.0025 radians: 40 counts give 0.1, or 0.05 in the scope, and 20 counts
// down give 0.05 of pitch. Inverting y flips the pitch.
TEST_F(PlayerSimulationTest, MouseLookTurnsByTheFactorHalvedInTheScope)
{
    const struct {
        int scoped;
        int invert_y;
        int dx, dy;
        float yaw, pitch;
    } cases[] = {
        {0, 0, 40, 0, 0.1f, 0.0f},
        {1, 0, 40, 0, 0.05f, 0.0f},
        {0, 0, 0, 20, 0.0f, 0.05f},
        {0, 1, 0, 20, 0.0f, -0.05f},
    };
    for (const auto& c : cases) {
        spawn_player(LOCAL_SLOT, 256.5f, 256.5f);
        client_state.scoped = c.scoped;
        client_config.invert_y = c.invert_y;
        client_state.mouse.dx = c.dx;
        client_state.mouse.dy = c.dy;
        simulate();
        const Player& p = local();
        // Team 0 looks along +x with strafe +y; a positive pitch looks down.
        EXPECT_NEAR(p.forward[0], std::cos(c.yaw) * std::cos(c.pitch), 1e-5);
        EXPECT_NEAR(p.forward[1], std::sin(c.yaw), 1e-5);
        EXPECT_NEAR(p.forward[2], std::sin(c.pitch), 1e-5);
        EXPECT_NEAR(p.strafe[2], 0.0f, 1e-6) << "the view stays level";
    }
}

// The z part of the height axis shrinks towards 0 as the view nears the vertical. A pitch that
// would bring it below 0.05 is dropped whole, while the yaw of the same frame still applies.
TEST_F(PlayerSimulationTest, ThePitchStopsShortOfVertical)
{
    const struct {
        float height_z;
        bool pitch_applies;
    } cases[] = {
        {0.06f, false}, // 0.06 - 0.02 = 0.04 < 0.05
        {0.5f, true},
    };
    for (const auto& c : cases) {
        Player& p = local();
        // Looking up: forward (cos a, 0, -sin a), height (sin a, 0, cos a).
        const float a = std::acos(c.height_z);
        set_vector(p.forward, std::cos(a), 0.0f, -std::sin(a));
        set_vector(p.strafe, 0.0f, 1.0f, 0.0f);
        set_vector(p.height, std::sin(a), 0.0f, std::cos(a));
        client_state.mouse.dx = 40;
        client_state.mouse.dy = -8; // pitch -0.02: upwards
        ViewTurn turn = {0.0f, 0.0f};
        apply_mouse_look(&p, &turn);
        // Near the vertical the yaw is scaled down by the root of 1 minus the fourth power of the
        // forward's z. At height_z 0.06 that factor is about 0.085, so 0.1 turns the view by about
        // 0.0085. The reported yaw_change stays at 0.1.
        const float yaw = 0.1f * std::sqrt(1.0f - std::pow(std::sin(a), 4.0f));
        if (c.pitch_applies) {
            EXPECT_FLOAT_EQ(turn.pitch_change, -0.02f);
        } else {
            EXPECT_EQ(turn.pitch_change, 0.0f);
            EXPECT_NEAR(p.forward[0], std::cos(a) * std::cos(yaw), 1e-5);
            EXPECT_NEAR(p.forward[1], std::sin(yaw), 1e-5);
            EXPECT_NEAR(p.forward[2], -std::sin(a) * std::cos(yaw), 1e-5);
        }
        EXPECT_FLOAT_EQ(turn.yaw_change, 0.1f) << "the turn keeps the unscaled yaw";
    }
}

// The axes carry over from frame to frame and are not reset, so rounding errors would add up over
// the run if the look code did not correct them. The wild frames reach up to 100000 counts, which
// at 0.0025 is 250 radians in one go.
TEST_F(PlayerSimulationTest, TenThousandRandomMouseFramesKeepTheAxesOrthonormal)
{
    seed_random(99);
    Player& p = local();
    for (int frame = 0; frame < 10000; frame++) {
        // Mostly ordinary moves, now and then a wild one.
        const int scale = frame % 97 == 0 ? 100000 : 300;
        client_state.mouse.dx = next_random() % (2 * scale + 1) - scale;
        client_state.mouse.dy = next_random() % (2 * scale + 1) - scale;
        client_state.scoped = frame % 5 == 0;
        ViewTurn turn = {0.0f, 0.0f};
        apply_mouse_look(&p, &turn);
        const float* axes[3] = {p.strafe, p.height, p.forward};
        // Finite values are checked first, then unit length, then the right angle to the axes that
        // follow, so each pair is tested once. The assertions stop at the first bad frame, whose
        // number they print.
        for (int i = 0; i < 3; i++) {
            for (int k = 0; k < 3; k++)
                ASSERT_TRUE(std::isfinite(axes[i][k])) << "frame " << frame;
            ASSERT_NEAR(dot(axes[i], axes[i]), 1.0f, 1e-4) << "frame " << frame;
            for (int j = i + 1; j < 3; j++)
                ASSERT_NEAR(dot(axes[i], axes[j]), 0.0f, 1e-4) << "frame " << frame;
        }
        ASSERT_NEAR(p.strafe[2], 0.0f, 1e-4) << "frame " << frame;
    }
}

// A larger render_step goes with slow frames in which the view moves. At 0.019 s it stays 1 even
// during a fast turn. At 0.05 s it is 1 at rest, 2 in the air, 8 for 24 counts (0.06 radians) and
// 24 for 400 counts (1 radian).
TEST_F(PlayerSimulationTest, RenderStep)
{
    const struct {
        const char* name;
        double dt;
        float lift;
        int dx;
        int step;
    } cases[] = {
        {"a fast frame", 0.019, 0.0f, 400, 1},
        {"standing still", 0.05, 0.0f, 0, 1},
        {"in the air", 0.05, 5.0f, 0, 2},
        {"turning by 0.06", 0.05, 0.0f, 24, 8},
        {"turning fast", 0.05, 0.0f, 400, 24},
    };
    for (const auto& c : cases) {
        spawn_player(LOCAL_SLOT, 256.5f, 256.5f);
        for (int frame = 0; frame < 60; frame++)
            simulate();
        local().position[2] -= c.lift;
        client_state.mouse.dx = c.dx;
        simulate(c.dt);
        EXPECT_EQ(render_step, c.step) << c.name;
        // Cleared so that the next row's settling frames do not turn the view.
        client_state.mouse.dx = 0;
    }
}

// The body starts 0.1 above the ground and moves into it within the frame. Its fall speed first
// grows by half the frame time, to about 0.508, then turns and keeps a quarter: about -0.127. The
// sideways speed is quartered but keeps its direction.
TEST_F(PlayerSimulationTest, ADeadBodyBouncesOffTheGround)
{
    Player& other = add_player(5, 1, 250.5f, 250.5f);
    other.alive = 0;
    set_vector(other.eye, 250.5f, 250.5f, 39.9f);
    set_vector(other.velocity, 0.1f, 0.0f, 0.5f);
    simulate();
    const float vz = 0.5f + 0.5f / 60.0f;
    EXPECT_NEAR(other.velocity[2], -vz * 0.25f, 1e-6) << "z reversed, three quarters of the speed lost";
    EXPECT_NEAR(other.velocity[0], 0.025f, 1e-6);
    EXPECT_FLOAT_EQ(other.eye[2], 39.9f) << "the step is undone";
    EXPECT_TRUE(sounds().empty()) << "other bodies bounce without a sound";
}

TEST_F(PlayerSimulationTest, TheDeathCameraEndsWhenTheBodyComesToRest)
{
    Player& p = local();
    p.alive = 0;
    client_state.death_camera = 1;
    set_vector(client_state.death_spin_axis, 0.0f, 0.0f, 1.0f);
    set_vector(p.eye, 256.5f, 256.5f, 39.9f);
    set_vector(p.velocity, 0.0f, 0.0f, 0.5f);
    // Copies of the view axes, since simulate changes them in place. Any one differing is enough:
    // the spin axis is z, and an axis parallel to it does not move.
    float axes[3][3];
    memcpy(axes[0], p.strafe, sizeof axes[0]);
    memcpy(axes[1], p.height, sizeof axes[1]);
    memcpy(axes[2], p.forward, sizeof axes[2]);
    simulate();
    EXPECT_EQ(client_state.death_camera, 1);
    EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/bounce.wav"});
    EXPECT_TRUE(memcmp(axes[0], p.strafe, sizeof axes[0]) != 0 || memcmp(axes[1], p.height, sizeof axes[1]) != 0 ||
                memcmp(axes[2], p.forward, sizeof axes[2]) != 0)
        << "the view tumbles";
    // Almost on the ground and slow: 0.03 grows to about 0.038 and leaves under 0.01 after the
    // bounce, which counts as rest and ends the camera.
    set_vector(p.eye, 256.5f, 256.5f, 39.99f);
    set_vector(p.velocity, 0.0f, 0.0f, 0.03f);
    simulate();
    EXPECT_EQ(client_state.death_camera, 0);
    EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/bounce.wav"}) << "the last bounce sounds too";
    const float eye_z = p.eye[2];
    simulate();
    EXPECT_EQ(p.eye[2], eye_z) << "at rest nothing moves the body";
}
