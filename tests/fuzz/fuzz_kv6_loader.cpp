// fuzz-libs: engine_client
// The model loader on any bytes: it refuses or returns a model whose
// counts agree, and never reads outside the input.

#include "engine/map/sprite.h"
#include "engine/render/kv6_loader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Kv6Model* m = parse_kv6(data, size);
    if (!m)
        return 0;
    size_t columns = (size_t)m->size_x * (size_t)m->size_y;
    if (m->column_start.size() != columns + 1 || m->column_start[columns] != m->voxels.size())
        abort();
    for (const Kv6Voxel& v : m->voxels)
        if (v.x >= m->size_x || v.y >= m->size_y || v.z >= m->size_z)
            abort();
    free_kv6_model(m);
    return 0;
}
