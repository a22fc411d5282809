/*
 * Creates folders and writes whole files for the generators, reporting a failure on stderr and
 * returning 1.
 */
#include "tools/assetgen/assetgen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

int make_folder(const std::string& path)
{
    // A folder left by an earlier run is accepted. mkdir makes one level only, so the parent must
    // exist.
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "assetgen: cannot create %s: %s\n", path.c_str(), strerror(errno));
        return 1;
    }
    return 0;
}

int write_file_bytes(const std::string& path, const void* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), strerror(errno));
        return 1;
    }
    size_t written = size ? fwrite(data, 1, size, f) : 0;
    // Buffered bytes may reach the disk only in fclose, so its result counts as well.
    int closed = fclose(f);
    if (written != size || closed != 0) {
        fprintf(stderr, "assetgen: short write on %s\n", path.c_str());
        return 1;
    }
    return 0;
}
