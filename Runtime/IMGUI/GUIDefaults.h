#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"

class Object;

namespace TextRenderingPrivate
{
class Font;
} // namespace TextRenderingPrivate

// The GUI's default font and default skin. Main thread only.

// The font a style without its own font draws with. None: the built-in "Arial.ttf", or no font
// when the resources lack it (quietly: the built-in loader reports when text needs a font).
void SetGUIDefaultFont(TextRenderingPrivate::Font* font);
InstanceID GetGUIDefaultFontID();
// The built-in "Arial.ttf", kept once found; logs "Couldn't load default font or font material!"
// and answers none on every call that cannot find it.
TextRenderingPrivate::Font* LoadBuiltinGUIFont();
// Index 0 is the built-in skin "GameSkin/GameSkin.guiskin", looked up again while it does not
// resolve; indices 1 and 2 are never filled. None for a missing skin or an index outside 0 to 2.
Object* GetDefaultGUISkin(int index);

// Back to the state of a fresh run.
void ResetGUIDefaultsForTests();
