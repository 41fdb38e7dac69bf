// NoticePicture: the built-in notice screen, 200 rows of 320 palette indices,
// top row first, each row from its leftmost pixel: byte 320 * y + x is the
// pixel in column x of row y. Drawn mostly in index 16 (the name) and index 3
// (the notice lines), which pulse, on a background of index 0.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr size_t kNoticePictureSize = 64000;

extern const uint8_t NoticePicture[kNoticePictureSize];
