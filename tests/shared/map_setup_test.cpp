/*
 * Loads small synthetic maps and checks what set-up makes of them: the sun shade put into colours,
 * the sealing of border columns and the bytes that saving writes. The tests share the one running
 * map of the engine, so each puts its own in place before reading colours or the whole stream
 * back. column_offsets and same_but_shade then compare two streams column by column without regard
 * to shade.
 */
#include "engine/map/map_query.h"
#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "shared/map_setup.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static std::vector<uint8_t> current_stream()
{
    std::vector<uint8_t> out(get_map_stream_size());
    copy_map_stream(out.data(), out.size());
    return out;
}

static int shade_of(int x, int y, int z)
{
    // EXPECT_EQ does not stop the test, so c starts at 0 to keep the result defined when no colour
    // is stored.
    uint32_t c = 0;
    EXPECT_EQ(get_stored_color(x, y, z, &c), 1) << x << "," << y << "," << z;
    return (int)(c >> 24);
}

TEST(SunShade, FullLightAtTheTopAndDarkUnderASolidDiagonal)
{
    // Column (20, 100): a pillar from 0; column (20, 110): coloured from 9.
    // Rows 101..109 hold solid walls so that (20, 110, 10) sees a solid
    // diagonal, and row 110 is open above z 9.
    load_test_map(make_map_stream(
        [](int x, int y) -> uint64_t {
            if (x == 20 && y >= 101 && y <= 109)
                return solid_bits(0, 64);
            if (x == 20 && y == 110)
                return solid_bits(9, 64);
            return solid_bits(50, 64);
        },
        [](int, int, int) { return 0x00808080u; }));
    EXPECT_EQ(compute_sun_shade(20, 105, 0), 127);
    // The diagonal goes k rows back and k levels up, and each solid voxel it meets takes 20 - 2k
    // off 127. Here k = 1..9 meets rows 109..101 at z 9..1, all solid: 180 - 90 = 90 comes off and
    // 37 remains.
    EXPECT_EQ(compute_sun_shade(20, 110, 10), 37);
    EXPECT_EQ(shade_of(20, 110, 10), 37);
    EXPECT_EQ(shade_of(20, 101, 0), 127);
    EXPECT_EQ(shade_of(30, 30, 50), 127);
}

// Row 3 looks at row 510 for k = 5.
TEST(SunShade, DiagonalWrapsInY)
{
    load_test_map(make_map_stream(
        [](int x, int y) -> uint64_t { return x == 4 && y == 510 ? solid_bits(20, 64) : solid_bits(60, 64); },
        [](int, int, int) { return 0u; }));
    // Only z 25 - 5 = 20 in the wrapped row is solid on this path, so one step counts and the
    // shade is 117.
    EXPECT_EQ(compute_sun_shade(4, 3, 25), 127 - (20 - 2 * 5));
}

// Offsets of the columns of a stream.
static std::vector<size_t> column_offsets(const std::vector<uint8_t>& stream)
{
    std::vector<size_t> out;
    size_t s = 0;
    for (int i = 0; i < 512 * 512; i++) {
        out.push_back(s);
        // A slab starts with its length in 4-byte words, and 0 marks the last slab of a column,
        // which is sized by its colour range: 35 to 40 gives 40 - 35 + 2 = 7 words, a header and
        // six colours.
        while (stream[s] != 0)
            s += stream[s] * 4u;
        s += (size_t)(stream[s + 2] - stream[s + 1] + 2) * 4;
    }
    // The extra entry, the end of the stream, lets i + 1 bound the last column too.
    out.push_back(s);
    return out;
}

// Equal slab headers and equal colours apart from the shade bytes, over
// whole columns.
static bool same_but_shade(const uint8_t* a, const uint8_t* b, size_t size)
{
    // The next header is found from a alone; b can be walked the same way because a differing
    // header ends the comparison at once.
    size_t header = 0;
    for (size_t w = 0; w < size; w += 4) {
        bool is_header = w == header;
        if (is_header)
            header += a[w] != 0 ? a[w] * 4u : (size_t)(a[w + 2] - a[w + 1] + 2) * 4;
        size_t n = is_header ? 4 : 3;
        if (memcmp(a + w, b + w, n) != 0)
            return false;
    }
    return true;
}

