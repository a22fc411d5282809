#pragma once
#include <cstdint>

#include "engine/map/ray_cast.h"

// What the local client decides its players' shots and spade blows hit: the
// map by a ray, players by the body boxes the last drawn frame placed.

// The centre of the face a ray entered, moved 0.1 out of the cell towards
// where the ray came from. Particles, sounds and the spade's reach use it.
void get_face_point(const RayHit& hit, float point[3]);

// |dx| + |dy| + |dz|: the distance the shot rules compare.
float get_axis_distance_sum(const float a[3], const float b[3]);

struct ShotTarget {
    int32_t slot;
    int32_t part;     // HIT_TORSO .. HIT_LEGS
    float point[3];   // where the ray entered the part's box
};

// The first player, by slot, whose body the ray from the shooter's eye
// along direction enters: torso, head, arms, then the legs. The local
// player is never a target; team-mates are (the server applies the team
// rules). 1 with *target, else 0.
int find_shot_target(int32_t shooter, const float direction[3], ShotTarget* target);

// The first player, by slot, in front of the swinger and within 3 of his
// eye; -1 when there is none.
int32_t find_spade_target(int32_t swinger);
