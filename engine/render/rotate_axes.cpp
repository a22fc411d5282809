#include "engine/render/rotate_axes.h"

#include <cmath>

void rotate_axes(float a[3], float b[3], float c[3], float roll, float pitch, float yaw)
{
    if (!a || !b || !c || !std::isfinite(roll) || !std::isfinite(pitch) || !std::isfinite(yaw))
        return;
    // Each turn mixes the three axes: new axis i = sum over j of m[i][j] * old
    // axis j. Later turns act on the result of earlier ones, so the combined
    // matrix is yaw * pitch * roll.
    const double cr = std::cos(roll), sr = std::sin(roll);
    const double cp = std::cos(pitch), sp = std::sin(pitch);
    const double cy = std::cos(yaw), sy = std::sin(yaw);
    const double r[3][3] = {{cr, -sr, 0}, {sr, cr, 0}, {0, 0, 1}};
    const double p[3][3] = {{1, 0, 0}, {0, cp, -sp}, {0, sp, cp}};
    const double y[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
    double pr[3][3], m[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            pr[i][j] = p[i][0] * r[0][j] + p[i][1] * r[1][j] + p[i][2] * r[2][j];
        }
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            m[i][j] = y[i][0] * pr[0][j] + y[i][1] * pr[1][j] + y[i][2] * pr[2][j];
    float* axes[3] = {a, b, c};
    double old[3][3];
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++)
            old[i][k] = axes[i][k];
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++)
            axes[i][k] = (float)(m[i][0] * old[0][k] + m[i][1] * old[1][k] + m[i][2] * old[2][k]);
}
