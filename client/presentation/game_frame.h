#pragma once

// Draws one game frame.
void render_game();
