#include "server/map_files.h"

#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string as_text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(MapFiles, OnlyAWholeGoodMapIsStaged)
{
    TempFolder folder;
    std::vector<uint8_t> good = make_slab_map(10, 12, 0x336699);
    std::vector<uint8_t> bad_slab = good;
    bad_slab[1] = 70; // the first column's top below the map
    write_text_file("vxl/good.vxl", as_text(good));
    write_text_file("vxl/long.vxl", as_text(good) + "trailing bytes are ignored");
    write_text_file("vxl/short.vxl", as_text(good).substr(0, good.size() - 4));
    write_text_file("vxl/badslab.vxl", as_text(bad_slab));
    write_text_file("vxl/empty.vxl", "");
    std::filesystem::create_directories("vxl/folder.vxl");
    struct Case {
        std::string name;
        int staged;
    } cases[] = {
        {"good", 1}, {"long", 1}, {"short", 0}, {"badslab", 0}, {"empty", 0}, {"missing", 0},
        {"folder", 0}, {std::string(300, 'g'), 0},
    };
    for (const Case& c : cases) {
        StagedMap map;
        int result = stage_map_file(c.name.c_str(), &map);
        EXPECT_EQ(result == 0, c.staged == 1) << c.name.substr(0, 20);
        EXPECT_EQ(map.data != nullptr, c.staged == 1);
        free_staged_map(&map);
    }
    EXPECT_EQ(can_open_map_file("good"), 1);
    EXPECT_EQ(can_open_map_file("missing"), 0);
    EXPECT_EQ(can_open_map_file(std::string(300, 'g').c_str()), 0);
}

TEST(MapFiles, PlacingAStagedMapReplacesTheRunningOne)
{
    TempFolder folder;
    load_test_map(make_slab_map(20, 20, 0x112233));
    std::vector<uint8_t> next = make_slab_map(10, 12, 0x336699);
    write_text_file("vxl/next.vxl", as_text(next));
    StagedMap map;
    ASSERT_EQ(stage_map_file("next", &map), 0);
    EXPECT_EQ(place_staged_map(&map), MAP_OK);
    EXPECT_EQ(map.data, nullptr);
    std::vector<uint8_t> placed(get_map_stream_size());
    copy_map_stream(placed.data(), placed.size());
    EXPECT_EQ(placed, next);
}

TEST(MapFiles, GeneratedMapIsWrittenWholeOrNotAtAll)
{
    TempFolder folder;
    std::vector<uint8_t> map = make_slab_map(10, 12, 0x336699);
    load_test_map(map);
    std::filesystem::create_directories("vxl");
    ASSERT_EQ(save_generated_map(), 0);
    std::vector<uint8_t> saved(get_map_stream_size());
    copy_map_stream(saved.data(), saved.size());
    EXPECT_EQ(read_text_file("vxl/gen.vxl"), as_text(saved));
    EXPECT_FALSE(std::filesystem::exists("vxl/gen.vxl.part"));

    // A write that cannot happen is reported and leaves the earlier file.
    std::filesystem::create_directories("vxl/gen.vxl.part");
    load_test_map(make_slab_map(30, 30, 0x445566));
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_generated_map(), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("vxl/gen.vxl cannot be written"), std::string::npos);
    EXPECT_EQ(read_text_file("vxl/gen.vxl"), as_text(saved));
}

} // namespace
