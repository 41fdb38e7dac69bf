// The editable source of NoticePicture: the picture as drawing steps over the
// project's bitmap font. make_notice_picture turns it into notice_picture.cpp.
#pragma once

#include <stdint.h>

#include "notice/picture/notice_picture.h"

// Fills pixels (kNoticePictureSize bytes, laid out as NoticePicture) with the
// notice picture. Returns false if a text holds a character the font lacks.
bool DrawNoticePicture(uint8_t* pixels);
