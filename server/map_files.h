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
// word 1) and validates it. 0 when staged; MAP_FILE_MISSING when it does not
// exist or its name is too long for a path; MAP_FILE_REFUSED when it exists
// but cannot be read or holds no good map, with the reason in reason (when
// given). Nothing is kept unless staged.
constexpr int MAP_FILE_MISSING = 1;
constexpr int MAP_FILE_REFUSED = 2;
constexpr size_t MAP_REFUSAL_SIZE = 160;
int stage_map_file(const char* name, StagedMap* staged, char* reason = nullptr);

// The largest map stream a client takes: its download inflates into 16 MiB.
constexpr size_t CLIENT_MAP_STREAM_LIMIT = 0x1000000;

// Places a staged map, frees the staging and sets the map up. 0 when its
// stream then stays within what a client takes; MAP_FILE_REFUSED with the
// reason otherwise (sealing the border columns grows a map), the refused map
// then lying in the storage for the caller to replace.
int set_up_staged_map(StagedMap* staged, char* reason);

// Replaces the running map with a staged one (the staging is freed). 0 when
// the new map is in play; MAP_FILE_REFUSED with the reason when it grew past
// what a client takes, the running map then being put back as it was.
int change_running_map(StagedMap* staged, char* reason);

// "vxl/<name>.vxl is refused: <reason>" on standard error and in the log.
void report_refused_map(const char* name, const char* reason);

// Places a staged map in the pool from word 1 and frees the staging.
// Returns a MapResult; the caller then sets the map up.
int place_staged_map(StagedMap* staged);

void free_staged_map(StagedMap* staged);

// Writes the current map, column by column, as "vxl/gen.vxl". The file is
// replaced only once it was written whole, and a gen.vxl that was there is
// first kept as "vxl/gen.vxl.old" (one backup, replaced the next time), with
// a line saying so. 0, or -1 after a message on standard error.
int save_generated_map();
