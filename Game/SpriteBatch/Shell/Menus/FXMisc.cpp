/*
 * Places particle alerts over the main menu's special-level messages and manages them until they
 * are no longer needed. CreateFX_SpecialLevelAlert clones a prefab, fits it to a message and
 * stores its particle system in one of two slots. Update then shows or hides those slots every
 * frame according to the menu's state. The flag AchievementManager::bShowSpecialLevelFX decides
 * whether the alerts are kept: Update clears it when the special-level menu is open and destroys
 * the alerts on a later pass.
 */
#include "Game/SpriteBatch/Shell/Menus/FXMisc.h"

#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Content/ContentNames.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Simulation/AchievementManager.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game
{
using VorlaEngine::Vector3;

FXMisc* FXMisc::Instance = nullptr;

namespace
{
// Asks the engine whether the object is usable instead of testing the pointer alone.
bool Alive(VorlaEngine::Object* obj)
{
    return VorlaEngine::Object::op_Implicit(obj);
}

void ShowRenderer(VorlaEngine::ParticleSystem* system, bool visible)
{
    if (!Alive(system))
    {
        return;
    }
    if (auto* renderer = system->get_gameObject()->GetComponent<VorlaEngine::Renderer>())
    {
        renderer->set_enabled(visible);
    }
}

// Takes the slot by reference, so the array entry itself becomes null and no stale pointer stays
// behind.
void DestroyAlert(VorlaEngine::ParticleSystem*& system)
{
    if (Alive(system))
    {
        VorlaEngine::Object::Destroy(system->get_gameObject());
    }
    system = nullptr;
}
} // namespace

void FXMisc::Construct(FXMisc* self)
{
    self->psSpecialLevel = reinterpret_cast<Managed::ArrayOf<VorlaEngine::ParticleSystem*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::ParticleSystem>(), 2));
}

void FXMisc::Start()
{
    Instance = this;
}

void FXMisc::CreateFX_SpecialLevelAlert(Message* msg, float depth, float size, float travelDist, int32_t index)
{
    // Makes the two slots if the constructor has not done so, since the index test below reads the
    // array's length.
    if (psSpecialLevel == nullptr)
    {
        Construct(this);
    }
    if (!Alive(SpecialLevelAlert))
    {
        // The scene leaves the prefab unset: the copy comes from the game's content bundle.
        SpecialLevelAlert =
            Content::Load<VorlaEngine::GameObject>(Managed::NewString(ContentNames::kSpecialLevelAlert));
    }
    const MainCamera* main = MainCamera::Instance;
    // These tests come before the clone, so a failed call leaves no stray copy and keeps the
    // slot's present alert.
    if (msg == nullptr || !Alive(SpecialLevelAlert) || main == nullptr || !Alive(main->Camera) || index < 0 ||
        index >= psSpecialLevel->Length())
    {
        return;
    }
    // Has to precede the centre and scale below, which read the message's Dimensions.
    msg->StoreDimensions();
    auto* copy = static_cast<VorlaEngine::GameObject*>(VorlaEngine::Object::Internal_CloneSingle(SpecialLevelAlert));
    if (copy == nullptr)
    {
        return;
    }
    const VorlaEngine::Rect& area = MKMain::SCREENAREA;
    const float cx = msg->Position.x + msg->Dimensions.x * 0.5f;
    const float cy = msg->Position.y + msg->Dimensions.y * 0.5f;
    VorlaEngine::Camera* camera = main->Camera;
    // Message y grows downward while viewport y grows upward, hence the 1 minus. In a 1280 x 720
    // area a centre of (320, 180) becomes (0.25, 0.75).
    const Vector3 viewport(cx / area.width(), 1.0f - cy / area.height(), camera->get_nearClipPlane() + depth);
    VorlaEngine::Transform* transform = copy->get_transform();
    transform->set_position(camera->ViewportToWorldPoint(viewport));
    const VorlaEngine::Vector2 m = MKMain::get_ScreenMatrixMultiplier();
    // Depth follows the height: dimensions 200 x 50 with multipliers of 0.5 give a scale of (100,
    // 25, 25).
    transform->set_localScale(Vector3(msg->Dimensions.x * m.x, msg->Dimensions.y * m.y, msg->Dimensions.y * m.y));
    // Tips the copy so that its forward axis takes the former up direction and its up axis points
    // opposite to the former forward.
    transform->set_rotation(VorlaEngine::Quaternion::LookRotation(transform->get_up(), -transform->get_forward()));
    VorlaEngine::ParticleSystem*& slot = (*psSpecialLevel)[index];
    // The old alert goes only once its replacement exists.
    DestroyAlert(slot);
    slot = copy->GetComponent<VorlaEngine::ParticleSystem>();
    if (Alive(slot))
    {
        // Speed scales with the vertical multiplier and size with the horizontal one, so the
        // effect keeps its proportion to the screen.
        slot->set_startSpeed(m.y * travelDist);
        slot->set_startSize(m.x * size);
    }
}

void FXMisc::Update()
{
    // Both slots are bound by reference below, so the array must hold at least two.
    if (psSpecialLevel == nullptr || psSpecialLevel->Length() < 2)
    {
        return;
    }
    VorlaEngine::ParticleSystem*& left = (*psSpecialLevel)[0];
    VorlaEngine::ParticleSystem*& right = (*psSpecialLevel)[1];
    const MKMainMenu* menu = MKMain::MKMainMenu;
    const bool inMainMenu = MKMain::GameState == GameState::MainMenu && menu != nullptr;
    const bool specialMenuOpen = inMainMenu && menu->menuSpecialLevels != nullptr && menu->menuSpecialLevels->active;
    if (AchievementManager::bShowSpecialLevelFX)
    {
        bool showLeft = false;
        bool showRight = false;
        // At most one alert shows, and the left message wins if both are visible. Elsewhere,
        // during a transition or with the special-level menu open, both flags stay false and the
        // renderers are switched off.
        if (inMainMenu && !specialMenuOpen && !MKMain::MenuTransitioning)
        {
            showLeft = menu->msgSpecialLT != nullptr && menu->msgSpecialLT->Visible;
            showRight = !showLeft && menu->msgSpecialRT != nullptr && menu->msgSpecialRT->Visible;
        }
        ShowRenderer(left, showLeft);
        ShowRenderer(right, showRight);
    }
    else if (Alive(left))
    {
        DestroyAlert(left);
        DestroyAlert(right);
    }
    // Runs after the branch above, so in this frame the alerts are merely hidden; the next Update
    // finds the flag cleared and destroys them.
    if (specialMenuOpen)
    {
        // The player has found the special levels: the alerts go from the next frame on.
        AchievementManager::bShowSpecialLevelFX = false;
    }
}

namespace
{
Managed::Class* const s_FXMisc = Managed::ClassBuilder<FXMisc>(kGameImage, "Game", "FXMisc")
                                     .Parent<VorlaEngine::MonoBehaviour>()
                                     .StaticField<FXMisc*>("Instance", &FXMisc::Instance)
                                     .Field<&FXMisc::SpecialLevelAlert>("SpecialLevelAlert")
                                     .Field<&FXMisc::psSpecialLevel>("psSpecialLevel")
                                     .Method<&FXMisc::Start>("Start")
                                     .Method<&FXMisc::Update>("Update")
                                     .Method<&FXMisc::CreateFX_SpecialLevelAlert>("CreateFX_SpecialLevelAlert")
                                     .Constructor<&FXMisc::Construct>()
                                     .Register();
} // namespace
} // namespace Game
