#pragma once

// 1 when (x, y, z) lies in front of the eye of the player in slot and
// within r of his line of sight both along his strafe and along his height
// vector (a square tube), else 0.
int test_aim_cone(int slot, float x, float y, float z, float r);
