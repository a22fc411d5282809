#include "server/map_files.h"

#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "server/server_config.h"
#include "shared/map_setup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char GENERATED_MAP_NAME[] = "gen";

int make_map_path(char* out, size_t size, const char* name)
{
    int length = snprintf(out, size, "vxl/%s.vxl", name);
    return length >= 0 && (size_t)length < size ? 0 : -1;
}

// The map file of name opened for reading, or nullptr.
static FILE* open_map_file(const char* name)
{
    char path[CONFIG_PATH_SIZE];
    return make_map_path(path, sizeof path, name) == 0 ? fopen(path, "rb") : nullptr;
}

int can_open_map_file(const char* name)
{
    FILE* file = open_map_file(name);
    if (!file)
        return 0;
    fclose(file);
    return 1;
}

void free_staged_map(StagedMap* staged)
{
    free(staged->data);
    staged->data = nullptr;
    staged->size = 0;
}

// Reads up to MAP_STREAM_MAX_BYTES of an open file; bytes beyond the
// pool's room could never be placed.
static int read_whole_file(FILE* file, StagedMap* staged)
{
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        length = ftell(file);
    if (length <= 0 || fseek(file, 0, SEEK_SET) != 0)
        return 1;
    size_t size = (size_t)length < MAP_STREAM_MAX_BYTES ? (size_t)length : MAP_STREAM_MAX_BYTES;
    staged->data = (uint8_t*)malloc(size);
    if (!staged->data)
        return 1;
    staged->size = fread(staged->data, 1, size, file);
    return 0;
}

int stage_map_file(const char* name, StagedMap* staged)
{
    staged->data = nullptr;
    staged->size = 0;
    FILE* file = open_map_file(name);
    if (!file)
        return 1;
    int result = read_whole_file(file, staged);
    fclose(file);
    if (result == 0 && validate_map_stream(staged->data, staged->size, nullptr) == MAP_OK)
        return 0;
    free_staged_map(staged);
    return 1;
}

int place_staged_map(StagedMap* staged)
{
    int result = place_map_stream(staged->data, staged->size);
    free_staged_map(staged);
    return result;
}

int save_generated_map()
{
    char path[CONFIG_PATH_SIZE];
    char temporary[CONFIG_PATH_SIZE + 8];
    make_map_path(path, sizeof path, GENERATED_MAP_NAME);
    snprintf(temporary, sizeof temporary, "%s.part", path);
    FILE* file = fopen(temporary, "wb");
    if (!file) {
        fprintf(stderr, "%s cannot be written: %s\n", path, strerror(errno));
        return -1;
    }
    // A short write leaves the previous file as it was.
    if (save_map_columns(file) != 1 || rename(temporary, path) != 0) {
        fprintf(stderr, "%s cannot be written: %s\n", path, strerror(errno));
        remove(temporary);
        return -1;
    }
    return 0;
}
