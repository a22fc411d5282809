#pragma once

// Applies every waiting server message once the map has loaded; a
// disconnect ends the client with language text 71, a MapStart goes back to
// the loading screen.
void poll_game_messages();
