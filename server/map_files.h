#pragma once
// Map files "vxl/<name>.vxl", relative to the working folder: read whole
// into a staging buffer and validated before anything replaces the running
// map, and the generated landscape written as "vxl/gen.vxl".
#include <cstddef>
#include <cstdint>

extern const char GENERATED_MAP_NAME[]; // "gen"

struct StagedMap {
    uint8_t* data; // malloc'd, nullptr when empty
    size_t size;
};

// "vxl/" + name + ".vxl" into out. 0, or -1 when it does not fit, which
// counts as a map file that does not open.
int make_map_path(char* out, size_t size, const char* name);

// 1 when the map file of name opens for reading.
int can_open_map_file(const char* name);

// Reads the map file of name whole (at most the 16 MiB the pool holds from
// word 1) and validates it. 0 when staged; 1 when it does not open, its
// name is too long or it holds no good map (nothing is kept then).
int stage_map_file(const char* name, StagedMap* staged);

// Places a staged map in the pool from word 1 and frees the staging.
// Returns a MapResult; the caller then sets the map up.
int place_staged_map(StagedMap* staged);

void free_staged_map(StagedMap* staged);

// Writes the current map, column by column, as "vxl/gen.vxl". The file is
// replaced only once it was written whole. 0, or -1 after a message on
// standard error.
int save_generated_map();
