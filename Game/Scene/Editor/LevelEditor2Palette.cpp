// The level editor's object palette, the choice of a prefab, new objects with their limits and ids,
// and the switching off of a placed object's own behaviour.
#include "Game/Scene/Editor/EditorNames.h"
#include "Game/Scene/Editor/EnvironmentSwitch.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Play/Elevator2.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/PhysGround.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Layout/LayoutRebuilder.h"
#include "ScriptAPI/UI/Text.h"

#include <string>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector3;
using VorlaEngine::UI::Button;
using VorlaEngine::UI::Image;

namespace
{
// The most objects a level may hold; one more is refused.
constexpr int32_t kMaxChildren = 200;
constexpr float kWarningSeconds = 3.0f;

// The picture of a palette button: the image on its first child.
Image* IconOf(VorlaEngine::Transform* button)
{
    // A button without children has no picture, and a first child without an image also gives
    // null, so every caller has to test the result.
    if (button == nullptr || button->get_childCount() == 0)
    {
        return nullptr;
    }
    return button->GetChild(0)->GetComponent<Image>();
}

int32_t SiblingIndexOf(Button* b)
{
    return b->get_transform()->GetSiblingIndex();
}
} // namespace

// The index is tested on each call because ButtonClick stores a button's sibling index without
// comparing it to the list. Null therefore means that there is no list or that the index has no
// prefab behind it.
VorlaEngine::GameObject* LevelEditor2::CurrentPrefab() const
{
    if (PrefabList == nullptr || iCurrentPrefab < 0 || iCurrentPrefab >= PrefabList->Count())
    {
        return nullptr;
    }
    return (*PrefabList)[iCurrentPrefab];
}

