#pragma once
#include <cstdint>
#include <vector>

// A map for movement tests: flat ground with its top at z 40 and, apart
// from each other, the obstacles the movement step must handle.
constexpr int COURSE_GROUND_TOP = 40;

// Columns x = 100, y 90..109: a wall one voxel high (top 39).
constexpr float COURSE_LOW_WALL_X = 100.0f, COURSE_LOW_WALL_Y = 100.5f;
// Columns x = 100, y 190..209: a wall two voxels high (top 38).
constexpr float COURSE_HIGH_WALL_X = 100.0f, COURSE_HIGH_WALL_Y = 200.5f;
// x, y 300..319: only the bottom layer 63 is solid.
constexpr float COURSE_WATER_X = 310.5f, COURSE_WATER_Y = 310.5f;
// x, y 400..409: a ceiling voxel at z 35, 1.3 above a standing head.
constexpr float COURSE_CEILING_X = 405.5f, COURSE_CEILING_Y = 405.5f;
// x 420..429, y 400..409: a ceiling voxel at z 37, room for a crouched body.
constexpr float COURSE_LOW_CEILING_X = 425.5f, COURSE_LOW_CEILING_Y = 405.5f;
// x, y 200..209: a plateau with its top at z 30.
constexpr float COURSE_PLATEAU_X = 205.5f, COURSE_PLATEAU_Y = 205.5f;
// x 60..99, y 150..159: a staircase climbing one voxel every 4 columns
// towards +x, from top 39 at x 60 to top 30 at x 96..99.
constexpr float COURSE_STAIRS_X = 58.5f, COURSE_STAIRS_Y = 154.5f;

std::vector<uint8_t> make_movement_course_stream();

// Places the course (built once per process) in the map storage.
void load_movement_course();
