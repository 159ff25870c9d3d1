/*
 * Runs a throwing game of three parts: a holder, the piece it holds and the targets the piece
 * breaks. AmmoCreator2::Start adopts a nearby piece or makes one, then links the two through Child
 * and Parent. Flick releases the piece, and Update scans LevelLoader::ListAllObjects for a
 * bullseye in reach until a hit or the time limit sends the piece back through ReturnToCreator.
 * That shared list is also where a creator looks for its piece, so a newly made piece is added to
 * it.
 */
#include "Game/Scene/Play/Ammo2.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/LevelRecordKind.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
// A creator takes a piece standing this close to its middle as its own.
constexpr float kHeldReach = 24.0f;

// Gives the entry as a T, or nullptr. The op_Implicit test comes first so that an empty entry
// never reaches the type check, and the static_cast runs only after IsInstanceOf has agreed.
template <class T>
T* As(LevelObject2* object)
{
    return Object::op_Implicit(object) &&
                   Managed::IsInstanceOf(reinterpret_cast<Managed::Object*>(object), Managed::ClassOf<T>())
               ? static_cast<T*>(object)
               : nullptr;
}

// Measures in the level's plane and ignores z, so objects drawn at different depths can still
// meet: (3, 4, 100) and (0, 0, 0) are 5 apart.
float Distance(Vector3 a, Vector3 b)
{
    return Vector2(a.x - b.x, a.y - b.y).magnitude();
}
} // namespace

void Ammo2::Construct(Ammo2* self)
{
    PhysObject2::Construct(self);
    self->Lifespan = 3.0f;
}

void Ammo2::Start()
{
    // With no Parent yet, this just stills the piece where it stands. AmmoCreator2::Start calls
    // ReturnToCreator again once it has set Parent, so either Start may run first.
    ReturnToCreator();
}

void Ammo2::ReturnToCreator()
{
    // Clearing Flicked ends the flight, as Update does nothing without it, and clearing Timer
    // gives the next throw its full Lifespan.
    Flicked = false;
    Timer = 0.0f;
    if (Object::op_Implicit(Parent))
    {
        get_transform()->set_position(Parent->get_transform()->get_position());
    }
    if (Object::op_Implicit(Rigidbody))
    {
        Rigidbody->set_velocity(Vector2(0.0f, 0.0f));
        Rigidbody->set_angularVelocity(0.0f);
        // Zero gravity is what lets the waiting piece float in its holder; Flick sets the scale
        // back to 1.
        Rigidbody->set_gravityScale(0.0f);
    }
}

// Gravity and the flight state are set before BaseFlick does the throw itself. Timer restarts here
// too, so a piece flicked again in mid-flight gets a fresh Lifespan.
void Ammo2::Flick()
{
    if (Object::op_Implicit(Rigidbody))
    {
        Rigidbody->set_gravityScale(1.0f);
    }
    Flicked = true;
    Timer = 0.0f;
    BaseFlick();
}

void Ammo2::Update()
{
    if (!Flicked)
    {
        return;
    }
    Timer += VorlaEngine::Time::get_deltaTime();
    const Vector3 at = get_transform()->get_position();
    Managed::List<LevelObject2*>* objects = LevelLoader::ListAllObjects;
    for (int32_t i = 0; objects != nullptr && i < objects->Count(); ++i)
    {
        Bullseye2* bullseye = As<Bullseye2>((*objects)[i]);
        // A broken bullseye is passed over, so a later piece flies on through it. The reach is
        // inclusive: at exactly kBullseyeReach, 56 units, the piece still hits.
        if (bullseye == nullptr || bullseye->Broken ||
            Distance(bullseye->get_transform()->get_position(), at) > kBullseyeReach)
        {
            continue;
        }
        bullseye->Break();
        ReturnToCreator();
        // Leaving at the first hit means one throw breaks at most one bullseye, even where two
        // stand within reach. The piece is also back at its holder by now, so at no longer tells
        // where it is.
        return;
    }
    // The time limit is tested after the scan, so a hit in the last frame of flight still counts.
    if (Timer > Lifespan)
    {
        ReturnToCreator();
    }
}