// Builds the palette in two passes: the first filters the prefabs into PrefabList and settles
// their editing flags, the second makes one button per entry. ButtonClick and ObjectTextSet later
// use a button's sibling index as an index into PrefabList, so the order of buttons and the order
// of the list must stay the same.
void LevelEditor2::PrepObjects()
{
    Managed::List<GameObject*>* prefabs = LevelObject2::GetPrefabList();
    // A prefab the palette cannot show is left out of both lists, so button i still stands for
    // prefab i.
    PrefabList = Managed::NewList<GameObject*>();
    for (int32_t i = 0; i < prefabs->Count(); ++i)
    {
        GameObject* prefab = (*prefabs)[i];
        // An entry that is not a live object is dropped silently, since it has no name to log. One
        // that lacks a component is logged with its name.
        if (!Object::op_Implicit(prefab))
        {
            continue;
        }
        // The renderer is tested first, so a prefab lacking both components is reported only for
        // the sprite renderer. The second pass dereferences both components without a test and
        // relies on this filter.
        const char* missing = prefab->GetComponent<SpriteRenderer>() == nullptr ? "sprite renderer: "
                              : prefab->GetComponent<LevelObject2>() == nullptr ? "LevelObject2: "
                                                                                : nullptr;
        if (missing != nullptr)
        {
            VorlaEngine::Debug::LogWarning(Managed::NewString(std::string(EditorNames::kPaletteSkipLog) + missing +
                                                              Managed::ToUtf8(prefab->get_name())));
            continue;
        }
        // What the editor may change on an object placed from the palette is its kind's, as a new
        // record of the kind has it (a loaded object takes its own record's); the prefab may add its
        // toggle.
        auto* lo = prefab->GetComponent<LevelObject2>();
        // The flags are written to the prefab itself, so objects instantiated from it later start
        // with them. The OR can only switch a flag on: a prefab that is already Rotatable stays so
        // even when the fresh record says false.
        if (Game::LevelObject* fresh = lo->GenerateType())
        {
            lo->Toggleable = lo->Toggleable || fresh->Toggleable;
            lo->Rotatable = lo->Rotatable || fresh->Rotatable;
            lo->Colorable = lo->Colorable || fresh->Colorable;
        }
        PrefabList->Add(prefab);
    }
    SetPaletteCellSize();
    VorlaEngine::Transform* palette = ObjectPanel->get_transform();
    if (palette->get_childCount() == 0)
    {
        return;
    }
    // The palette's first child serves both as the button of prefab 0 and as the template for the
    // others. With three prefabs, the existing child is kept and two clones are made.
    GameObject* buttonTemplate = palette->GetChild(0)->get_gameObject();
    for (int32_t i = 0; i < PrefabList->Count(); ++i)
    {
        GameObject* prefab = (*PrefabList)[i];
        GameObject* button = i == 0 ? buttonTemplate : Object::Instantiate<GameObject>(buttonTemplate);
        VorlaEngine::Transform* transform = button->get_transform();
        // Passing false keeps the button's local placement instead of its world placement. The
        // scale is then reset to 1, so a button's size does not depend on what the clone brought
        // along.
        transform->SetParent(palette, false);
        transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
        Image* icon = IconOf(transform);
        if (icon == nullptr)
        {
            continue;
        }
        auto* lo = prefab->GetComponent<LevelObject2>();
        VorlaEngine::Sprite* sprite = prefab->GetComponent<SpriteRenderer>()->get_sprite();
        // A sprite set for the editor replaces the renderer's own one, for prefabs whose picture
        // in play does not suit a palette button.
        if (Object::op_Implicit(lo->LevelEditorSprite))
        {
            sprite = lo->LevelEditorSprite;
        }
        icon->set_sprite(sprite);
        // A prefab that changes its look with the environment gets a button that can do the same:
        // the icon receives its own switch with the same sprites, pointed at the UI image.
        if (auto* style = prefab->GetComponent<EnvironmentSwitch>())
        {
            auto* follow = icon->get_gameObject()->AddComponent<EnvironmentSwitch>();
            if (follow != nullptr)
            {
                if (style->Versions != nullptr)
                {
                    // The button gets an array of its own. The sprites in it are shared, but
                    // replacing an element for the button leaves the prefab's array unchanged.
                    const int32_t count = style->Versions->Length();
                    follow->Versions = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Sprite*>*>(
                        Managed::NewArray(Managed::ClassOf<VorlaEngine::Sprite>(), count));
                    for (int32_t v = 0; v < count; ++v)
                    {
                        (*follow->Versions)[v] = (*style->Versions)[v];
                    }
                }
                follow->LevelEditorImage = icon;
            }
        }
        // A ScaleLevelEditor of 1 shows the icon at 0.75 of its size, and 1.2 shows it at 0.9.
        const float scale = 0.75f * lo->ScaleLevelEditor;
        icon->get_transform()->set_localScale(Vector3(scale, scale, scale));
    }
    VorlaEngine::UI::LayoutRebuilder::MarkLayoutForRebuild(static_cast<RectTransform*>(palette));
}

// Makes the button's prefab the current one, shows its picture in ActiveImage and swaps the object
// panel for the toolbar. Nothing is created here: that takes StartDragObject followed by
// ConfirmDragObject.
void LevelEditor2::ButtonClick(Button* b)
{
    if (!Object::op_Implicit(b))
    {
        return;
    }
    // A drag that was started but not confirmed is dropped, so it cannot go on to create an object
    // of the newly chosen prefab.
    isCreatingNewObject = false;
    iCurrentPrefab = SiblingIndexOf(b);
    GameObject* prefab = CurrentPrefab();
    VorlaEngine::Sprite* picture = nullptr;
    // The default button takes its picture from the prefab's renderer, any other button from its
    // own icon. If neither source yields one, picture stays null and ActiveImage is enabled
    // without a sprite.
    if (Object::op_Equality(b, DefaultButton))
    {
        if (prefab != nullptr)
        {
            picture = prefab->GetComponent<SpriteRenderer>()->get_sprite();
        }
    }
    else if (Image* icon = IconOf(b->get_transform()))
    {
        picture = icon->get_sprite();
    }
    if (Object::op_Implicit(ActiveImage))
    {
        ActiveImage->set_sprite(picture);
        ActiveImage->set_enabled(true);
    }
    // Holds the chosen prefab's environment switch, not the button. It is null when the prefab has
    // none, which also clears the value left by the previous choice.
    lastButtonClicked = prefab != nullptr ? prefab->GetComponent<EnvironmentSwitch>() : nullptr;
    if (Object::op_Implicit(ObjectText))
    {
        ObjectText->set_enabled(false);
    }
    if (Object::op_Implicit(ObjectPanel))
    {
        ObjectPanel->SetActive(false);
    }
    if (Object::op_Implicit(ToolbarPanel))
    {
        ToolbarPanel->SetActive(true);
    }
}

