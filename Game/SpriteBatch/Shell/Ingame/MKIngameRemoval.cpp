// The one place objects leave a level: the removal pass of the frame, the effects' clean-up after it,
// the hold that keeps captured objects over the exit elevator; and the tear-down of a whole level
// with the depth order its objects are put into play in.
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Bubble.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "ScriptAPI/Engine/AudioSource.h"

#include <algorithm>
#include <vector>

namespace Game
{
VorlaEngine::Rect MKIngame::BoundLeft;
VorlaEngine::Rect MKIngame::BoundRight;
VorlaEngine::Rect MKIngame::BoundDown;
VorlaEngine::Rect MKIngame::BoundUp;
Managed::List<VorlaEngine::AudioSource*>* MKIngame::ListCritterAudio = nullptr;

using Extensions::MyExtensions;

namespace
{
// The button lights' glows are drawn on the light and stay with it wherever it drifts.
bool StaysWhenOutside(const LevelObject* obj)
{
    return obj->Kind == LevelObjectKind::ButtonLight || Managed::GetObjectClass(obj)->name == "ButtonLightGlow";
}

void TellItFell(LevelObject* obj)
{
    if (obj->Kind == LevelObjectKind::Critter)
    {
        static_cast<Critter*>(obj)->NotifyOfFall();
    }
}

void MarkIfOutside(LevelObject* obj)
{
    const VorlaEngine::Rect& box = obj->BoundingRect;
    if (MyExtensions::Contains2(MKIngame::BoundLeft, box) || MyExtensions::Contains2(MKIngame::BoundRight, box) ||
        MyExtensions::Contains2(MKIngame::BoundDown, box))
    {
        if (!StaysWhenOutside(obj))
        {
            obj->ScheduleRemoval = true;
        }
        TellItFell(obj);
    }
    if (!MyExtensions::Contains2(MKIngame::BoundUp, box))
    {
        return;
    }
    Managed::List<Bubble*>* bubbles = BubbleManager::get_Bubbles();
    for (int32_t b = 0; b < bubbles->Count(); ++b)
    {
        const Bubble* bubble = (*bubbles)[b];
        if (bubble != nullptr && bubble->Child != nullptr && bubble->Child->UniqueID == obj->UniqueID)
        {
            obj->ScheduleRemoval = true;
            obj->CritterDeadCheck = true;
            TellItFell(obj);
        }
    }
    if (obj->IsPhysical && static_cast<PhysObject*>(obj)->Gravity == 0.0f && obj->Kind != LevelObjectKind::BossBot)
    {
        obj->ScheduleRemoval = true;
        TellItFell(obj);
    }
}

struct Gone
{
    int32_t index;
    LevelObject* obj;
};

// Removes the torn-down objects (highest index first) in one stable pass. Should a tear-down have
// moved them, each is looked up and removed on its own.
void TakeOut(Managed::List<LevelObject*>* objects, const std::vector<Gone>& gone)
{
    if (gone.empty())
    {
        return;
    }
    bool inPlace = true;
    for (const Gone& g : gone)
    {
        inPlace = inPlace && g.index < objects->Count() && (*objects)[g.index] == g.obj;
    }
    if (!inPlace)
    {
        for (const Gone& g : gone)
        {
            for (int32_t k = objects->Count() - 1; k >= 0; --k)
            {
                if ((*objects)[k] == g.obj)
                {
                    objects->RemoveAt(k);
                    break;
                }
            }
        }
        return;
    }
    auto next = gone.rbegin();
    int32_t write = next->index;
    for (int32_t read = write; read < objects->Count(); ++read)
    {
        if (next != gone.rend() && read == next->index)
        {
            ++next;
            continue;
        }
        (*objects)[write++] = (*objects)[read];
    }
    for (size_t k = 0; k < gone.size(); ++k)
    {
        objects->RemoveAt(objects->Count() - 1);
    }
}

void TearDown(LevelObject* obj, Level* level)
{
    switch (obj->Kind)
    {
        case LevelObjectKind::Critter:
        {
            auto* critter = static_cast<Critter*>(obj);
            if (critter->IsOnFire && critter->Fire != nullptr)
            {
                critter->Fire->ScheduleRemoval = true;
            }
            break;
        }
        case LevelObjectKind::Ammo:
        {
            auto* ammo = static_cast<Ammo*>(obj);
            if (ammo->Parent != nullptr)
            {
                ammo->Parent->CreateChild(level);
            }
            break;
        }
        case LevelObjectKind::puBomb:
        {
            auto* bomb = static_cast<puBomb*>(obj);
            if (bomb->Emitter != nullptr)
            {
                bomb->Emitter->ScheduleRemoval = true;
            }
            break;
        }
        default:
            break;
    }
    ParticleManager* particles = MKMain::ParticleManager;
    if (obj->IsSolidObject && particles != nullptr && particles->ListOfSolidObjects != nullptr)
    {
        // The list keeps its length: the particle manager indexes it by position.
        Managed::List<LevelObject*>* solids = particles->ListOfSolidObjects;
        const int32_t count =
            particles->CountOfSolidObjects < solids->Count() ? particles->CountOfSolidObjects : solids->Count();
        for (int32_t s = 0; s < count; ++s)
        {
            if ((*solids)[s] != nullptr && (*solids)[s]->UniqueID == obj->UniqueID)
            {
                (*solids)[s] = nullptr;
                break;
            }
        }
    }
    DestroyByKind(obj);
    UnsubscribeByKind(obj);
}
} // namespace

void MKIngame::RemoveFinishedObjects(Level* level)
{
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        return;
    }
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    const int32_t count = objects->Count();
    // The torn-down objects, highest index first. They leave the list together at the end, which keeps
    // the pass linear; the objects still to be visited sit below them either way.
    static std::vector<Gone> gone;
    gone.clear();
    for (int32_t o = count - 1; o >= 0; --o)
    {
        // A tear-down may change the list (a new ammo piece at its end); the index is checked again.
        if (o >= objects->Count() || (*objects)[o] == nullptr)
        {
            continue;
        }
        MarkIfOutside((*objects)[o]);
        LevelObject* obj = (*objects)[o];
        if (obj->ScheduleRemoval)
        {
            TearDown(obj, level);
            gone.push_back({o, obj});
        }
    }
    TakeOut(objects, gone);
    level->TotalObjects -= int32_t(gone.size());
}

