#pragma once
// Model files for tests, in the kv6 layout the client reads: solid boxes
// whose voxel (0, 0, 0) is pure black (the team colour goes there), voxel
// (1, 0, 0) red 1 (almost black, kept) and the rest grey 0x7F7F7F.
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t KV6_FIXTURE_GREY = 0x7F7F7F;
constexpr uint32_t KV6_FIXTURE_ALMOST_BLACK = 0x010000;
constexpr float KV6_FIXTURE_PIVOT = 1.5f;

std::vector<uint8_t> make_kv6_box(int size_x, int size_y, int size_z);

// Writes the 17 model files into folder/kv6: the six body parts (head, torso,
// crouched torso, arms, leg, crouched leg) with the given sizes, every other
// model 3 x 3 x 3.
void write_kv6_models(const std::string& folder, const int32_t body_sizes[6][3]);