void LevelEditor2::ObjectTextSet(Button* b)
{
    // The name label is not shown on mobile platforms.
    if (VorlaEngine::Application::get_isMobilePlatform() || !Object::op_Implicit(b) || !Object::op_Implicit(ObjectText))
    {
        return;
    }
    const int32_t index = SiblingIndexOf(b);
    // The index is checked here instead of through CurrentPrefab, because showing a name must not
    // change the current choice.
    if (PrefabList == nullptr || index < 0 || index >= PrefabList->Count())
    {
        return;
    }
    ObjectText->set_enabled(true);
    ObjectText->set_text((*PrefabList)[index]->get_name());
}

void LevelEditor2::ObjectTextClear()
{
    if (Object::op_Implicit(ObjectText))
    {
        ObjectText->set_enabled(false);
    }
}

// Compares with the sprite on each prefab's renderer, not with LevelEditorSprite. If two prefabs
// share a sprite, the one earlier in the palette is returned.
VorlaEngine::GameObject* LevelEditor2::SpriteToPrefab(VorlaEngine::Sprite* s)
{
    for (int32_t i = 0; PrefabList != nullptr && i < PrefabList->Count(); ++i)
    {
        auto* renderer = (*PrefabList)[i]->GetComponent<SpriteRenderer>();
        if (renderer != nullptr && Object::op_Equality(renderer->get_sprite(), s))
        {
            return (*PrefabList)[i];
        }
    }
    return nullptr;
}

// Only arms the creation; ConfirmDragObject makes the object. While the flag is set, Update
// neither picks nor drags, so the press that began on the toolbar does not grab something lying
// beneath it.
void LevelEditor2::StartDragObject()
{
    isCreatingNewObject = true;
}

void LevelEditor2::ConfirmDragObject()
{
    // With the mouse button up, the flag is left set and the creation stays pending. Past this
    // point each path clears it, so one StartDragObject gives at most one object or one warning.
    if (!isCreatingNewObject || !VorlaEngine::Input::GetMouseButton(0))
    {
        return;
    }
    GameObject* prefab = CurrentPrefab();
    if (prefab == nullptr || !Object::op_Implicit(Container))
    {
        isCreatingNewObject = false;
        return;
    }
    const std::string name = Managed::ToUtf8(prefab->get_name());
    // The elevator is recognised by a fragment of the prefab's name, but one already placed by its
    // Elevator2 component. Renaming the prefab so that the fragment is gone would lift the limit.
    if (name.find(EditorNames::kElevatorFragment) != std::string::npos &&
        Container->GetComponentInChildren<Elevator2>() != nullptr)
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(
            Warn(Managed::NewString(EditorNames::kOneElevatorWarning), kWarningSeconds).ToObject()));
        isCreatingNewObject = false;
        return;
    }
    if (Container->get_transform()->get_childCount() > kMaxChildren)
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(
            Warn(Managed::NewString(EditorNames::kTooManyWarning), kWarningSeconds).ToObject()));
    }
    else
    {
        // The new object becomes ActiveObject, so Update's drag moves it while the button is held.
        // The id is assigned before the object's behaviours are switched off.
        ActiveObject = Object::Instantiate<GameObject>(prefab);
        Grab(ActiveObject);
        AssignUniqueID(ActiveObject);
        DisableForEditor(ActiveObject);
    }
    isCreatingNewObject = false;
}

