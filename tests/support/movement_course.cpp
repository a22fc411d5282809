/*
 * Describes the test course as a function from a column to its solid bits, encodes it as a map
 * stream and loads that. Areas are tested in turn and the first match wins; other columns are flat
 * ground.
 */
#include "tests/support/movement_course.h"

#include "tests/support/test_maps.h"

static uint64_t get_course_column(int x, int y)
{
    // The upper bounds are exclusive: 90, 110 covers y 90 to 109.
    auto inside = [&](int x0, int x1, int y0, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
    uint64_t ground = solid_bits(COURSE_GROUND_TOP, 64);
    if (inside(100, 101, 90, 110))
        return solid_bits(39, 64);
    if (inside(100, 101, 190, 210))
        return solid_bits(38, 64);
    if (inside(300, 320, 300, 320))
        return 0;
    if (inside(400, 410, 400, 410))
        return solid_bits(35, 36) | ground;
    if (inside(420, 430, 400, 410))
        return solid_bits(37, 38) | ground;
    if (inside(200, 210, 200, 210))
        return solid_bits(30, 64);
    // Integer division makes the steps: x 60 to 63 give top 39, x 64 gives 38.
    if (inside(60, 100, 150, 160))
        return solid_bits(39 - (x - 60) / 4, 64);
    return ground;
}

std::vector<uint8_t> make_movement_course_stream()
{
    return make_map_stream(get_course_column, [](int x, int y, int z) {
        return 0x40000000u | (uint32_t)((x * 7 + y * 3 + z) & 0xFF) << 8 | 0x50u;
    });
}

void load_movement_course()
{
    static const std::vector<uint8_t> stream = make_movement_course_stream();
    load_test_map(stream);
}
