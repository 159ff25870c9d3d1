#pragma once

#include "Game/SpriteBatch/Shell/Menus/CommandButton.h"

namespace Game
{
// A button drawn as a picture per state, with an optional icon on top that sinks when pressed.
struct IconButton : CommandButton
{
    VorlaEngine::Vector2 VecZero;
    VorlaEngine::Vector2 VecOffset;
    VorlaEngine::Texture2D* TextureIcon;
    VorlaEngine::Texture2D* TextureUp;
    VorlaEngine::Texture2D* TextureDown;
    VorlaEngine::Texture2D* TextureHighlight;
    VorlaEngine::Vector2 Origin;

    static void Construct(IconButton* self);
    // 64 x 64.
    static void Construct(IconButton* self, VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down,
                          VorlaEngine::Texture2D* icon);
    // 32 x 32 with a highlight picture and a scale.
    static void Construct(IconButton* self, VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down,
                          VorlaEngine::Texture2D* highlight, VorlaEngine::Texture2D* icon, float scale);
    static IconButton* New();
    static IconButton* New(VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down, VorlaEngine::Texture2D* icon);
    static IconButton* New(VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down, VorlaEngine::Texture2D* highlight,
                           VorlaEngine::Texture2D* icon, float scale);

    // Draws the icon or image button's pictures.
    void DrawPictures();
};

// A picture button sized by its up picture and scale.
struct ImageButton : IconButton
{
    static void Construct(ImageButton* self, VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down,
                          VorlaEngine::Texture2D* highlight, float scale);
    static ImageButton* New(VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down, VorlaEngine::Texture2D* highlight,
                            float scale);
};
} // namespace Game
