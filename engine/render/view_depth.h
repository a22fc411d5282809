#pragma once

// render_view for a caller that keeps only the depth buffer and covers
// every pixel afterwards (a menu's figures are tested against a fixed view
// of the map). The depths are kept: while the camera, the frame size and
// the map (map_revision) are those of the kept depths, they are copied back
// instead of drawn again. The pixels are left as they are or drawn.
void render_view_depth();
