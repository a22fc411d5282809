/*
 * Moves maps between disk and the voxel pool. stage_map_file reads and validates a file into a
 * malloc'd StagedMap, which set_up_staged_map or change_running_map then places, while
 * save_generated_map writes the current map out. The staging owns its buffer until
 * place_staged_map or free_staged_map releases it. A reason buffer, where given, must hold
 * MAP_REFUSAL_SIZE bytes.
 */
#include "server/map_files.h"

#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "server/server_config.h"
#include "shared/map_setup.h"
#include "shared/problem_report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

const char GENERATED_MAP_NAME[] = "gen";

int make_map_path(char* out, size_t size, const char* name)
{
    // snprintf returns the length it needed, without the NUL, so a length equal to size is already
    // cut. "gen" makes 11 characters and needs 12 bytes.
    int length = snprintf(out, size, "vxl/%s.vxl", name);
    return length >= 0 && (size_t)length < size ? 0 : -1;
}

// The map file of name opened for reading, or nullptr.
static FILE* open_map_file(const char* name)
{
    char path[CONFIG_PATH_SIZE];
    return make_map_path(path, sizeof path, name) == 0 ? fopen(path, "rb") : nullptr;
}

// Tests opening alone; the content is not validated, so stage_map_file may still refuse the file.
int can_open_map_file(const char* name)
{
    FILE* file = open_map_file(name);
    if (!file)
        return 0;
    fclose(file);
    return 1;
}

// Clearing the fields makes a second call harmless, as free accepts nullptr.
void free_staged_map(StagedMap* staged)
{
    free(staged->data);
    staged->data = nullptr;
    staged->size = 0;
}

static void set_reason(char* reason, const char* text, const char* detail = nullptr)
{
    // Without a detail the format has one %s and the extra argument is ignored.
    if (reason)
        snprintf(reason, MAP_REFUSAL_SIZE, detail ? "%s (%s)" : "%s", text, detail);
}

// Reads up to MAP_STREAM_MAX_BYTES of an open file; bytes beyond the
// pool's room could never be placed. 0, or 1 with the reason.
static int read_whole_file(FILE* file, StagedMap* staged, char* reason)
{
    // Stays -1 when the seek fails, so the check for a negative length below reports it. An empty
    // file is sorted out first, with a reason of its own.
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        length = ftell(file);
    if (length == 0) {
        set_reason(reason, "the file is empty");
        return 1;
    }
    if (length < 0 || fseek(file, 0, SEEK_SET) != 0) {
        set_reason(reason, "the file cannot be read", strerror(errno));
        return 1;
    }
    size_t size = (size_t)length < MAP_STREAM_MAX_BYTES ? (size_t)length : MAP_STREAM_MAX_BYTES;
    staged->data = (uint8_t*)malloc(size);
    if (!staged->data) {
        set_reason(reason, "no memory to read it");
        return 1;
    }
    // Keeps the count really read, which is smaller if the file shrank after it was measured.
    // After a read error the buffer stays with the caller, who frees it.
    staged->size = fread(staged->data, 1, size, file);
    if (ferror(file)) {
        set_reason(reason, "the file cannot be read", strerror(errno));
        return 1;
    }
    return 0;
}

int stage_map_file(const char* name, StagedMap* staged, char* reason)
{
    // Emptied first, so the shared failure path can free the staging even when nothing was
    // allocated.
    staged->data = nullptr;
    staged->size = 0;
    char path[CONFIG_PATH_SIZE];
    if (make_map_path(path, sizeof path, name) != 0)
        return MAP_FILE_MISSING;
    FILE* file = fopen(path, "rb");
    if (!file) {
        // These errors mean there is no such file; others, such as a denied permission, count as
        // refused.
        if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
            return MAP_FILE_MISSING;
        set_reason(reason, "the file cannot be read", strerror(errno));
        return MAP_FILE_REFUSED;
    }
    int result = read_whole_file(file, staged, reason);
    fclose(file);
    if (result == 0) {
        int validity = validate_map_stream(staged->data, staged->size, nullptr);
        if (validity == MAP_OK)
            return 0;
        set_reason(reason, describe_map_result(validity));
    }
    free_staged_map(staged);
    return MAP_FILE_REFUSED;
}

