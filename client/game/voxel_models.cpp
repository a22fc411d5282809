/*
 * Loads one kv6 model per id into model_table, tints team models and moves the pivots of held
 * tools. A model's entry in MODEL_NAMES decides both its file and its team, through the ending
 * after the underscore. A reload clears the world objects and sets the old models aside; they are
 * freed only in free_models. The team colours must be set before load_models, since the tint is
 * written into the voxels.
 */
#include "client/game/voxel_models.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "client/game/fatal_exit.h"
#include "client/game/teams.h"
#include "client/game/world_objects.h"
#include "engine/render/kv6_loader.h"
#include "shared/language.h"
#include "shared/model_sizes.h"
#include "shared/problem_report.h"

namespace {

// Models of earlier loads, freed at the end.
std::vector<Kv6Model*> retired_models;

// The name of a model id: its entry of MODEL_NAMES, without the comma.
int get_model_name(int model_id, char* out, size_t size)
{
    const char* p = MODEL_NAMES;
    // Skips one comma per id: in "a,b,c," id 1 starts at b. A negative id skips nothing and is
    // refused below.
    for (int i = 0; i < model_id && p; i++) {
        p = strchr(p, ',');
        if (p)
            p++;
    }
    if (!p || model_id < 0 || model_id >= MODEL_COUNT)
        return 0;
    // The name ends at the next comma, so the last entry needs one too.
    const char* end = strchr(p, ',');
    size_t length = (size_t)(end - p);
    if (length + 1 > size)
        return 0;
    memcpy(out, p, length);
    out[length] = 0;
    return 1;
}

struct PivotShift {
    float x, y, z;
};

// The held tools sit in the hand: ids 0..5.
const PivotShift HELD_PIVOT_SHIFTS[6] = {
    {6, -12, 2}, {5, -13, 0}, {6, -18, 0}, {6, -18, 0}, {6, -18, 0}, {5, -13, 0},
};

// Body parts checked by size: head .. crouched leg of each team.
const int32_t FIRST_BODY_PART[2] = {MODEL_PLAYERHEAD_B, MODEL_PLAYERHEAD_G};

} // namespace

int get_model_file_name(int model_id, char* out, size_t size)
{
    char name[32];
    if (!get_model_name(model_id, name, sizeof name))
        return 0;
    char* underscore = strchr(name, '_');
    // The ending is an underscore and one character, so X_B and X_G both load X.kv6, each into its
    // own table entry with its own tint.
    if (underscore)
        name[strlen(name) - 2] = 0;
    int written = snprintf(out, size, "kv6/%s.kv6", name);
    // snprintf returns the length it needed, so a name cut short counts as a failure.
    return written > 0 && (size_t)written < size;
}

int get_model_team(int model_id)
{
    char name[32];
    if (!get_model_name(model_id, name, sizeof name) || !strchr(name, '_'))
        return -1;
    char letter = name[strlen(name) - 1];
    if (letter == 'B' || letter == '3')
        return 0;
    if (letter == 'G')
        return 1;
    return -1;
}

void recolor_model(Kv6Model* model, uint32_t team_color)
{
    // Each channel is halved on its own: 0xFF8000 becomes 0x7F4000.
    uint32_t r = (team_color >> 16 & 0xFF) / 2, g = (team_color >> 8 & 0xFF) / 2, b = (team_color & 0xFF) / 2;
    uint32_t halved = r << 16 | g << 8 | b;
    // Black marks the voxels to tint, whatever their top byte, which the tint sets to 0. Tinted
    // voxels are as a rule no longer black, so a new team colour needs a freshly loaded model.
    for (Kv6Voxel& v : model->voxels)
        if ((v.color & 0xFFFFFF) == 0)
            v.color = halved;
}

void load_models()
{
    clear_world_objects();
    for (Kv6Model*& model : model_table) {
        if (model)
            retired_models.push_back(model);
        // Cleared as it is retired, so free_models does not meet the pointer in both the table and
        // the list.
        model = nullptr;
    }
    for (int id = 0; id < MODEL_COUNT; id++) {
        char file_name[64] = "";
        if (get_model_file_name(id, file_name, sizeof file_name))
            model_table[id] = loadkv6(file_name);
        if (!model_table[id]) {
            // The name is still empty when the id had no usable entry; then there is no file to
            // report.
            if (file_name[0])
                report_unloaded_file(file_name, "model file");
            fatal_exit("could not load kv6 file");
        }
        int team = get_model_team(id);
        if (team >= 0)
            recolor_model(model_table[id], teams[team].color);
        // The shift adds to the pivot, so it must run once per loaded model.
        if (id < 6) {
            model_table[id]->pivot_x += HELD_PIVOT_SHIFTS[id].x;
            model_table[id]->pivot_y += HELD_PIVOT_SHIFTS[id].y;
            model_table[id]->pivot_z += HELD_PIVOT_SHIFTS[id].z;
        }
    }
    for (int part = 0; part < BODY_PART_COUNT; part++)
        for (int team = 0; team < 2; team++) {
            // The ids of a team's parts must follow each other in the order of body_part_sizes.
            // The check waits until every model is loaded.
            const Kv6Model* m = model_table[FIRST_BODY_PART[team] + part];
            const BodyPartSize& expected = body_part_sizes[part];
            if (m->size_x != expected.size_x || m->size_y != expected.size_y || m->size_z != expected.size_z)
                fatal_exit(get_language_string(TEXT_BAD_PLAYER_MODEL));
        }
}

void free_models()
{
    for (Kv6Model*& model : model_table) {
        free_kv6_model(model);
        model = nullptr;
    }
    for (Kv6Model* model : retired_models)
        free_kv6_model(model);
    retired_models.clear();
}
