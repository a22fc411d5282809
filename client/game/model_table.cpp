/*
 * Static storage for the model pointers, all null at program start.
 */
#include "client/game/model_table.h"

Kv6Model* model_table[MODEL_COUNT];
