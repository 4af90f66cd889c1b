// The shift FreeType gives the outlines of large text, read through a probe
// of each font file (see OutlineShiftProbe.cpp). Only the canvas's own files
// include this.
#pragma once

#include <QFont>
#include <optional>
#include <string>
#include <string_view>

#include "platform/QtCanvasInternal.h"

namespace vorn {

// To be called wherever Qt may load glyphs from a font file, which may change
// the shift: every paint (anything may have drawn in between), every text
// measured for the first time, every text Qt lays out and draws. A shift read
// since the last call still holds.
void NoteGlyphsMayLoad();

// The probe of the font's file, one per file for the whole run.
TOutlineProbe& OutlineProbe(const QFont& font);

// The shift FreeType gives outlines of the font's file now, as part of an
// image's key; none when a character of the text comes from another font.
std::optional<std::string> OutlineShift(TMeasuredFont& font, std::string_view text);

}  // namespace vorn
