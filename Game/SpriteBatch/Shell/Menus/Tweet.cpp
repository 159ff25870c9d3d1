/*
 * Shows a clickable item on the title screen and animates it under the pointer. Awake sizes the
 * object, parks it out of view and hides its renderers; from then on Update decides each frame
 * whether it shows, where it stands and how large it is. Hovering and clicking need the collider
 * that GenerateRect fetches, so until that has run the item only shows and slides. The state of
 * the first renderer stands for the whole item, and the static flag and instance pointer tell
 * other code that an item exists.
 */
#include "Game/SpriteBatch/Shell/Menus/Tweet.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSounds.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Physics.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game
{
bool Tweet::Exists = false;
Tweet* Tweet::Instance = nullptr;

namespace
{
using VorlaEngine::Vector3;

VorlaEngine::Camera* MainView()
{
    // Null before the main camera exists, so callers test the result on each use instead of
    // keeping it.
    return MainCamera::Instance != nullptr ? MainCamera::Instance->Camera : nullptr;
}

bool MenuShows()
{
    MKMainMenu* menu = MKMain::MKMainMenu;
    // Tests the whole chain of pointers, which lets Update follow the same chain unchecked once
    // the item is shown.
    if (menu == nullptr || menu->MainMenu == nullptr || !menu->MainMenu->get_Active())
    {
        return false;
    }
    MessageBox* box = MKHUD::get_CurrentMessageBox();
    // Having no message box at all counts the same as having a hidden one.
    return box == nullptr || !box->get_Visible();
}

void ShowRenderers(Managed::ArrayOf<VorlaEngine::MeshRenderer*>* renderers, bool shown)
{
    // The null test sits in the loop condition, so a call before Awake has filled the list does
    // nothing.
    for (int32_t i = 0; renderers != nullptr && i < renderers->Length(); ++i)
    {
        if ((*renderers)[i] != nullptr)
        {
            (*renderers)[i]->set_enabled(shown);
        }
    }
}

bool FirstRendererShown(Managed::ArrayOf<VorlaEngine::MeshRenderer*>* renderers)
{
    // One renderer is enough to ask, because ShowRenderers switches them all together. A null or
    // empty list, or a null first entry, reads as hidden.
    return renderers != nullptr && renderers->Length() > 0 && (*renderers)[0] != nullptr &&
           (*renderers)[0]->get_enabled();
}
} // namespace

void Tweet::Construct(Tweet* self)
{
    self->PreferredWidth = 320.0f;
    self->GrowRate = 32.0f;
    self->growth = 0.0f;
    // With a rate of 32 per second, growing from 0 to 16 takes half a second.
    self->MaxGrowth = 16.0f;
    self->URL = nullptr;
    self->Rect = VorlaEngine::Rect();
    self->Renderers = nullptr;
    self->Scale = Vector3();
    self->Depth = 0.0f;
    self->Collider = nullptr;
    self->trans = nullptr;
    self->posDefault = Vector3();
}

void Tweet::Awake()
{
    Exists = true;
    Instance = this;
    VorlaEngine::Transform* own = get_transform();
    VorlaEngine::Transform* frame = own->Find(Managed::NewString(kFrameChild));
    const float frameWidth = frame != nullptr ? frame->get_localScale().x : 1.0f;
    // Divides out the frame's own width so the item ends up PreferredWidth design pixels wide: at
    // a screen fraction of 1 and a frame scale of 10, the factor is 320 / 10 = 32. A missing or
    // zero-width frame counts as 1, which avoids a division by zero.
    Vector3 scale = Vector3(1.0f, 1.0f, 1.0f) *
                    (MKMain::get_ScreenFraction() * PreferredWidth / (frameWidth != 0.0f ? frameWidth : 1.0f));
    scale.z = 1.0f;
    own->set_localScale(scale);
    // The resting scale is kept because Update adds the hover growth to it afresh each frame;
    // growing the current scale instead would add up.
    Scale = scale;
    if (VorlaEngine::Camera* view = MainView())
    {
        // The centre of the view, 100 units in front of the camera, serves as the resting place
        // until posDefault is replaced.
        posDefault = view->ViewportToWorldPoint(Vector3(0.5f, 0.5f, 100.0f));
        own->set_position(posDefault + Vector3(2000.0f, 0.0f, 0.0f));
    }
    // Read after the move above, so the pointer is tested at the depth where the object really
    // lies.
    Depth = own->get_position().z;
    Renderers = GetComponentsInChildren<VorlaEngine::MeshRenderer>();
    ShowRenderers(Renderers, false);
    trans = own;
}

// Without a collider or a camera the old rectangle stays. The collider found here is also the one
// Update tests the pointer against.
void Tweet::GenerateRect()
{
    Collider = GetComponent<VorlaEngine::Collider>();
    VorlaEngine::Camera* view = MainView();
    if (Collider == nullptr || view == nullptr)
    {
        return;
    }
    const VorlaEngine::Bounds bounds = Collider->get_bounds();
    const Vector3 c = view->WorldToScreenPoint(bounds.center());
    const Vector3 s = bounds.size();
    // Screen points count y upwards while the rectangle counts it downwards, hence the flip: on a
    // screen 720 high, a centre at y 500 and a height of 100 give a top of 720 - 550 = 170. The
    // size is used as it comes from the bounds, one world unit to one pixel.
    Rect = VorlaEngine::Rect(c.x - s.x / 2.0f, float(VorlaEngine::Screen::get_height()) - (c.y + s.y / 2.0f), s.x, s.y);
}

void Tweet::Update()
{
    if (MenuShows())
    {
        ShowRenderers(Renderers, true);
    }
    else if (FirstRendererShown(Renderers))
    {
        ShowRenderers(Renderers, false);
    }
    // Past this point the menu is known to show, since the item was hidden above otherwise. The
    // menu pointers used next rely on that.
    if (!FirstRendererShown(Renderers) || trans == nullptr)
    {
        return;
    }
    const float fraction = MKMain::get_ScreenFraction();
    // The offset is added to the fixed resting place, not to the current position, so the slide
    // leaves no drift behind.
    trans->set_position(posDefault + Vector3(MKMain::MKMainMenu->MainMenu->TransitionOffset.x * fraction, 0.0f, 0.0f));
    VorlaEngine::Camera* view = MainView();
    if (Collider == nullptr || view == nullptr)
    {
        return;
    }
    const Vector3 p = view->ScreenToWorldPoint(VorlaEngine::Input::get_mousePosition());
    // The pointer's own z is replaced by the object's depth, which leaves x and y to decide the
    // hit.
    const bool inside = Collider->get_bounds().Contains(Vector3(p.x, p.y, Depth));
    if (inside)
    {
        // The exact comparison works because the clamp below brings growth back to precisely 0, so
        // the sound marks a fresh entry and not a return while the item is still shrinking.
        if (growth == 0.0f)
        {
            MenuSounds::Play(AudioManager::sndMenuMove, 0.5f);
        }
        growth += GrowRate * VorlaEngine::Time::get_deltaTime();
        if (VorlaEngine::Input::GetMouseButtonDown(0) && URL != nullptr && URL->m_Length > 0)
        {
            MenuSounds::Play(AudioManager::sndMenuClick);
            VorlaEngine::Application::OpenURL(URL);
        }
    }
    else
    {
        // Leaving is heard only from full size; an item left at a growth of 8 shrinks silently.
        if (growth == MaxGrowth)
        {
            MenuSounds::Play(AudioManager::sndMenuMove, 0.5f);
        }
        growth -= GrowRate * VorlaEngine::Time::get_deltaTime();
    }
    growth = VorlaEngine::Mathf::Clamp(growth, 0.0f, MaxGrowth);
    // Growth is added to the scale, not multiplied, and follows the screen fraction: at full
    // growth and a fraction of 0.5, x and y gain 8.
    Vector3 scale = Scale + Vector3(1.0f, 1.0f, 1.0f) * (growth * fraction);
    scale.z = 1.0f;
    trans->set_localScale(scale);
}

void Tweet::ResetStatics()
{
    // Both are cleared together, as Awake sets them together, so the flag can't outlive the
    // pointer.
    Exists = false;
    Instance = nullptr;
}

namespace
{
using T = Tweet;

Managed::Class* const s_Tweet = Managed::ClassBuilder<T>(kGameImage, "Game", "Tweet")
                                    .Parent<VorlaEngine::MonoBehaviour>()
                                    .StaticField<bool>("Exists", &T::Exists)
                                    .StaticField<T*>("Instance", &T::Instance)
                                    .Field<&T::PreferredWidth>("PreferredWidth")
                                    .Field<&T::GrowRate>("GrowRate")
                                    .Field<&T::growth>("growth", Managed::kFieldPrivate)
                                    .Field<&T::MaxGrowth>("MaxGrowth")
                                    .Field<&T::URL>("URL")
                                    .Field<&T::Rect>("Rect")
                                    .Field<&T::Renderers>("Renderers", Managed::kFieldPrivate)
                                    .Field<&T::Scale>("Scale", Managed::kFieldPrivate)
                                    .Field<&T::Depth>("Depth", Managed::kFieldPrivate)
                                    .Field<&T::Collider>("Collider", Managed::kFieldPrivate)
                                    .Field<&T::trans>("trans", Managed::kFieldPrivate)
                                    .Field<&T::posDefault>("posDefault")
                                    .Constructor<&T::Construct>()
                                    .Method<&T::Awake>("Awake", Managed::kMethodPrivate)
                                    .Method<&T::GenerateRect>("GenerateRect")
                                    .Method<&T::Update>("Update", Managed::kMethodPrivate)
                                    .Register();

const GameStaticsReset s_TweetReset(&Tweet::ResetStatics);
} // namespace
} // namespace Game
