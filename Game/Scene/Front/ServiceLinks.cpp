/*
 * Answers questions about the level, editor, credits, pause state, camera, critters and combo
 * boxes, and passes simple changes on to them. It keeps no state of its own: the functions read
 * the singletons or the object handed in at the moment of the call. Where that object is missing,
 * queries give a neutral answer such as false, 0 or null, and changes are dropped without notice.
 * A caller that must tell a missing object from a neutral value has to test for it separately.
 */
#include "Game/Scene/Services/ServiceLinks.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/ComboBox.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Play/SpriteTextureSwap.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/RawImage.h"

namespace Game::Scene::ServiceLinks
{
using VorlaEngine::Object;

bool LevelInPlay()
{
    return LevelLoader::LevelCurrent != nullptr;
}

bool BossLevelInPlay()
{
    return LevelLoader::LevelCurrent != nullptr && LevelLoader::LevelCurrent->BossLevel;
}

bool EditorShown()
{
    // The editor may exist while hidden, so the enabled flag of its canvas decides. The tests run
    // left to right, each one guarding the dereference in the next.
    return Object::op_Implicit(LevelEditor2::Instance) && Object::op_Implicit(LevelEditor2::Instance->Canvas) &&
           LevelEditor2::Instance->Canvas->get_enabled();
}

bool CreditsShown()
{
    return Object::op_Implicit(Credits::Instance) && Object::op_Implicit(Credits::Instance->Canvas) &&
           Credits::Instance->Canvas->get_enabled();
}

void GrabIntoLevel(VorlaEngine::GameObject* object)
{
    if (object != nullptr)
    {
        LevelLoader::Grab(object);
    }
}

void ToggleBlackBackground()
{
    // This flips the flag and does not set it: two calls restore the old value, and a call made
    // without a loader is lost.
    if (Object::op_Implicit(LevelLoader::Instance))
    {
        LevelLoader::Instance->BlackBackground = !LevelLoader::Instance->BlackBackground;
    }
}

bool LevelRulesExist()
{
    return LevelLoader::LevelCurrent != nullptr && LevelLoader::LevelCurrent->Rules != nullptr;
}

int32_t NonPermanentCritters()
{
    // LevelRulesExist covers both the level and its rules, so the two dereferences below need no
    // further test.
    if (!LevelRulesExist())
    {
        return 0;
    }
    Managed::Object* rules = LevelLoader::LevelCurrent->Rules;
    // Rules is held as a plain managed object, so its class is checked before the cast. Rules of
    // another class count as 0 critters.
    return Managed::IsInstanceOf(rules, Managed::ClassOf<RulesSP>())
               ? reinterpret_cast<RulesSP*>(rules)->NonPermanentCritters
               : 0;
}

Managed::ArrayOf<VorlaEngine::MonoBehaviour*>* CrittersInLevel()
{
    Managed::ArrayOf<Critter2*>* found = nullptr;
    if (Object::op_Implicit(LevelLoader::Instance) && Object::op_Implicit(LevelLoader::Instance->LevelContainer))
    {
        // Passing false leaves out critters on inactive objects.
        found = LevelLoader::Instance->LevelContainer->GetComponentsInChildren<Critter2>(false);
    }
    const int32_t count = found != nullptr ? found->Length() : 0;
    // The critters are copied into a new array whose element class is MonoBehaviour, so its
    // runtime class matches the returned type, which a cast of the found array would not give.
    // With no loader, container or critters the result is an empty array, not null.
    auto* critters = reinterpret_cast<Managed::ArrayOf<VorlaEngine::MonoBehaviour*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::MonoBehaviour>(), count));
    for (int32_t i = 0; i < count; ++i)
    {
        (*critters)[i] = (*found)[i];
    }
    return critters;
}

namespace
{
// The class is tested before the cast, so a script of another kind gives null just as a missing
// one does. The three queries below turn that null into their neutral answer.
Critter2* AsCritter(VorlaEngine::MonoBehaviour* critter)
{
    return Object::op_Implicit(critter) && Managed::IsInstanceOf(critter->AsObject(), Managed::ClassOf<Critter2>())
               ? static_cast<Critter2*>(critter)
               : nullptr;
}
} // namespace

bool CritterPermanent(VorlaEngine::MonoBehaviour* critter)
{
    Critter2* c = AsCritter(critter);
    return c != nullptr && c->Permanent;
}

// False does not prove a living critter: a missing object or a script of another class gives false
// as well.
bool CritterDead(VorlaEngine::MonoBehaviour* critter)
{
    Critter2* c = AsCritter(critter);
    return c != nullptr && c->Dead;
}

