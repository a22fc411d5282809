/*
 * Draws one player built from coloured boxes and reads his pose, shade and load from where each
 * colour appears. SetUp places him on flat ground; a test then changes his fields or the ground's
 * shade, calls draw and searches the frame. Expected positions come from the projection, 400
 * pixels times offset over depth around the centre. The last test calls the ground light functions
 * directly on a map of its own.
 */
#include "client/presentation/player_models.h"

#include "client/presentation/ground_light.h"
#include "engine/map/map_query.h"
#include "tests/client/presentation/drawing_fixture.h"

namespace {

constexpr uint32_t HEAD = 0xFE0000, TORSO = 0x00FE00, LEG = 0x0000FE, DEAD = 0xFEFE00, TOOL_GREY = 0x7F7F7F;
constexpr float DEPTH = 10.0f;
constexpr int GROUND = 60;

// The camera looks along +y from (100.5, 200.5, 30); the figure stands
// DEPTH ahead, looking along +x, so he is seen from his side.
class PlayerModelTest : public DrawingTest {
protected:
    Player* figure = &players[1];

    void SetUp() override
    {
        DrawingTest::SetUp();
        load_flat_map(GROUND, 0x7F808080);
        install_box(MODEL_PLAYERHEAD_B, 6, 6, 6, 3, 3, 6, HEAD);
        install_box(MODEL_PLAYERTORSO_B, 8, 4, 8, 4, 2, 0, TORSO);
        install_box(MODEL_PLAYERLEG_B, 3, 3, 12, 1.5f, 1.5f, 0.5f, LEG);
        install_box(MODEL_PLAYERDEAD_B, 20, 6, 4, 10, 3, 2, DEAD);
        // Held well ahead of the arms, so it shows beside the body.
        install_box(MODEL_BLOCK_3, 3, 3, 3, 1.5f, -20, 1.5f, TOOL_GREY);
        init_player_slot(figure, TOOL_SPADE, WEAPON_SEMI, 1, 0, 0, DEFAULT_BLOCK_COLOR, "figure");
        figure->sprite_models[PLAYER_SPRITE_ARMS] = -1; // no arms: nothing hides the tool
        // Without a tool model the plain body tests see only the body; tests that need a tool set
        // one.
        figure->sprite_models[PLAYER_SPRITE_TOOL] = -1;
        set_player_look(figure, 100.5f, 200.5f + DEPTH, 30.0f, 1.0f, 0.0f);
        set_ground_shade(127);
    }

    // Sets the shade in the top byte of the voxel under the figure and keeps its colour. The
    // column (100, 210) is the one he stands over, so moving him would need a new column here.
    void set_ground_shade(uint32_t shade)
    {
        const int x = 100, y = 210;
        uint32_t color = 0;
        ASSERT_EQ(get_floor_z(x, y, 30), GROUND);
        ASSERT_TRUE(get_voxel_color(x, y, GROUND, &color));
        ASSERT_TRUE(set_stored_color(x, y, GROUND, (color & 0xFFFFFF) | shade << 24));
    }

    void draw()
    {
        fill(0);
        // The view is set up before the frame buffer is locked, and the pixels are searched only
        // after it is unlocked.
        begin_world_frame(100.5f, 200.5f, 30.0f, 0.0f, 1.0f);
        ASSERT_EQ(lock_frame_buffer(nullptr, nullptr), 1);
        draw_player_model(figure, 0);
        unlock_frame_buffer();
    }

