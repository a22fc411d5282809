#pragma once

// Builds the 64 block colours and their pictures.
void build_palette();