void LevelEditor2::AssignUniqueID(GameObject* go)
{
    auto* own = go->GetComponent<LevelObject2>();
    if (own == nullptr)
    {
        print(Managed::NewString(EditorNames::kMissingObjectLog));
        return;
    }
    // Inactive objects are included, as their ids are taken too.
    Managed::ArrayOf<LevelObject2*>* placed =
        Object::op_Implicit(Container) ? Container->GetComponentsInChildren<LevelObject2>(true) : nullptr;
    for (;;)
    {
        const int32_t id = VorlaEngine::Random::Range(1, 9999);
        bool taken = false;
        for (int32_t i = 0; placed != nullptr && i < placed->Length() && !taken; ++i)
        {
            LevelObject2* other = (*placed)[i];
            // The object may already be in the container, so it is not compared with itself. If it
            // holds id 17 and 17 is drawn, the id still counts as free unless another object has
            // it.
            taken = other != own && other->UniqueID == id;
        }
        if (!taken)
        {
            own->UniqueID = id;
            return;
        }
    }
}

// Stops a placed object from acting on its own while it is being edited. Each pass includes
// inactive children, so a part activated later does not start to move or play.
void LevelEditor2::DisableForEditor(GameObject* go)
{
    Managed::ArrayOf<VorlaEngine::MonoBehaviour*>* behaviours =
        go->GetComponentsInChildren<VorlaEngine::MonoBehaviour>(true);
    for (int32_t i = 0; behaviours != nullptr && i < behaviours->Length(); ++i)
    {
        // A behaviour that removed itself while waking is skipped.
        if (Object::op_Implicit((*behaviours)[i]))
        {
            (*behaviours)[i]->set_enabled(false);
        }
    }
    Managed::ArrayOf<VorlaEngine::Rigidbody2D*>* bodies = go->GetComponentsInChildren<VorlaEngine::Rigidbody2D>(true);
    for (int32_t i = 0; bodies != nullptr && i < bodies->Length(); ++i)
    {
        // A kinematic body is not moved by gravity or collisions, so the object stays where the
        // grid put it.
        if (Object::op_Implicit((*bodies)[i]))
        {
            (*bodies)[i]->set_isKinematic(true);
        }
    }
    Managed::ArrayOf<VorlaEngine::Animator*>* animators = go->GetComponentsInChildren<VorlaEngine::Animator>(true);
    for (int32_t i = 0; animators != nullptr && i < animators->Length(); ++i)
    {
        if (!Object::op_Implicit((*animators)[i]))
        {
            continue;
        }
        // Without the animation module an animator is no engine behaviour and cannot be switched;
        // it then has nothing to play either.
        try
        {
            (*animators)[i]->set_enabled(false);
        }
        catch (const Managed::ManagedException&)
        {
        }
    }
    Managed::ArrayOf<VorlaEngine::ParticleSystem*>* particles =
        go->GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
    for (int32_t i = 0; particles != nullptr && i < particles->Length(); ++i)
    {
        // Stop ends a system that is already running, and clearing playOnAwake keeps it from
        // starting when the object is activated again.
        if (Object::op_Implicit((*particles)[i]))
        {
            (*particles)[i]->set_playOnAwake(false);
            (*particles)[i]->Stop();
        }
    }
    Managed::ArrayOf<PhysGround*>* grounds = go->GetComponentsInChildren<PhysGround>(true);
    // Only the collider beside the first PhysGround is switched off. This method leaves the others
    // enabled, and Pick depends on that, because it finds objects through their colliders.
    if (grounds != nullptr && grounds->Length() > 0)
    {
        if (auto* collider = (*grounds)[0]->get_gameObject()->GetComponent<VorlaEngine::Collider2D>())
        {
            collider->set_enabled(false);
        }
    }
}
} // namespace Game::Scene