VorlaEngine::AudioSource* CritterSource(VorlaEngine::MonoBehaviour* critter)
{
    Critter2* c = AsCritter(critter);
    return c != nullptr ? c->AudioSource : nullptr;
}

// Without a PauseIngame instance this is false too, so false does not by itself mean that the game
// is paused.
bool RunningUnpaused()
{
    return Object::op_Implicit(PauseIngame::Instance) && !PauseIngame::Instance->IsPaused;
}

VorlaEngine::Vector3 CameraPosition()
{
    return Object::op_Implicit(CamMobile::Instance) ? CamMobile::Instance->get_transform()->get_position()
                                                    : VorlaEngine::Vector3(0.0f, 0.0f, 0.0f);
}

void SetCritterTexture(VorlaEngine::GameObject* prefab, VorlaEngine::Texture2D* texture)
{
    if (!Object::op_Implicit(prefab))
    {
        return;
    }
    // The prefab waits on an inactive holder, so inactive objects are searched too.
    Managed::ArrayOf<SpriteTextureSwap*>* swaps = prefab->GetComponentsInChildren<SpriteTextureSwap>(true);
    // Only the first swap component found under the prefab is changed; others keep their textures.
    SpriteTextureSwap* swap = swaps != nullptr && swaps->Length() > 0 ? (*swaps)[0] : nullptr;
    if (!Object::op_Implicit(swap))
    {
        return;
    }
    // A fresh array of one element replaces whatever NewTexture held, so an array shared with
    // another object is not written to.
    auto* textures = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 1));
    (*textures)[0] = texture;
    swap->NewTexture = textures;
}

bool Exists(ComboBox* box)
{
    return Object::op_Implicit(box);
}

void SetEntries(ComboBox* box, Managed::ArrayOf<Managed::String*>* entries)
{
    if (Object::op_Implicit(box))
    {
        box->Entries = entries;
    }
}

// The list is created on first use and stored in the box, so later calls return the same list and
// additions by the caller reach the box. Null is returned only for a missing box.
Managed::List<Managed::Object*>* Values(ComboBox* box)
{
    if (!Object::op_Implicit(box))
    {
        return nullptr;
    }
    if (box->Values == nullptr)
    {
        box->Values = Managed::NewList<Managed::Object*>();
    }
    return box->Values;
}

// The 0 for a missing box is also a valid index; Exists tells the two cases apart.
int32_t CurrentIndex(ComboBox* box)
{
    return Object::op_Implicit(box) ? box->CurrentIndex : 0;
}

void Refresh(ComboBox* box, int32_t index)
{
    if (Object::op_Implicit(box))
    {
        box->Refresh(index);
    }
}

void SetIndex(ComboBox* box, int32_t index)
{
    if (Object::op_Implicit(box))
    {
        box->SetIndex(index);
    }
}

void Click(ComboBox* box)
{
    if (Object::op_Implicit(box))
    {
        box->Click();
    }
}

int32_t ItemCount(ComboBox* box)
{
    return Object::op_Implicit(box) && box->Items != nullptr ? box->Items->Count() : 0;
}

void ShowInItem(ComboBox* box, int32_t row, VorlaEngine::Texture* texture)
{
    // ItemCount is 0 for a missing box or a null item list, so this one test also guards the
    // access to Items below. With 3 items, rows 0 to 2 pass and row 3 returns.
    if (row < 0 || row >= ItemCount(box))
    {
        return;
    }
    ComboBoxItem* item = (*box->Items)[row];
    VorlaEngine::Transform* transform = Object::op_Implicit(item) ? item->get_transform() : nullptr;
    // The picture is taken from the third child, so an item with fewer than three children is left
    // alone.
    if (transform == nullptr || transform->get_childCount() < 3)
    {
        return;
    }
    if (auto* image = transform->GetChild(2)->GetComponent<VorlaEngine::UI::RawImage>())
    {
        image->set_texture(texture);
    }
}

void ShowInCaption(ComboBox* box, VorlaEngine::Texture* texture)
{
    if (!Object::op_Implicit(box) || !Object::op_Implicit(box->rtText))
    {
        return;
    }
    // Here the picture is searched for among the children of the caption text, not taken from a
    // fixed position as in ShowInItem. A caption without one stays as it is.
    if (auto* image = box->rtText->GetComponentInChildren<VorlaEngine::UI::RawImage>())
    {
        image->set_texture(texture);
    }
}
} // namespace Game::Scene::ServiceLinks
