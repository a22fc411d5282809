#pragma once

// The local player's position and view direction for the server, sent only
// after a real change and at most once a second (position) and ten times a
// second (direction); an idle player sends nothing.
void send_periodic_reports();
