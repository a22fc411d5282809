/*
 * Checks the landscape generator, the column builder and the noise functions by reading back the
 * voxel pool, the column table and the map stream they fill. All of these are globals: each
 * generation replaces the map that copy_map_stream reads, so a test copies the bytes out before it
 * generates again. The noise tests that use the tables seed the random generator first and fill
 * the tables second, which keeps their results repeatable.
 */
#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "server/landscape.h"
#include "shared/random.h"

#include <gtest/gtest.h>

static std::vector<uint8_t> generated(uint32_t seed)
{
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. The
    // size is asked for after generating, since it depends on the map just made.
    EXPECT_EQ(generate_landscape(seed), MAP_OK);
    std::vector<uint8_t> out(get_map_stream_size());
    copy_map_stream(out.data(), out.size());
    return out;
}

TEST(Landscape, SameSeedSameBytesAndSeedsDiffer)
{
    std::vector<uint8_t> a = generated(1);
    EXPECT_EQ(validate_map_stream(a.data(), a.size(), nullptr), MAP_OK);
    EXPECT_EQ(generated(1), a);
    EXPECT_NE(generated(2), a);
}

TEST(Landscape, ColumnsAreOneSlabFromWordOneWithNeighbourSides)
{
    generate_landscape(12345);
    // The pool from word 1 is exactly the stream.
    size_t words = get_map_stream_size() / 4;
    EXPECT_EQ(pool_cursor, words + 1);
    int water = 0;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(&voxel_pool[1]);
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++) {
            // The table holds word indices into the pool, not byte offsets: the first column
            // starts 4 bytes in, so its entry is 1.
            ASSERT_EQ(column_table[y * 512 + x], (uint32_t)((s - reinterpret_cast<const uint8_t*>(voxel_pool)) / 4));
            ASSERT_EQ(s[0], 0);
            int t = s[1];
            ASSERT_LE(t, 63);
            // The colours run from the top down to just above the deepest neighbouring top, and at
            // least the top voxel has one. With t = 20 and neighbours at 18, 20, 21 and 23,
            // deepest is 23: s[2] is 22, three colours follow, and the column takes (3 + 1) * 4 =
            // 16 bytes.
            int deepest = t + 1;
            auto top_of = [](int cx, int cy) { return (int)get_column_bytes((uint32_t)(cy * 512 + cx))[1]; };
            if (x > 0) deepest = std::max(deepest, top_of(x - 1, y));
            if (x < 511) deepest = std::max(deepest, top_of(x + 1, y));
            if (y > 0) deepest = std::max(deepest, top_of(x, y - 1));
            if (y < 511) deepest = std::max(deepest, top_of(x, y + 1));
            ASSERT_EQ(s[2], deepest - 1);
            for (int i = 0; i < deepest - t; i++)
                ASSERT_EQ(s[4 + i * 4 + 3], t);
            if (t == 63 && s[4] > s[6])
                water++;
            s += (deepest - t + 1) * 4;
        }
    EXPECT_GT(water, 0);
}

TEST(Noise, ZeroAtLatticePointsAndPeriodic)
{
    seed_random(7);
    init_noise_table();
    for (int mask : {3, 15, 255})
        for (int i = 0; i < 20; i++) {
            // x reaches 57, well past the period of 4 that mask 3 gives, so wrapped lattice points
            // are tried too.
            float x = (float)(i * 3), y = (float)(i * 5 % 17), z = (float)(i % 4);
            EXPECT_EQ(sample_noise(mask, x, y, z), 0.0f);
            // Fractions exact in binary, so the shifted point is exactly the same
            // point one period on.
            float fx = 0.375f + (float)i, fy = 1.625f, fz = 9.5f;
            float shifted = (float)(mask + 1);
            EXPECT_EQ(sample_noise(mask, fx + shifted, fy, fz), sample_noise(mask, fx, fy, fz));
        }
}

TEST(Noise, PermutationIsAShuffleOfAllBytes)
{
    seed_random(1);
    init_noise_table();
    bool seen[256] = {};
    for (int i = 0; i < 256; i++) {
        seen[noise_permutation[i]] = true;
        EXPECT_EQ(noise_permutation[i + 256], noise_permutation[i]);
        EXPECT_EQ(noise_gradient_index[i], noise_permutation[i] & 15);
    }
    // 256 entries can set all 256 flags only if no value occurs twice.
    for (bool s : seen)
        EXPECT_TRUE(s);
}

TEST(Landscape, TopsOutsideTheLayersAreClamped)
{
    std::vector<LandCell> cells(512 * 512, LandCell{10, 20, 30, 40});
    cells[1000].top = 200;  // a ground height far below the map
    // 64 is the first value past the lowest layer, 63, so it tests the very edge of the clamp.
    cells[2000].top = 64;
    ASSERT_EQ(build_columns_from_heightmap(cells.data()), MAP_OK);
    EXPECT_EQ(get_column_bytes(1000)[1], 63);
    EXPECT_EQ(get_column_bytes(2000)[1], 63);
    EXPECT_EQ(get_column_bytes(1001)[2], 63);  // its neighbour shows its side down to 63
    std::vector<uint8_t> out(get_map_stream_size());
    copy_map_stream(out.data(), out.size());
    EXPECT_EQ(validate_map_stream(out.data(), out.size(), nullptr), MAP_OK);
}

TEST(Noise, GradientTable)
{
    // Different powers of ten give each pair of components its own sum, so a swapped axis or a
    // wrong sign shows: -dx + dy is 9, dx - dy is -9. The last four entries repeat entries 0, 1,
    // 10 and 11.
    const float dx = 1.0f, dy = 10.0f, dz = 100.0f;
    const float expected[16] = {dx + dy, -dx + dy, dx - dy, -dx - dy, dx + dz, -dx + dz, dx - dz, -dx - dz,
                                dy + dz, -dy + dz, dy - dz, -dy - dz, dx + dy, -dx + dy, dy - dz, -dy - dz};
    for (int h = 0; h < 16; h++)
        EXPECT_EQ(dot_gradient(h, dx, dy, dz), expected[h]) << h;
}