void AmmoCreator2::Start()
{
    const Vector3 at = get_transform()->get_position();
    Managed::List<LevelObject2*>* objects = LevelLoader::ListAllObjects;
    // The search stops as soon as Child is set, so the first match in list order wins, not the
    // nearest. A Child that is already set skips the search.
    for (int32_t i = 0; objects != nullptr && i < objects->Count() && !Object::op_Implicit(Child); ++i)
    {
        Ammo2* piece = As<Ammo2>((*objects)[i]);
        // A piece that has a Parent belongs to another creator and is left alone, which keeps two
        // holders standing close together from sharing one piece.
        if (piece != nullptr && !Object::op_Implicit(piece->Parent) &&
            Distance(piece->get_transform()->get_position(), at) <= kHeldReach)
        {
            Child = piece;
        }
    }
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    // A new piece is made only in the Ingame state. In other states a creator without a piece
    // stays empty.
    if (!Object::op_Implicit(Child) && LevelLoader::CheckState(this) == ObjectState::Ingame &&
        Object::op_Implicit(prefabs) && Object::op_Implicit(prefabs->Ammo))
    {
        auto* object = static_cast<VorlaEngine::GameObject*>(
            Object::CastTo(Object::Instantiate(prefabs->Ammo, at, VorlaEngine::Quaternion::identity()),
                           Managed::ClassOf<VorlaEngine::GameObject>()));
        Child = Object::op_Implicit(object) ? object->GetComponent<Ammo2>() : nullptr;
        if (Object::op_Implicit(Child))
        {
            if (Object::op_Implicit(LevelLoader::Instance))
            {
                object->get_transform()->set_parent(LevelLoader::Instance->LevelContainer);
            }
            if (objects != nullptr)
            {
                // Listing the piece lets other code that walks ListAllObjects find it. Parent is
                // set before this Start ends, so another creator's search passes over it.
                objects->Add(Child);
            }
        }
    }
    if (Object::op_Implicit(Child))
    {
        // Parent has to be set first, because ReturnToCreator reads the holder's position through
        // it.
        Child->Parent = this;
        Child->ReturnToCreator();
    }
}

void Bullseye2::Start()
{
    Burst = GetComponentInChildren<VorlaEngine::ParticleSystem>();
    if (Object::op_Implicit(Burst))
    {
        // Keeps the burst still until Break passes it to Vanish.
        Burst->Stop();
    }
}

void Bullseye2::Break()
{
    // Makes a second call harmless, so the burst and the pop sound are not asked for twice.
    if (Broken)
    {
        return;
    }
    Broken = true;
    Vanish(Burst, SceneNames::kBubblePopSound);
}

namespace
{
using A = Ammo2;
using C = AmmoCreator2;
using B = Bullseye2;

Managed::Class* const s_Ammo2 = Managed::ClassBuilder<A>(kGameImage, "Game.Scene", "Ammo2")
                                    .Parent<PhysObject2>()
                                    .Constructor<&A::Construct>()
                                    .Field<&A::Parent>("Parent")
                                    .Field<&A::Timer>("Timer", Managed::kFieldPrivate)
                                    .Field<&A::Lifespan>("Lifespan", Managed::kFieldPrivate)
                                    .Field<&A::Flicked>("Flicked")
                                    .VirtualMethod<&A::Flick>("Flick")
                                    .Method<&A::Start>("Start", Managed::kMethodPrivate)
                                    .Method<&A::Update>("Update", Managed::kMethodPrivate)
                                    .Method<&A::ReturnToCreator>("ReturnToCreator")
                                    .Register();

Managed::Class* const s_AmmoCreator2 = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "AmmoCreator2")
                                           .Parent<LevelObject2>()
                                           .Field<&C::Child>("Child")
                                           .Method<&C::Start>("Start", Managed::kMethodPrivate)
                                           .Register();

Managed::Class* const s_Bullseye2 = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "Bullseye2")
                                        .Parent<LevelObject2>()
                                        .Field<&B::Broken>("Broken")
                                        .Field<&B::Burst>("Burst", Managed::kFieldPrivate)
                                        .Method<&B::Start>("Start", Managed::kMethodPrivate)
                                        .Method<&B::Break>("Break")
                                        .Register();

// The three class pointers used here are set by the statics above. Statics in one source file
// initialise from top to bottom, so this block must stay below them.
const bool s_Operations = []
{
    RegisterRecordKind<Game::Ammo>(s_Ammo2);
    RegisterRecordKind<Game::AmmoCreator>(s_AmmoCreator2);
    RegisterRecordKind<Game::Bullseye>(s_Bullseye2);
    return true;
}();
} // namespace
} // namespace Game::Scene