TEST(MapSetup, SealsBorderColumnsAndLeavesInnerOnes)
{
    std::vector<uint8_t> map = make_slab_map(35, 40, 0x00112233);
    ASSERT_EQ(load_map_stream(map.data(), map.size()), MAP_OK);
    for (int z = 41; z <= 62; z++)
        EXPECT_EQ(shade_of(0, 200, z), 63) << z;
    EXPECT_EQ(get_voxel_kind(1, 200, 41), VOXEL_HIDDEN);
    EXPECT_EQ(get_column_size(1 * 512 + 1), 4u * 7u);
    EXPECT_EQ(shade_of(0, 200, 35), 127);
    // Setting the sealed map up again seals nothing more; only the sealed
    // voxels take their sun shade.
    std::vector<uint8_t> once = current_stream();
    ASSERT_EQ(load_map_stream(once.data(), once.size()), MAP_OK);
    std::vector<uint8_t> twice = current_stream();
    ASSERT_EQ(twice.size(), once.size());
    EXPECT_TRUE(same_but_shade(once.data(), twice.data(), once.size()));
}

static std::string temp_path(const char* name)
{
    return testing::TempDir() + name + std::to_string(getpid());
}

TEST(MapSetup, SavingAfterSetupChangesOnlyShadesAndBorderColumns)
{
    std::vector<uint8_t> map = make_map_stream(
        [](int x, int y) -> uint64_t {
            if ((x * 7 + y * 3) % 11 == 0)
                return solid_bits(5, 9) | solid_bits(20, 64);
            return solid_bits(20 + (x + y) % 5, 64);
        },
        [](int x, int y, int z) { return (uint32_t)(x * 3 + y * 5 + z) & 0x00FFFFFF; });
    // Without set-up the saved bytes are the loaded ones.
    ASSERT_EQ(place_map_stream(map.data(), map.size()), MAP_OK);
    std::string path = temp_path("kmr_save_plain");
    ASSERT_EQ(save_map_columns(fopen(path.c_str(), "wb")), 1);
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The spare 16 bytes let a file that is too long show as a size difference.
    std::vector<uint8_t> saved(map.size() + 16);
    saved.resize(fread(saved.data(), 1, saved.size(), f));
    fclose(f);
    remove(path.c_str());
    EXPECT_EQ(saved, map);

    ASSERT_EQ(load_map_stream(map.data(), map.size()), MAP_OK);
    std::vector<uint8_t> after = current_stream();
    ASSERT_EQ(validate_map_stream(after.data(), after.size(), nullptr), MAP_OK);
    std::vector<size_t> was = column_offsets(map), now = column_offsets(after);
    int shade_changes = 0;
    for (int y = 1; y < 511; y++)
        for (int x = 1; x < 511; x++) {
            int i = y * 512 + x;
            size_t size = was[i + 1] - was[i];
            ASSERT_EQ(now[i + 1] - now[i], size) << x << "," << y;
            ASSERT_TRUE(same_but_shade(&map[was[i]], &after[now[i]], size)) << x << "," << y;
            // Past same_but_shade only shade bytes can differ, so this counts the columns that
            // set-up shaded.
            shade_changes += memcmp(&map[was[i]], &after[now[i]], size) != 0;
        }
    EXPECT_GT(shade_changes, 0);
}

TEST(MapSetup, SaveReportsAFailedWrite)
{
    load_test_map(make_slab_map(30, 31, 0));
    // /dev/full opens normally but refuses writes, and since stdio buffers its output, the error
    // may appear only at the flush or close.
    EXPECT_EQ(save_map_columns(fopen("/dev/full", "wb")), 0);
    EXPECT_EQ(save_map_columns(nullptr), 0);
}

TEST(MapSetup, RefusedStreamKeepsTheRunningMap)
{
    load_test_map(make_slab_map(30, 31, 0x7F000000));
    std::vector<uint8_t> before = current_stream();
    std::vector<uint8_t> bad = make_slab_map(30, 31, 0);
    bad.resize(bad.size() - 1);
    EXPECT_EQ(load_map_stream(bad.data(), bad.size()), MAP_TRUNCATED);
    EXPECT_EQ(current_stream(), before);
}