Managed::List<VorlaEngine::AudioSource*>* MKIngame::get_ListCritterAudio()
{
    if (ListCritterAudio == nullptr)
    {
        ListCritterAudio = Managed::NewList<VorlaEngine::AudioSource*>();
    }
    return ListCritterAudio;
}

void MKIngame::ReleaseUnplayedLevel(Level* level)
{
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        return;
    }
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        if ((*objects)[k] != nullptr)
        {
            UnsubscribeByKind((*objects)[k]);
        }
    }
}

void MKIngame::JunkExistingLevelItems()
{
    Level* level = LevelCurrent;
    if (level == nullptr)
    {
        return;
    }
    LevelJunked = level;
    if (level->Ruleset != nullptr)
    {
        reinterpret_cast<Ruleset*>(level->Ruleset)->Unsubscribe(level->Name);
    }
    ReleaseUnplayedLevel(level);
    Managed::List<VorlaEngine::AudioSource*>* voices = get_ListCritterAudio();
    for (int32_t k = 0; k < voices->Count(); ++k)
    {
        VorlaEngine::Object::Destroy((*voices)[k]);
    }
    voices->Clear();
    if (MKMain::MKIngame != nullptr)
    {
        MKMain::MKIngame->RemoveFluidPhysics();
    }
}

void MKIngame::SortByDrawOrder(Managed::List<LevelObject*>* objects)
{
    if (objects == nullptr || objects->Count() < 2)
    {
        return;
    }
    LevelObject** first = &(*objects)[0];
    // The comparison is a strict weak order even with NaN sums, so a stable sort is safe and the same
    // level always draws in the same order.
    std::stable_sort(first, first + objects->Count(),
                     [](LevelObject* a, LevelObject* b) { return LevelObject::CompareDrawOrder(a, b) < 0; });
}

void MKIngame::CleanUpEffects()
{
    FireManager::RemoveScheduled();
    DecalManager::RemoveScheduled();
}

void MKIngame::HoldCapturedObjects(Level* level)
{
    if (level == nullptr || level->RulesetType != RulesetType::Singleplayer || level->Elevator1 == nullptr ||
        level->ListAllObjects == nullptr)
    {
        return;
    }
    const VorlaEngine::Rect cage = level->Elevator1->BoundingRect;
    const float centreX = cage.m_XMin + cage.m_Width / 2.0f;
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj != nullptr && obj->Captured && !MyExtensions::Intersects(obj->BoundingRect, cage))
        {
            obj->set_Position(VorlaEngine::Vector2(centreX, obj->get_Position().y));
        }
    }
}

void AmmoCreator::CreateChild(Level* level)
{
    auto* piece = static_cast<Ammo*>(NewLevelObject(Managed::ClassOf<Ammo>()));
    if (piece == nullptr)
    {
        return;
    }
    piece->Parent = this;
    Child = piece;
    piece->TextureID = 28;
    piece->BoundingRect = VorlaEngine::Rect(0.0f, 0.0f, 64.0f, 64.0f);
    piece->set_Position(get_Position());
    piece->CollisionRules = CollisionRules::Intangible;
    if (level != nullptr && level->ListAllObjects != nullptr)
    {
        level->ListAllObjects->Add(piece);
    }
}
} // namespace Game
