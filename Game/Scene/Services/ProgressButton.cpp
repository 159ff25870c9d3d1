/*
 * Turns a level's status into the button's picture and pressability, and registers the status
 * values with the managed runtime during static initialisation. SetButtonStatus stores the status
 * first and then handles image and button separately, so an object lacking either one still
 * records its status and updates the other.
 */
#include "Game/Scene/Services/ProgressButton.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

namespace Game::Scene
{
void ProgressButton::SetButtonStatus(LevelButtonStatus status)
{
    using VorlaEngine::Object;
    Status = status;
    const bool image = Object::op_Implicit(Image);
    // Undoes an earlier DebugUnlock, which disables the image; without this, a later change to
    // Beaten would set the sprite on an invisible image.
    if (image)
    {
        Image->set_enabled(true);
    }
    const bool button = Object::op_Implicit(Button);
    if (status == LevelButtonStatus::Locked)
    {
        if (image)
        {
            Image->set_sprite(SpriteLocked);
        }
        if (button)
        {
            Button->set_interactable(false);
        }
        return;
    }
    if (button)
    {
        Button->set_interactable(true);
    }
    if (!image)
    {
        return;
    }
    switch (status)
    {
        case LevelButtonStatus::Unbeaten:
            Image->set_sprite(SpriteUnbeaten);
            break;
        case LevelButtonStatus::Beaten:
            Image->set_sprite(SpriteBeaten);
            break;
        case LevelButtonStatus::Perfect:
            Image->set_sprite(SpritePerfect);
            break;
        case LevelButtonStatus::DebugUnlock:
            Image->set_enabled(false);
            break;
        // An unknown value keeps the previous sprite, and the button has already been made
        // pressable.
        default:
            break;
    }
}

namespace
{
// Registration takes the address of each element, so the array needs static lifetime, and its
// order must match the names below: element 1 is Locked, value 1.
LevelButtonStatus s_Statuses[] = {LevelButtonStatus::Unbeaten, LevelButtonStatus::Locked, LevelButtonStatus::Beaten,
                                  LevelButtonStatus::Perfect, LevelButtonStatus::DebugUnlock};
constexpr uint32_t kMember = Managed::kFieldPublic | Managed::kFieldLiteral;

Managed::Class* const s_Status = Managed::ClassBuilder<LevelButtonStatus>(kGameImage, "Game.Scene", "LevelButtonStatus")
                                     .StaticField<LevelButtonStatus>("Unbeaten", &s_Statuses[0], kMember)
                                     .StaticField<LevelButtonStatus>("Locked", &s_Statuses[1], kMember)
                                     .StaticField<LevelButtonStatus>("Beaten", &s_Statuses[2], kMember)
                                     .StaticField<LevelButtonStatus>("Perfect", &s_Statuses[3], kMember)
                                     .StaticField<LevelButtonStatus>("DebugUnlock", &s_Statuses[4], kMember)
                                     .Register();

} // namespace
} // namespace Game::Scene