int set_up_staged_map(StagedMap* staged, char* reason)
{
    place_staged_map(staged);
    setup_received_map();
    // Measured after the setup, since sealing the border can lengthen the stream that validation
    // accepted. A stream of exactly the limit passes.
    size_t size = get_map_stream_size();
    if (size <= CLIENT_MAP_STREAM_LIMIT)
        return 0;
    if (reason)
        snprintf(reason, MAP_REFUSAL_SIZE,
                 "once its border is sealed the map takes %zu bytes, more than the %zu a client accepts", size,
                 CLIENT_MAP_STREAM_LIMIT);
    return MAP_FILE_REFUSED;
}

int change_running_map(StagedMap* staged, char* reason)
{
    // The running map as it stands, edits and all. One grown past the pool's
    // map area by edits cannot be placed again; nothing is lost by trying.
    StagedMap running = {nullptr, get_map_stream_size()};
    // Asks for at least one byte, so nullptr here means that memory ran out. The copy must be made
    // before the staged map is set up, because placing overwrites the pool.
    running.data = (uint8_t*)malloc(running.size ? running.size : 1);
    if (running.data && copy_map_stream(running.data, running.size) != running.size)
        free_staged_map(&running);
    if (set_up_staged_map(staged, reason) == 0) {
        free_staged_map(&running);
        return 0;
    }
    // place_staged_map also frees the copy, as the success path does by hand.
    if (running.data)
        place_staged_map(&running);
    return MAP_FILE_REFUSED;
}

void report_refused_map(const char* name, const char* reason)
{
    char path[CONFIG_PATH_SIZE];
    // A name too long for a path is reported under a general wording instead of a cut path.
    if (make_map_path(path, sizeof path, name) != 0)
        snprintf(path, sizeof path, "the map file");
    report_problem("%s is refused: %s", path, reason);
}

int place_staged_map(StagedMap* staged)
{
    int result = place_map_stream(staged->data, staged->size);
    // Freed whatever the result, so the caller cannot retry with the same staging.
    free_staged_map(staged);
    return result;
}

// Works in three steps: write "vxl/gen.vxl.part", move an existing gen.vxl to ".old", then rename
// the part file into place. The order keeps a failed write from touching the earlier map.
int save_generated_map()
{
    char path[CONFIG_PATH_SIZE];
    // The 8 extra bytes hold ".part" or ".old" after the longest path that fits.
    char temporary[CONFIG_PATH_SIZE + 8];
    make_map_path(path, sizeof path, GENERATED_MAP_NAME);
    snprintf(temporary, sizeof temporary, "%s.part", path);
    FILE* file = fopen(temporary, "wb");
    if (!file) {
        fprintf(stderr, "%s cannot be written: %s\n", path, strerror(errno));
        return -1;
    }
    // A short write leaves the previous file as it was.
    if (save_map_columns(file) != 1) {
        fprintf(stderr, "%s cannot be written: %s\n", path, strerror(errno));
        remove(temporary);
        return -1;
    }
    // The gen.vxl there may be somebody's map: it is kept, never lost.
    char backup[CONFIG_PATH_SIZE + 8];
    snprintf(backup, sizeof backup, "%s.old", path);
    // Skipped when there is no earlier file, where the rename would fail and stop the save.
    if (access(path, F_OK) == 0) {
        if (rename(path, backup) != 0) {
            report_problem("%s cannot be kept as %s (%s); the new landscape is not saved", path, backup,
                           strerror(errno));
            remove(temporary);
            return -1;
        }
        report_problem("%s is kept as %s; the new landscape is saved as %s", path, backup, path);
    }
    // If this fails, an earlier map remains under its ".old" name, and the part file is removed.
    if (rename(temporary, path) != 0) {
        fprintf(stderr, "%s cannot be written: %s\n", path, strerror(errno));
        remove(temporary);
        return -1;
    }
    return 0;
}
