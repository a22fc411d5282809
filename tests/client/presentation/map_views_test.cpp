/*
 * Checks the map image, the minimap and the full map against a map whose columns each have their
 * own colour, so a single pixel shows which column was drawn there. The fixture loads that map,
 * builds the image from it, and puts the local player near the west edge, where the minimap has to
 * wrap. Tests add teammates, tracers and mode objects around him, draw, and look for each kind by
 * its colour.
 */
#include "client/presentation/map_image.h"

#include "engine/map/map_query.h"
#include "engine/render/draw_2d.h"
#include "tests/client/presentation/drawing_fixture.h"

namespace {

constexpr uint32_t BACKGROUND = 0x404040;
constexpr uint32_t ICON_TINT = 0xFF00FF;
constexpr uint32_t TRACER_YELLOW = 0xFFF040;

// Every column's top voxel tells its own place: red x & 255, green y & 255,
// blue the high bits of both.
uint32_t column_color(int x, int y)
{
    // Column 459, 237 gives 0xCBED81. Blue stays between 0x80 and 0x83, so no column can be
    // mistaken for the background, the icon tint or the tracer yellow.
    return (uint32_t)(x & 255) << 16 | (uint32_t)(y & 255) << 8 | (uint32_t)(0x80 | (x >> 8) | (y >> 8) << 1);
}

Bitmap test_icon = {};
// Plain white, so the tinted icon shows up as exactly ICON_TINT and a whole one counts 9 pixels.
uint32_t test_icon_pixels[9] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};

// Stands in for the game mode's icon callback. It ignores which object is asked for, so tests tell
// the objects apart by place alone.
void give_test_icon(int, Bitmap** bitmap, uint32_t* tint)
{
    *bitmap = &test_icon;
    *tint = ICON_TINT;
}

class MapViewsTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        load_test_map(make_map_stream([](int, int) { return solid_bits(50, 64); },
                                      [](int x, int y, int) { return 0x7F000000 | column_color(x, y); }));
        // The image is made from the loaded voxels, so the map has to be there first.
        build_map_image();
        test_icon = {3, 3, test_icon_pixels};
        mode_handlers.map_icon = give_test_icon;
        place_local_player(10.5f, 300.5f, 47.5f, 0, -1);
        fill(BACKGROUND);
        uint32_t* pixels = nullptr;
        int pitch = 0;
        ASSERT_EQ(lock_frame_buffer(&pixels, &pitch), 1);
        set_draw_target(pixels, pitch, FRAME_W, FRAME_H);
        unlock_frame_buffer();
    }

    // The offset is from the local player's eye. The reference returned lets a test mark the
    // teammate dead or out of range in the same line.
    static Player& add_teammate(int slot, float dx, float dy)
    {
        Player& p = players[slot];
        init_player_slot(&p, TOOL_WEAPON, WEAPON_SEMI, slot, players[0].team, 0, DEFAULT_BLOCK_COLOR, "mate");
        set_player_look(&p, players[0].eye[0] + dx, players[0].eye[1] + dy, 47.5f, 0, -1);
        p.in_range = 1;
        return p;
    }

    static void add_tracer(float dx, float dy)
    {
        // Appends to the shared object list, and clears the slot first so that nothing from an
        // earlier object remains.
        Sprite& t = world_objects[object_count++];
        t = {};
        t.kind = OBJECT_TRACER;
        t.position[0] = players[0].eye[0] + dx, t.position[1] = players[0].eye[1] + dy;
        t.velocity[1] = -1;
    }
};

TEST_F(MapViewsTest, TheMapImageHoldsTopColoursAndAGridEvery64)
{
    EXPECT_EQ(map_image[10 * 512 + 64], MAP_GRID_COLOR);
    EXPECT_EQ(map_image[64 * 512 + 10], MAP_GRID_COLOR);
    EXPECT_EQ(map_image[0], MAP_GRID_COLOR);
    uint32_t word = 0;
    ASSERT_TRUE(get_voxel_color(65, 10, 50, &word));
    EXPECT_EQ(map_image[10 * 512 + 65], word) << "the colour word as stored, shade and all";
    EXPECT_EQ(map_image[511 * 512 + 511] & 0xFFFFFF, column_color(511, 511)) << "no line along the far edges";
}

TEST_F(MapViewsTest, TheMinimapWrapsAroundTheLocalPlayer)
{
    draw_minimap();
    // The window starts 64 columns left of x 10: column 458 of the far
    // side, under the frame's inner line, then 459.
    EXPECT_EQ(pixel(658, 16), column_color(459, 237));
    EXPECT_EQ(pixel(784, 142), column_color(73, 363));
    for (int x : {656, 657, 785, 786})
        EXPECT_EQ(pixel(x, 100), 0u) << "frame at " << x;
    for (int y : {14, 15, 143, 144})
        EXPECT_EQ(pixel(700, y), 0u) << "frame at " << y;
    EXPECT_EQ(pixel(655, 100), BACKGROUND);
    EXPECT_EQ(pixel(787, 100), BACKGROUND);
    EXPECT_EQ(pixel(700, 13), BACKGROUND);
    EXPECT_FALSE(find_color(0x00FFFF, 0, 716, 74, 726, 84).empty()) << "the local player at the centre, cyan";
}

