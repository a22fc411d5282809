#pragma once
#include <cstddef>

#include "client/game/model_table.h"
#include "engine/map/sprite.h"
#include "shared/game_numbers.h"

// The client's 34 voxel models (model_table) are loaded from 17 kv6 files
// at every StateData with that message's team colours painted in. Models of
// an earlier load stay allocated until deinit_client, since sprites made
// before a reload may still point at them.

// "kv6/" + the name without an ending "_X" + ".kv6". 0 when it does not fit.
int get_model_file_name(int model_id, char* out, size_t size);

// The team whose colour paints the model's black voxels (0 or 1), or -1 for
// a model that keeps its colours.
int get_model_team(int model_id);

// Every voxel whose colour is pure black gets the team colour halved.
void recolor_model(Kv6Model* model, uint32_t team_color);

// Empties the world objects (freeing the debris models), loads all 34
// models, recolours them, moves the pivots of the held tools and checks the
// body-part sizes. A missing or damaged file ends in fatal_exit with "could
// not load kv6 file"; a body part of another size with language text 36.
void load_models();

// Frees the models of the last load and of every earlier one.
void free_models();
