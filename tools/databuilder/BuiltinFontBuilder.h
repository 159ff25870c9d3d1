#pragma once

#include "tools/databuilder/DataBuilder.h"

#include <cstdint>
#include <functional>

// The built-in default font "Arial.ttf": a dynamic font over the bytes of Liberation Sans
// (Debian's fonts-liberation2, read when the data is built), its 256 x 256 Alpha8 glyph texture
// and its material over "Font.shader", all three under that name.
inline constexpr const char* kBuiltinFontName = "Arial.ttf";
inline constexpr const char* kBuiltinFontShaderName = "Font.shader";

// The font file the built-in font embeds; a setting, so tests may name another.
const char* GetBuiltinFontSourcePath();
void SetBuiltinFontSourcePath(const char* path);

// The resource of class `classID` named "Arial.ttf"; the font, built after the texture and the
// material, refers to both (`findBuilt` by name and class id). A missing source file leaves a
// font of names alone and notes it in the report.
BuiltObject MakeBuiltinFontResource(int32_t classID, const std::function<Object*(const char*, int32_t)>& findBuilt,
                                    DataBuildReport* report);
