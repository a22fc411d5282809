#pragma once

// Draws one frame of the game screen: the world from the local eye, the
// other players, objects and particles, the block outline, then (joined and
// alive) the HUD, or the respawn countdown; the menus, the scoreboard, the
// logs and the prompts on top. While alive and joined, once the tool-switch
// delay is over, the local player's record follows the selection and tells
// the server: a changed tool first (SetTool), else a changed block colour
// (BlockColor), at most one message a frame. When the frame cannot be
// locked nothing is drawn or sent.
void render_game();
