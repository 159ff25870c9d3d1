#pragma once

#include "Platform/Managed/CollectionTypes.h"

// VorlaEngine.UI.FontUpdateTracker: which enabled texts use each font, so a rebuild of a font's
// atlas reaches exactly those texts. One listener of the engine's notification is added per
// distinct font ever tracked (each then reaches that font's texts), and entries are never removed.
namespace VorlaEngine
{
class Font;
}

namespace VorlaEngine::UI
{
class Text;

struct FontUpdateTracker
{
    static Managed::Dictionary<Font*, Managed::List<Text*>*>* m_Tracked;

    static void TrackText(Text* t);
    static void UntrackText(Text* t);
    static void RebuildForFont(Font* f);
};
} // namespace VorlaEngine::UI
