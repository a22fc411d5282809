#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/kv6_models.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

static const AssetFamily asset_families[] = {
    {"none", nullptr},
    {"kv6", generate_kv6_models},
};

int make_folder(const std::string& path)
{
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
    int closed = fclose(f);
    if (written != size || closed != 0) {
        fprintf(stderr, "assetgen: short write on %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: assetgen <data folder> <run folder>\n");
        return 2;
    }
    AssetContext context{argv[1], argv[2]};
    if (make_folder(context.out_dir))
        return 1;
    for (const AssetFamily& family : asset_families) {
        if (family.generate && family.generate(context) != 0) {
            fprintf(stderr, "assetgen: %s failed\n", family.name);
            return 1;
        }
    }
    return 0;
}
