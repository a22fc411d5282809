#pragma once

struct AssetContext;

// Writes the 17 model files into kv6/ of the run folder.
int generate_kv6_models(const AssetContext& context);
