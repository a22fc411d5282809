/*
 * Fills a run folder with game assets by running one generator per family, in table order, all
 * sharing a context built from the two folder arguments. The output folder is made before the
 * first generator runs. The first nonzero result stops the run with exit code 1, so later families
 * are not attempted.
 */
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/language_files.h"
#include "tools/assetgen/kv6_models.h"

#include <cstdio>

int generate_fonts(const AssetContext& context);
int generate_pictures(const AssetContext& context);
int generate_icons(const AssetContext& context);
int generate_sounds(const AssetContext& context);

// The server saves its generated landscape as vxl/gen.vxl.
static int make_map_folder(const AssetContext& context)
{
    return make_folder(context.out_dir + "/vxl");
}

static const AssetFamily asset_families[] = {
    {"languages", generate_language_files},
    {"fonts", generate_fonts},
    {"pictures", generate_pictures},
    {"icons", generate_icons},
    {"sounds", generate_sounds},
    {"vxl", make_map_folder},
    {"kv6", generate_kv6_models},
};

int main(int argc, char** argv)
{
    // argc counts the program name, so 3 means two folders; exit code 2 marks wrong usage, 1 a
    // failed step.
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