    static int middle(const ScreenBox& b) { return (b.top + b.bottom) / 2; }
};

TEST_F(PlayerModelTest, HeadAboveTorsoAboveLegsAndCrouchedLegsRise)
{
    draw();
    ScreenBox head = find_color(HEAD), torso = find_color(TORSO), legs = find_color(LEG);
    ASSERT_FALSE(head.empty());
    ASSERT_FALSE(torso.empty());
    ASSERT_FALSE(legs.empty());
    // Screen rows grow downward, so a smaller middle is higher up.
    EXPECT_LT(middle(head), middle(torso));
    EXPECT_LT(middle(torso), middle(legs));
    EXPECT_LE(head.bottom, torso.top + 1) << "the head sits on the torso";
    // The head's top is 0.3 units above the eye and its near face 0.3 closer: 300 - 400 * 0.3 /
    // 9.7 is about row 288.
    EXPECT_NEAR(head.top, 300 + 400 * -0.3f / (DEPTH - 0.3f), 2);

    figure->key_crouch = 1;
    draw();
    ScreenBox crouched = find_color(LEG);
    ASSERT_FALSE(crouched.empty());
    // The legs' front faces stand 0.4 units from the figure's axis.
    const float rise = 0.4f * 400 / (DEPTH - 0.4f), back = 0.3f * 400 / (DEPTH - 0.4f);
    EXPECT_NEAR(legs.bottom - crouched.bottom, rise, 2) << "0.4 higher";
    EXPECT_NEAR(crouched.left - legs.left, back, 2) << "0.3 further back, away from where he looks";
}

TEST_F(PlayerModelTest, GroundShadeTintsTheBody)
{
    set_ground_shade(63);
    draw();
    // 254 * 63 / 127 = 126, which is 0x7E.
    ScreenBox half = find_color(0x7E0000, 2);
    EXPECT_GT(half.count, 50) << "shade 63 gives about half the brightness of 127";
    EXPECT_TRUE(find_color(HEAD, 2).empty());
}

TEST_F(PlayerModelTest, HeldBlockShowsItsColourScaledByTheGround)
{
    figure->tool = TOOL_BLOCK;
    figure->sprite_models[PLAYER_SPRITE_TOOL] = MODEL_BLOCK_3;
    figure->block_color = 0x00FF00;
    draw();
    EXPECT_GT(find_color(0x00FF00).count, 20) << "green on full light";
    // The tint is shared state, so one left behind would colour the sprites drawn next.
    EXPECT_EQ(sprite_tint, NEUTRAL_TINT) << "the tint goes back after the block";

    set_ground_shade(63);
    draw();
    // 255 * 63 / 127 = 126.5, cut to 126.
    EXPECT_GT(find_color(0x007E00, 2).count, 20) << "green 126 on shade 63";
}

TEST_F(PlayerModelTest, ADeadPlayerIsOneBody)
{
    figure->alive = 0;
    // Tool and intel are both set up, so their absence below comes from his death and not from
    // missing data.
    figure->sprite_models[PLAYER_SPRITE_TOOL] = MODEL_BLOCK_3;
    match_state.mode = MODE_CTF;
    match_state.mode_object_count = 4;
    // The owner is a player's slot here, and the figure has slot 1.
    mode_objects[1].owner = 1; // he carries the enemy intel
    install_box(MODEL_INTEL_G, 4, 4, 4, 2, 2, 2, 0xFF00FF);
    draw();
    EXPECT_GT(find_color(DEAD).count, 100);
    for (uint32_t part : {HEAD, TORSO, LEG, TOOL_GREY, 0xFF00FFu})
        EXPECT_TRUE(find_color(part).empty()) << std::hex << part;

    figure->alive = 1;
    draw();
    EXPECT_GT(find_color(0xFF00FF).count, 10) << "alive, the carried intel is on his back";
}

TEST(GroundLight, LookupsOutsideTheMapFallBack)
{
    load_test_map(make_slab_map(50, 63, 0x40112233));
    uint32_t color = 0;
    ASSERT_TRUE(get_voxel_color(3, 4, 50, &color));
    // Repeats the shade in all three channels, as 0x40 gives 0x404040. It is read back from the
    // loaded map, so the test follows whatever shade is stored there.
    const uint32_t lit = (color >> 24) * 0x010101;
    struct Case {
        float x, y, z;
        uint32_t tint;
    } cases[] = {
        {3.5f, 4.5f, 20.0f, lit},                 // above the ground: the first solid voxel below
        {3.5f - 512, 4.5f + 1024, 20.0f, lit},    // the column is masked into the map
        {3.5f, 4.5f, 128.0f, NEUTRAL_TINT},       // not yet spawned
        {NAN, 4.5f, 20.0f, NEUTRAL_TINT},
        {3.5f, INFINITY, 20.0f, NEUTRAL_TINT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get_ground_tint(c.x, c.y, c.z), c.tint) << c.x << " " << c.y << " " << c.z;
    uint32_t edge = 0;
    ASSERT_TRUE(get_voxel_color(0, 4, get_floor_z(0, 4, 20), &edge));
    // The huge x is held at 2^30, a multiple of the map's width of 512, so masking leads to column
    // 0, whose shade was read above.
    EXPECT_EQ(get_ground_tint(1e30f, 4.5f, 20.0f), (edge >> 24) * 0x010101) << "a huge x is held, then masked";
    EXPECT_EQ(truncate_to_int(NAN), 0);
    EXPECT_EQ(truncate_to_int(-3e20f), -(1 << 30));
    // 255 * 255 / 127 is about 512, which would spill into the next channel if it were not held.
    EXPECT_EQ(scale_color_by_shade(0xFFFFFF, 255, 127.0f), 0xFFFFFFu) << "held at 255";
}

} // namespace
