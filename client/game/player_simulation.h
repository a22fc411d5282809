#pragma once

// Advances every player the client shows by one game frame.
void simulate_players();
