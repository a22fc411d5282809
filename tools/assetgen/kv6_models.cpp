#include "tools/assetgen/kv6_models.h"

#include "shared/model_sizes.h"
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/voxel_grid.h"

#include <cstdio>

// The models are built from boxes in their own units: +x is the holder's
// left, +y forward, +z down. Pure black marks where the team colour goes
// (the client paints it in at load); tools never use it.

namespace {

constexpr uint32_t TEAM = 0x000000;
constexpr uint32_t SKIN = 0xE0B090, HAIR = 0x503020, EYE = 0x202838, MOUTH = 0x9A5A48;
constexpr uint32_t BELT = 0x303030, BOOT = 0x202020;
constexpr uint32_t METAL = 0x303030, GUNMETAL = 0x282830, FITTING = 0x454550, SCOPE = 0x101010;
constexpr uint32_t WOOD = 0x6B4423, HANDLE = 0x7A5230, BLADE = 0x8C8C96, SOCKET = 0x6E6E78;
constexpr uint32_t BLOCK_GREY = 0x7F7F7F;
constexpr uint32_t OLIVE = 0x4B5320, GROOVE = 0x3A4218, PIN = 0xB0B0B0, FUSE = 0x808080;
constexpr uint32_t CASE_HANDLE = 0x909090, BASE = 0x5A5040, POLE = 0xA0A0A0, KNOB = 0xC8C8C8;
constexpr uint32_t TRACER_HEAD = 0xFFE040, TRACER_TAIL = 0xC8A030;

VoxelGrid body_part_grid(BodyPart part)
{
    const BodyPartSize& s = body_part_sizes[part];
    return make_voxel_grid(s.size_x, s.size_y, s.size_z, s.pivot_x, s.pivot_y, s.pivot_z);
}

VoxelGrid make_head()
{
    VoxelGrid g = body_part_grid(BODY_HEAD);
    fill_box(&g, 0, 0, 0, 5, 5, 5, SKIN);
    fill_box(&g, 0, 0, 0, 5, 5, 1, TEAM);  // cap
    fill_box(&g, 0, 0, 2, 5, 0, 3, HAIR);
    fill_box(&g, 0, 0, 2, 0, 2, 2, HAIR);
    fill_box(&g, 5, 0, 2, 5, 2, 2, HAIR);
    fill_box(&g, 1, 5, 3, 1, 5, 3, EYE);
    fill_box(&g, 4, 5, 3, 4, 5, 3, EYE);
    fill_box(&g, 2, 5, 5, 3, 5, 5, MOUTH);
    return g;
}

VoxelGrid make_torso()
{
    VoxelGrid g = body_part_grid(BODY_TORSO);
    fill_box(&g, 0, 0, 0, 7, 3, 7, TEAM);
    fill_box(&g, 0, 0, 6, 7, 3, 6, BELT);
    fill_box(&g, 3, 2, 0, 4, 3, 0, SKIN);  // neck
    return g;
}

VoxelGrid make_crouched_torso()
{
    // Leaning forward: the chest over the front, the hips at the back.
    VoxelGrid g = body_part_grid(BODY_TORSO_CROUCHED);
    fill_box(&g, 0, 2, 0, 7, 5, 2, TEAM);
    fill_box(&g, 0, 0, 3, 7, 3, 5, TEAM);
    fill_box(&g, 0, 0, 5, 7, 3, 5, BELT);
    fill_box(&g, 3, 4, 0, 4, 5, 0, SKIN);
    return g;
}

VoxelGrid make_arms()
{
    // The right arm (low x) straight ahead where the held tool sits, the
    // left one reaching across to support it; hands at the front.
    VoxelGrid g = body_part_grid(BODY_ARMS);
    fill_box(&g, 0, 0, 0, 2, 7, 2, TEAM);
    fill_box(&g, 0, 8, 0, 2, 10, 2, SKIN);
    for (int32_t y = 0; y <= 10; y++) {
        int32_t x = 7 - y * 4 / 10;
        fill_box(&g, x, y, 0, x + 2, y, 2, y <= 7 ? TEAM : SKIN);
    }
    return g;
}

VoxelGrid make_leg()
{
    VoxelGrid g = body_part_grid(BODY_LEG);
    fill_box(&g, 0, 0, 0, 2, 2, 9, TEAM);
    fill_box(&g, 0, 0, 10, 2, 2, 11, BOOT);
    return g;
}

VoxelGrid make_crouched_leg()
{
    // The thigh forward from the hip, the shin down from the knee.
    VoxelGrid g = body_part_grid(BODY_LEG_CROUCHED);
    fill_box(&g, 0, 0, 0, 2, 5, 2, TEAM);
    fill_box(&g, 0, 3, 3, 2, 5, 4, TEAM);
    fill_box(&g, 0, 3, 5, 2, 5, 6, BOOT);
    return g;
}

VoxelGrid make_dead_body()
{
    // Lying on its back, head forward, the ground side at +z.
    VoxelGrid g = make_voxel_grid(10, 26, 4, 5.0f, 13.0f, 4.0f);
    fill_box(&g, 3, 21, 0, 6, 25, 3, SKIN);
    fill_box(&g, 3, 25, 0, 6, 25, 3, TEAM);
    fill_box(&g, 4, 22, 0, 4, 22, 0, EYE);
    fill_box(&g, 5, 22, 0, 5, 22, 0, EYE);
    fill_box(&g, 1, 12, 1, 8, 20, 3, TEAM);
    fill_box(&g, 1, 12, 1, 8, 12, 3, BELT);
    fill_box(&g, 0, 13, 2, 0, 19, 3, TEAM);
    fill_box(&g, 9, 13, 2, 9, 19, 3, TEAM);
    fill_box(&g, 0, 11, 2, 0, 12, 3, SKIN);
    fill_box(&g, 9, 11, 2, 9, 12, 3, SKIN);
    fill_box(&g, 2, 2, 1, 4, 11, 3, TEAM);
    fill_box(&g, 5, 2, 1, 7, 11, 3, TEAM);
    fill_box(&g, 2, 0, 1, 4, 1, 3, BOOT);
    fill_box(&g, 5, 0, 1, 7, 1, 3, BOOT);
    return g;
}

// Tools and guns: the pivot near the rear end, where the hand holds them,
// the rest reaching forward along +y.
VoxelGrid make_spade()
{
    VoxelGrid g = make_voxel_grid(5, 22, 7, 2.5f, 1.0f, 3.5f);
    fill_box(&g, 0, 0, 3, 4, 1, 3, HANDLE);  // grip
    fill_box(&g, 2, 0, 2, 2, 1, 4, HANDLE);
    fill_box(&g, 2, 2, 3, 2, 13, 3, HANDLE);  // shaft
    fill_box(&g, 1, 13, 2, 3, 14, 4, SOCKET);
    fill_box(&g, 0, 15, 3, 4, 20, 3, BLADE);
    fill_box(&g, 0, 15, 2, 0, 19, 2, BLADE);  // curved edges
    fill_box(&g, 4, 15, 2, 4, 19, 2, BLADE);
    fill_box(&g, 1, 21, 3, 3, 21, 3, BLADE);  // tip
    return g;
}

VoxelGrid make_block()
{
    VoxelGrid g = make_voxel_grid(8, 8, 8, 4.0f, 4.0f, 4.0f);
    fill_box(&g, 0, 0, 0, 7, 7, 7, BLOCK_GREY);
    return g;
}

VoxelGrid make_rifle()
{
    VoxelGrid g = make_voxel_grid(3, 24, 7, 1.5f, 2.0f, 2.5f);
    fill_box(&g, 0, 0, 2, 2, 5, 4, WOOD);  // stock
    fill_box(&g, 1, 0, 5, 1, 3, 5, WOOD);
    fill_box(&g, 0, 6, 1, 2, 14, 3, METAL);  // receiver
    fill_box(&g, 0, 12, 3, 2, 18, 3, WOOD);  // handguard
    fill_box(&g, 1, 15, 1, 1, 23, 2, GUNMETAL);  // barrel
    fill_box(&g, 1, 9, 4, 1, 10, 5, METAL);  // magazine
    fill_box(&g, 1, 7, 4, 1, 7, 4, FITTING);  // trigger guard
    fill_box(&g, 1, 7, 0, 1, 12, 0, SCOPE);
    return g;
}

VoxelGrid make_smg()
{
    VoxelGrid g = make_voxel_grid(3, 18, 8, 1.5f, 2.0f, 2.5f);
    fill_box(&g, 1, 0, 2, 1, 3, 3, METAL);  // folding stock
    fill_box(&g, 1, 0, 2, 1, 0, 5, METAL);
    fill_box(&g, 0, 4, 1, 2, 12, 3, METAL);  // body
    fill_box(&g, 1, 13, 1, 1, 17, 2, GUNMETAL);  // barrel
    fill_box(&g, 1, 7, 4, 1, 8, 7, FITTING);  // magazine
    fill_box(&g, 1, 5, 4, 1, 5, 5, WOOD);  // grip
    return g;
}

VoxelGrid make_shotgun()
{
    VoxelGrid g = make_voxel_grid(3, 26, 6, 1.5f, 2.0f, 2.5f);
    fill_box(&g, 0, 0, 2, 2, 7, 4, WOOD);  // stock
    fill_box(&g, 1, 0, 5, 1, 4, 5, WOOD);
    fill_box(&g, 0, 8, 1, 2, 12, 3, METAL);  // receiver
    fill_box(&g, 1, 13, 1, 1, 25, 1, GUNMETAL);  // barrel
    fill_box(&g, 1, 13, 2, 1, 22, 2, METAL);  // tube under it
    fill_box(&g, 0, 14, 2, 2, 18, 3, WOOD);  // pump
    return g;
}

// Centred on its pivot, as it flies.
VoxelGrid make_grenade()
{
    VoxelGrid g = make_voxel_grid(5, 5, 7, 2.5f, 2.5f, 3.5f);
    fill_box(&g, 1, 1, 2, 3, 3, 6, OLIVE);
    fill_box(&g, 0, 1, 3, 4, 3, 5, OLIVE);
    fill_box(&g, 1, 0, 3, 3, 4, 5, OLIVE);
    fill_box(&g, 0, 1, 4, 4, 3, 4, GROOVE);
    fill_box(&g, 1, 0, 4, 3, 4, 4, GROOVE);
    fill_box(&g, 2, 2, 1, 2, 2, 1, FUSE);
    fill_box(&g, 2, 3, 0, 2, 3, 1, PIN);  // lever
    fill_box(&g, 1, 2, 0, 1, 2, 0, PIN);  // ring
    return g;
}

// Objects standing on the ground: pivot at the bottom centre.
VoxelGrid make_intel()
{
    VoxelGrid g = make_voxel_grid(8, 4, 6, 4.0f, 2.0f, 6.0f);
    fill_box(&g, 0, 0, 1, 7, 3, 5, TEAM);
    fill_box(&g, 2, 1, 0, 5, 2, 0, CASE_HANDLE);
    fill_box(&g, 1, 3, 2, 1, 3, 2, CASE_HANDLE);  // latches
    fill_box(&g, 6, 3, 2, 6, 3, 2, CASE_HANDLE);
    return g;
}

VoxelGrid make_control_point()
{
    VoxelGrid g = make_voxel_grid(10, 10, 15, 5.0f, 5.0f, 15.0f);
    fill_box(&g, 0, 0, 13, 9, 9, 14, BASE);
    fill_box(&g, 4, 4, 1, 5, 5, 12, POLE);
    fill_box(&g, 4, 4, 0, 5, 5, 0, KNOB);
    fill_box(&g, 6, 5, 1, 9, 5, 6, TEAM);  // flag
    return g;
}

VoxelGrid make_team_marker()
{
    VoxelGrid g = make_voxel_grid(4, 4, 4, 2.0f, 2.0f, 4.0f);
    fill_box(&g, 0, 0, 0, 3, 3, 3, TEAM);
    return g;
}

// Along +y from its pivot at the rear, one tenth of a unit per voxel.
VoxelGrid make_tracer()
{
    VoxelGrid g = make_voxel_grid(1, 10, 1, 0.5f, 0.0f, 0.5f);
    fill_box(&g, 0, 0, 0, 0, 2, 0, TRACER_TAIL);
    fill_box(&g, 0, 3, 0, 0, 9, 0, TRACER_HEAD);
    return g;
}

struct ModelFile {
    const char* stem;
    VoxelGrid (*build)();
};

const ModelFile model_files[] = {
    {"SPADE", make_spade},
    {"BLOCK", make_block},
    {"SEMI", make_rifle},
    {"SMG", make_smg},
    {"SHOTGUN", make_shotgun},
    {"GRENADE", make_grenade},
    {"PLAYERHEAD", make_head},
    {"PLAYERTORSO", make_torso},
    {"PLAYERTORSOC", make_crouched_torso},
    {"PLAYERARMS", make_arms},
    {"PLAYERLEG", make_leg},
    {"PLAYERLEGC", make_crouched_leg},
    {"PLAYERDEAD", make_dead_body},
    {"INTEL", make_intel},
    {"CP", make_control_point},
    {"TEAM", make_team_marker},
    {"TRACER", make_tracer},
};

}  // namespace

int generate_kv6_models(const AssetContext& context)
{
    const std::string folder = context.out_dir + "/kv6";
    if (make_folder(folder))
        return 1;
    for (const ModelFile& file : model_files) {
        std::vector<uint8_t> bytes = encode_kv6(file.build());
        if (write_file_bytes(folder + "/" + file.stem + ".kv6", bytes.data(), bytes.size()))
            return 1;
    }
    return 0;
}
