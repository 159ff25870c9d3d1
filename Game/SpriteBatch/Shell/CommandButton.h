#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game
{
// The clickable button and its kinds, as far as the custom-level lists lay them out; the widgets
// issue grows them.
struct CommandButton : Managed::Object
{
    VorlaEngine::Vector2 Position;
    int32_t Width;
    int32_t Height;
    float Scale;
    bool IsSticky;
};

// The close button.
struct ExitButton : CommandButton
{
    static ExitButton* New();
};

// A button drawn with up, down and highlight pictures.
struct ImageButton : CommandButton
{
    VorlaEngine::Texture2D* texUp;
    VorlaEngine::Texture2D* texDown;
    VorlaEngine::Texture2D* texHighlight;

    static ImageButton* New(VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down, VorlaEngine::Texture2D* highlight,
                            float scale);
};

// An image button with an icon over its face.
struct IconButton : ImageButton
{
    VorlaEngine::Texture2D* texIcon;

    static IconButton* New(VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down, VorlaEngine::Texture2D* highlight,
                           VorlaEngine::Texture2D* icon, float scale);
};
} // namespace Game