TEST_F(MapViewsTest, MinimapShowsTeammatesAndTracersWithin64)
{
    // Exactly 64 still counts for a teammate, drawn at 721 + 64 = 785, while a tracer at 64 is
    // left out. The one at 65 south would pull the centre of the box below row 79.
    add_teammate(1, 64, 0);
    add_teammate(2, 0, 65);
    add_teammate(3, -20, 0).alive = 0;
    add_teammate(4, 0, -20).in_range = 0;
    add_tracer(63, -30);
    add_tracer(-64, 30);
    draw_minimap();
    ScreenBox mates = find_color(TEAM_0_COLOR);
    ASSERT_FALSE(mates.empty());
    EXPECT_NEAR((mates.left + mates.right) / 2, 785, 1) << "64 east: on the frame line";
    EXPECT_NEAR((mates.top + mates.bottom) / 2, 79, 1) << "65 south, dead or out of range: not shown";
    ScreenBox tracers = find_color(TRACER_YELLOW);
    ASSERT_FALSE(tracers.empty());
    EXPECT_NEAR(tracers.left, 721 + 63 - 1, 1) << "only the one strictly within 64";
    EXPECT_LT(tracers.bottom, 79);
}

TEST_F(MapViewsTest, ModeObjectsStayOnTheMinimapsBorder)
{
    match_state.mode = MODE_CTF;
    match_state.mode_object_count = 4;
    object_count = 4;
    for (int j = 0; j < 4; j++)
        world_objects[j].position[0] = 10.5f, world_objects[j].position[1] = 300.5f - 30; // 30 north
    // An enemy far east carries intel 1; intel 0's owner names no slot.
    init_player_slot(&players[9], TOOL_WEAPON, WEAPON_SEMI, 9, 1, 0, DEFAULT_BLOCK_COLOR, "carrier");
    // 300 columns east of the player, so the minimap has to clamp the icon to 721 + 64 = 785,
    // while the full map shows it in its true place.
    players[9].position[0] = 310.2f, players[9].position[1] = 300.2f;
    world_objects[1].kind = OBJECT_CARRIED;
    mode_objects[1].owner = 9;
    world_objects[0].kind = OBJECT_CARRIED;
    mode_objects[0].owner = 40;
    mode_objects[2].owner = mode_objects[3].owner = -1;
    draw_minimap();
    EXPECT_EQ(find_color(ICON_TINT, 0, 784, 78, 786, 80).count, 9) << "the carrier's intel, on the right border";
    // The other three share one place 30 rows above the centre and overlap, so they still count 9.
    // Intel 0 is among them: without a valid carrier it falls back to its own position.
    EXPECT_EQ(find_color(ICON_TINT, 0, 720, 48, 722, 50).count, 9) << "the others where they lie";

    fill(BACKGROUND);
    draw_big_map();
    EXPECT_EQ(find_color(ICON_TINT, 0, 143 + 310, 43 + 300, 145 + 310, 45 + 300).count, 9)
        << "on the full map at the carrier";
}

TEST_F(MapViewsTest, TheFullMapIsCentredWithItsGridLabels)
{
    add_teammate(1, 200, 100).in_range = 0; // far: still on the full map
    draw_big_map();
    // The 512 x 512 map is centred in 800 x 600, which leaves 144 columns on the left and 44 rows
    // above. The offsets below build on these two numbers.
    EXPECT_EQ(pixel(144 + 100, 44 + 200), column_color(100, 200));
    EXPECT_EQ(pixel(144 + 511, 44 + 511), column_color(511, 511));
    EXPECT_EQ(pixel(143, 300), BACKGROUND);
    EXPECT_EQ(pixel(656, 300), BACKGROUND);
    for (int k = 0; k < 8; k++) {
        // Each label is centred on its 64-pixel grid cell: the first letter around column 144 + 32
        // = 176, the first digit around row 44 + 32 = 76.
        EXPECT_FALSE(find_color(0xFFFFFF, 0, 173 + 64 * k, 37, 178 + 64 * k, 44).empty()) << "letter " << k;
        EXPECT_FALSE(find_color(0xFFFFFF, 0, 137, 73 + 64 * k, 142, 80 + 64 * k).empty()) << "digit " << k;
    }
    EXPECT_FALSE(find_color(TEAM_0_COLOR, 0, 144 + 205, 44 + 395, 144 + 215, 44 + 405).empty());
    EXPECT_FALSE(find_color(0x00FFFF, 0, 144 + 5, 44 + 295, 144 + 15, 44 + 305).empty());
}

TEST_F(MapViewsTest, TheLabelsAreClippedOnASmallScreen)
{
    client_config.screen_width = 320, client_config.screen_height = 240;
    // Smaller than the map on both sides and exactly the size of the screen, so the map and its
    // labels reach past every edge and must be clipped.
    std::vector<uint32_t> small(320 * 240, BACKGROUND);
    set_draw_target(small.data(), 320 * 4, 320, 240);
    Surface saved = *frame_surface, other = {small.data(), 320 * 4, 320, 240};
    *frame_surface = other;
    draw_big_map();
    *frame_surface = saved;
    // The map starts at (320 - 512) / 2 = -96 across and (240 - 512) / 2 = -136 down, so pixel
    // 161, 121 shows column 257, 257. The mask drops the shade in the top byte.
    EXPECT_EQ(small[(size_t)121 * 320 + 161] & 0xFFFFFF, column_color(257, 257)) << "the map's middle";
}

} // namespace
