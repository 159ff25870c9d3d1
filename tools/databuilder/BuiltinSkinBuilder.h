#pragma once

#include "tools/databuilder/DataBuilder.h"

#include <functional>
#include <memory>

// The built-in GUI skin's textures ("GameSkin/..." in the default resources): small RGBA images drawn
// here, bordered boxes for boxes, buttons, fields and windows, boxes with a mark for the "on" toggle
// states, filled bars for slider and scrollbar thumbs and plain tracks for their backgrounds.
inline constexpr const char* kBuiltinSkinFolder = "GameSkin/";
inline constexpr const char* kBuiltinSkinName = "GameSkin/GameSkin.guiskin";

// The skin texture of that resource name, or none for a name the skin does not have.
BuiltObject MakeBuiltinSkinTexture(const char* name);

// The built-in skin "GameSkin/GameSkin.guiskin": a script behaviour whose script is the engine's
// "GUISkin" (found through `findBuilt`, as are the skin textures its styles show), with the 20
// built-in styles of a fixed table and the default settings. None when the script asset, its class
// or a texture is missing. The styles' native records belong to the builder until
// `ReleaseBuiltinSkinStyles`, which must run after the skin was written and before it is deleted.
BuiltObject MakeBuiltinSkin(const std::function<Object*(const char*, int32_t)>& findBuilt);
void ReleaseBuiltinSkinStyles();

// Installs the script-field serialization with the engine classes it needs for writing a skin, and
// puts the former installation back when it goes.
class BuiltinSkinFieldWriting
{
public:
    BuiltinSkinFieldWriting();
    ~BuiltinSkinFieldWriting();
    BuiltinSkinFieldWriting(const BuiltinSkinFieldWriting&) = delete;
    BuiltinSkinFieldWriting& operator=(const BuiltinSkinFieldWriting&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> m_Saved;
};
