#pragma once
// A player's body boxes where the last drawn frame would have left them, for
// tests of hit detection that draw nothing: the client tests the boxes of
// the previous frame's drawing.
#include <memory>
#include <vector>

#include "engine/map/sprite.h"
#include "shared/player.h"

// Models of the body parts' sizes (no voxels: a hit test reads only the box).
struct BodyModels {
    std::vector<std::unique_ptr<Kv6Model>> parts; // by BodyPart
};

// Places the torso, arms, legs and head sprites of player around his eye,
// standing, facing along the horizontal part of his forward vector, at 0.1
// world units per model voxel.
void place_body_boxes(Player* player, BodyModels* models);
