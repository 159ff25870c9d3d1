/*
 * Builds and draws buttons made of pictures: a background chosen by the button's state and, for
 * icon buttons, an icon laid over it. The longer Construct overloads call the shorter ones first
 * and then overwrite what those set, and each New allocates a managed object before running the
 * matching Construct. An image button fills the same picture fields but sets no icon, so
 * DrawPictures serves both kinds.
 */
#include "Game/SpriteBatch/Shell/Menus/IconButton.h"

#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game
{
namespace
{
// Gives back an object on which no Construct has run yet, so each New must call one straight
// after.
template <class T>
T* Make()
{
    return reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
}

void DrawPicture(VorlaEngine::Texture2D* picture, VorlaEngine::Vector2 at, const IconButton* button)
{
    // A null picture is skipped, which lets a button go without an icon or a state picture.
    if (picture != nullptr)
    {
        // The cast gives the null argument a type, so that the compiler can choose the Draw
        // overload.
        MKMain::SpriteBatch->Draw(picture, at, static_cast<SpriteBatch2*>(nullptr), MKHUD::cWhite, 0.0f, button->Origin,
                                  button->Scale, SpriteEffects::None, 0.0f);
    }
}
} // namespace

void IconButton::Construct(IconButton* self)
{
    CommandButton::Construct(self);
    // DrawPictures adds one of these two to the icon's position: nothing at rest, 2 along y while
    // down. Neither is multiplied by Scale.
    self->VecZero = VorlaEngine::Vector2(0.0f, 0.0f);
    self->VecOffset = VorlaEngine::Vector2(0.0f, 2.0f);
}

void IconButton::Construct(IconButton* self, VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down,
                           VorlaEngine::Texture2D* icon)
{
    // Runs before the assignments, so the base set-up cannot overwrite the pictures, size and type
    // given here.
    Construct(self);
    self->TextureUp = up;
    self->TextureDown = down;
    self->TextureIcon = icon;
    self->Width = 64;
    self->Height = 64;
    self->Type = Managed::GetSystemType(Managed::ClassOf<IconButton>());
}

// The four pictures share one type, so the compiler accepts them in any order; highlight comes
// before icon.
void IconButton::Construct(IconButton* self, VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down,
                           VorlaEngine::Texture2D* highlight, VorlaEngine::Texture2D* icon, float scale)
{
    Construct(self, up, down, icon);
    self->TextureHighlight = highlight;
    self->Scale = scale;
    // Replaces the 64 x 64 set by the shorter overload. The scale plays no part: at scale 0.5 the
    // size is still 32 x 32.
    self->Width = 32;
    self->Height = 32;
}

IconButton* IconButton::New()
{
    IconButton* button = Make<IconButton>();
    Construct(button);
    return button;
}

IconButton* IconButton::New(VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down, VorlaEngine::Texture2D* icon)
{
    IconButton* button = Make<IconButton>();
    Construct(button, up, down, icon);
    return button;
}

IconButton* IconButton::New(VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down, VorlaEngine::Texture2D* highlight,
                            VorlaEngine::Texture2D* icon, float scale)
{
    IconButton* button = Make<IconButton>();
    Construct(button, up, down, highlight, icon, scale);
    return button;
}

void IconButton::DrawPictures()
{
    // Down wins over highlighted. A state without a picture gets no background; the up picture
    // does not stand in for it.
    VorlaEngine::Texture2D* picture = IsDown ? TextureDown : IsHighlighted() ? TextureHighlight : TextureUp;
    DrawPicture(picture, Position, this);
    // The icon is drawn second so that it lies on top. For a button at (100, 50) it goes to (100,
    // 52) while down.
    const VorlaEngine::Vector2 shift = IsDown ? VecOffset : VecZero;
    DrawPicture(TextureIcon, VorlaEngine::Vector2(Position.x + shift.x, Position.y + shift.y), this);
}

void ImageButton::Construct(ImageButton* self, VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down,
                            VorlaEngine::Texture2D* highlight, float scale)
{
    // The plain overload sets neither size, Type nor pictures, so all of them are filled in below.
    IconButton::Construct(self);
    self->TextureUp = up;
    self->TextureDown = down;
    self->TextureHighlight = highlight;
    self->Scale = scale;
    // A missing picture leaves the button without a size, so it takes no clicks.
    self->Width = up != nullptr ? int32_t(float(up->get_width()) * scale) : 0;
    // The cast drops the fraction: an up picture of 100 x 50 at scale 0.75 gives 75 x 37.
    self->Height = up != nullptr ? int32_t(float(up->get_height()) * scale) : 0;
    self->Type = Managed::GetSystemType(Managed::ClassOf<ImageButton>());
}

ImageButton* ImageButton::New(VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down,
                              VorlaEngine::Texture2D* highlight, float scale)
{
    ImageButton* button = Make<ImageButton>();
    Construct(button, up, down, highlight, scale);
    return button;
}

namespace
{
using I = IconButton;

// Construct is overloaded, so each cast names the one signature meant. A new overload needs its
// own Constructor line to be registered.
Managed::Class* const s_IconButton =
    Managed::ClassBuilder<I>(kGameImage, "Game", "IconButton")
        .Parent<CommandButton>()
        .Field<&I::VecZero>("VecZero")
        .Field<&I::VecOffset>("VecOffset")
        .Field<&I::TextureIcon>("TextureIcon")
        .Field<&I::TextureUp>("TextureUp")
        .Field<&I::TextureDown>("TextureDown")
        .Field<&I::TextureHighlight>("TextureHighlight")
        .Field<&I::Origin>("Origin")
        .Constructor<static_cast<void (*)(I*)>(&I::Construct)>()
        .Constructor<static_cast<void (*)(I*, VorlaEngine::Texture2D*, VorlaEngine::Texture2D*,
                                          VorlaEngine::Texture2D*)>(&I::Construct)>()
        .Constructor<static_cast<void (*)(I*, VorlaEngine::Texture2D*, VorlaEngine::Texture2D*, VorlaEngine::Texture2D*,
                                          VorlaEngine::Texture2D*, float)>(&I::Construct)>()
        .Register();

// No cast is needed, because ImageButton's single Construct hides the inherited overloads.
Managed::Class* const s_ImageButton = Managed::ClassBuilder<ImageButton>(kGameImage, "Game", "ImageButton")
                                          .Parent<IconButton>()
                                          .Constructor<&ImageButton::Construct>()
                                          .Register();
} // namespace
} // namespace Game
