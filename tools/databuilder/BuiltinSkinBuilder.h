#pragma once

#include "tools/databuilder/DataBuilder.h"

// The built-in GUI skin's textures ("GameSkin/..." in the default resources): small RGBA images drawn
// here, bordered boxes for boxes, buttons, fields and windows, boxes with a mark for the "on" toggle
// states, filled bars for slider and scrollbar thumbs and plain tracks for their backgrounds.
inline constexpr const char* kBuiltinSkinFolder = "GameSkin/";

// The skin texture of that resource name, or none for a name the skin does not have.
BuiltObject MakeBuiltinSkinTexture(const char* name);
