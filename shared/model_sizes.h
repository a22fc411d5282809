#pragma once
#include <cstdint>

// The body-part models, by their names in the model list without the team
// ending: the x, y and z sizes the client requires of each (a model of
// another size ends the client with language text 36), and the pivots of
// the delivered models. Model units: +x is the player's left, +y forward,
// +z down. Drawn at 0.1 world units per voxel around the pivot, these boxes
// are also what hit detection tests. The dead body is not checked.
enum BodyPart {
    BODY_HEAD,
    BODY_TORSO,
    BODY_TORSO_CROUCHED,
    BODY_ARMS,
    BODY_LEG,
    BODY_LEG_CROUCHED,
    BODY_PART_COUNT
};

struct BodyPartSize {
    const char* name;
    int32_t size_x, size_y, size_z;
    float pivot_x, pivot_y, pivot_z;
};

// In the order the client checks them. Placed as the player drawing does
// (eye e, z down): head e-0.3..e+0.3 (pivot at the neck), torso
// e+0.3..e+1.1, legs e+1.05..e+2.25 (pivot at the hip), arms reaching 0.95
// forward from the shoulders; crouched torso e+0.3..e+0.9 and legs
// e+0.65..e+1.35.
inline constexpr BodyPartSize body_part_sizes[BODY_PART_COUNT] = {
    {"PLAYERHEAD", 6, 6, 6, 3.0f, 3.0f, 6.0f},
    {"PLAYERTORSO", 8, 4, 8, 4.0f, 2.0f, 0.0f},
    {"PLAYERTORSOC", 8, 6, 6, 4.0f, 3.0f, 0.0f},
    {"PLAYERARMS", 10, 11, 3, 5.0f, 1.5f, 1.5f},
    {"PLAYERLEG", 3, 3, 12, 1.5f, 1.5f, 0.5f},
    {"PLAYERLEGC", 3, 6, 7, 1.5f, 3.0f, 0.5f},
};
