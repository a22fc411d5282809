#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A frame in memory for the renderer's tests and benchmarks: 0x00RRGGBB
// pixels, one row after the other (pitch = width * 4).
struct MemoryFrame {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int32_t x, int32_t y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

MemoryFrame make_memory_frame(int32_t width, int32_t height, uint32_t fill = 0);

// Adds the bound frame's pixels and depths to a running digest (FNV-1a
// over 32-bit words), so benchmarks can show that a change to the renderer
// draws exactly what it drew before. Start from FRAME_DIGEST_START.
constexpr uint64_t FRAME_DIGEST_START = 0xcbf29ce484222325ull;
uint64_t add_frame_to_digest(uint64_t digest);

// Writes the frame as an 8-bit RGB PNG. Returns 0, or -1 when the file
// cannot be written.
int save_frame_png(const MemoryFrame& frame, const std::string& path);

// Reads an 8-bit RGB or RGBA PNG back (the alpha is dropped). Returns 0 or -1.
int load_frame_png(const std::string& path, MemoryFrame* frame);

// The folder for frames saved by tests: build/frames, made when missing.
std::string get_frame_folder();

// Generates the landscape of seed and sets it up as both programs do.
void load_generated_map(uint32_t seed);

// Camera axes from angles (z down): yaw 0 looks along -y and pi/2 along +x,
// pitch > 0 looks down, roll turns the picture clockwise.
struct CameraAxes {
    float right[3], down[3], forward[3];
};
CameraAxes make_camera_axes(float yaw, float pitch, float roll);

struct Kv6Model;
struct Sprite;

// A generated model from the run folder (kv6/<stem>.kv6), with its pure
// black voxels painted in a team colour halved as the client does
// (team < 0: left black). nullptr when it cannot be loaded.
Kv6Model* load_generated_model(const char* stem, int64_t team_rgb = -1);

// The models of one player figure; tool and intel may be null.
struct FigureModels {
    Kv6Model *head, *torso, *arms, *leg, *tool, *intel;
};

// The seven sprites of a standing player who looks level along yaw (as in
// make_camera_axes), placed as the player drawing does: head, torso, arms,
// the two legs, the held tool at 0.65 of the arms' scale, and a carried
// intel on the back.
void place_figure(const float eye[3], float yaw, const FigureModels& models, Sprite out[7]);

// Binds the frame and sets the camera as the client does: centre at half
// the frame, focal length half its width.
void aim_at_frame(MemoryFrame* frame, const float pos[3], const CameraAxes& axes);
