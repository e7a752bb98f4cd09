#pragma once
#include <string>

#include "formats/FontWriter.h"

// Renders the codes first..last of a TrueType font at a pixel size into one
// alpha image, each glyph in its own cell of one line height, packed in rows
// of a power-of-two wide image. False with a message on failure.
bool MakeFont(const std::string &ttfPath, int pixelSize, int first, int last, formats::FontImage &out,
              std::string &error);
