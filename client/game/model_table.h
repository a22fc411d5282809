#pragma once
#include "engine/map/sprite.h"
#include "shared/game_numbers.h"

// The client's loaded voxel models by model id (MODEL_NAMES order); filled
// by load_models at every StateData. Code that places a model takes it from
// here without depending on how models are loaded.
extern Kv6Model* model_table[MODEL_COUNT];
