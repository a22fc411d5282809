/*
 * Sets a player's head, torso, arm and leg sprites to boxes around his eye, as if he had been
 * drawn standing. The boxes turn with the horizontal part of his view and ignore its pitch. Their
 * models are made on first use and owned by the caller's BodyModels, which must outlive the
 * sprites' use of them.
 */
#include "tests/support/body_boxes.h"

#include <cmath>

#include "shared/model_sizes.h"

namespace {

constexpr float VOXEL = 0.1f;

Kv6Model* get_part_model(BodyModels* models, BodyPart part)
{
    if (models->parts.empty()) {
        for (const BodyPartSize& size : body_part_sizes) {
            auto m = std::make_unique<Kv6Model>();
            m->size_x = size.size_x;
            m->size_y = size.size_y;
            m->size_z = size.size_z;
            m->pivot_x = size.pivot_x;
            m->pivot_y = size.pivot_y;
            m->pivot_z = size.pivot_z;
            models->parts.push_back(std::move(m));
        }
    }
    // Indexing by part relies on body_part_sizes being in BodyPart order. Both legs share one
    // model.
    return models->parts[part].get();
}

} // namespace

void place_body_boxes(Player* player, BodyModels* models)
{
    float fx = player->forward[0], fy = player->forward[1];
    float length = std::sqrt(fx * fx + fy * fy);
    // A view straight up or down has no horizontal direction, so +x stands in and the division
    // below is never by zero.
    if (length <= 0.0f) {
        fx = 1.0f;
        fy = 0.0f;
        length = 1.0f;
    }
    fx /= length;
    fy /= length;
    // Model x is the player's left, y forward, z down.
    const float left[3] = {fy, -fx, 0.0f};
    const struct {
        int sprite;
        BodyPart part;
        float drop;  // below the eye
        float side;  // towards the left
    } PARTS[] = {
        {PLAYER_SPRITE_HEAD, BODY_HEAD, 0.3f, 0.0f},
        {PLAYER_SPRITE_TORSO, BODY_TORSO, 0.3f, 0.0f},
        {PLAYER_SPRITE_ARMS, BODY_ARMS, 0.4f, 0.0f},
        {PLAYER_SPRITE_LEG_LEFT, BODY_LEG, 1.1f, 0.2f},
        {PLAYER_SPRITE_LEG_RIGHT, BODY_LEG, 1.1f, -0.2f},
    };
    for (const auto& part : PARTS) {
        Sprite& s = player->sprites[part.sprite];
        s.model = get_part_model(models, part.part);
        s.position[0] = player->eye[0] + left[0] * part.side;
        s.position[1] = player->eye[1] + left[1] * part.side;
        s.position[2] = player->eye[2] + part.drop;
        for (int k = 0; k < 3; k++) {
            s.axis_x[k] = left[k] * VOXEL;
            s.axis_z[k] = 0.0f;
        }
        s.axis_y[0] = fx * VOXEL;
        s.axis_y[1] = fy * VOXEL;
        s.axis_y[2] = 0.0f;
        // Set after the loop, which clears the whole axis.
        s.axis_z[2] = VOXEL;
    }
}
