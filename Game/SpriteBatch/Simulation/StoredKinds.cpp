/*
 * Connects the level objects to the record loader through two callbacks placed in the shared
 * RecordsContext during static initialisation. One callback registers the storable classes with
 * the XML serializer under LevelObject, and the other repairs a single object's fields after it
 * has been read. Neither runs at start-up here: only their addresses are stored, and the code that
 * holds the context decides when to call them.
 */
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/RecordsContext.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"

#include <algorithm>
#include <mutex>

namespace Game
{
namespace
{
// Every kind a level file may hold, known to the serializer under its own element type.
void RegisterStoredKinds()
{
    // Calls after the first do nothing, and a thread arriving while the first is still running
    // waits for it, so nobody goes on with a half-filled registration.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       Managed::Class* const base = Managed::ClassOf<LevelObject>();
                       // A kind that levels should be able to store needs an entry here. ZapZone
                       // has none: Zapper::Update makes a zone at run time whenever its Child is
                       // null.
                       Managed::Class* const kinds[] = {Managed::ClassOf<Spikes>(),
                                                        Managed::ClassOf<Target>(),
                                                        Managed::ClassOf<PhysObject>(),
                                                        Managed::ClassOf<LevelBreakableObject>(),
                                                        Managed::ClassOf<LevelSolidObject>(),
                                                        Managed::ClassOf<UtilityBox>(),
                                                        Managed::ClassOf<LightSource>(),
                                                        Managed::ClassOf<Spring>(),
                                                        Managed::ClassOf<InfoPoint>(),
                                                        Managed::ClassOf<Fan>(),
                                                        Managed::ClassOf<Livewire>(),
                                                        Managed::ClassOf<Oildrum>(),
                                                        Managed::ClassOf<Buzzsaw>(),
                                                        Managed::ClassOf<BubbleMaker>(),
                                                        Managed::ClassOf<Critter>(),
                                                        Managed::ClassOf<Glass>(),
                                                        Managed::ClassOf<Ammo>(),
                                                        Managed::ClassOf<Bullseye>(),
                                                        Managed::ClassOf<FireStarter>(),
                                                        Managed::ClassOf<Bomb>(),
                                                        Managed::ClassOf<LevelColoredObject>(),
                                                        Managed::ClassOf<Elevator>(),
                                                        Managed::ClassOf<ButtonLight>(),
                                                        Managed::ClassOf<Button>(),
                                                        Managed::ClassOf<AmmoCreator>(),
                                                        Managed::ClassOf<StopBlock>(),
                                                        Managed::ClassOf<ElevatorRope>(),
                                                        Managed::ClassOf<ElevatorDoor>(),
                                                        Managed::ClassOf<WaterPipe>(),
                                                        Managed::ClassOf<Powerup>(),
                                                        Managed::ClassOf<Zapper>(),
                                                        Managed::ClassOf<BossBot>(),
                                                        Managed::ClassOf<StopSign>()};
                       // Each class is tied to LevelObject, the declared base, so an element
                       // declared as LevelObject can stand for any class of the list.
                       for (Managed::Class* kind : kinds)
                       {
                           Managed::RegisterXmlIncludedType(base, kind);
                       }
                   });
}

// Asks the managed class, not the Kind field or the stored IsPhysical flag, because the flag is
// exactly what NormaliseStoredObject has to check.
bool IsBody(const LevelObject* object)
{
    return Managed::IsInstanceOf(object, Managed::ClassOf<PhysObject>());
}

// A read object keeps a body only when its kind has one; a bubble maker emits at a positive pace; a
// water pipe holds at most what it can.
void NormaliseStoredObject(LevelObject* object)
{
    // The flag is only ever cleared here, never set: a PhysObject stored as not physical stays so.
    // StopsTheBeam in the zapper code is one reader of the flag.
    if (object->IsPhysical && !IsBody(object))
    {
        object->IsPhysical = false;
    }
    if (object->Kind == LevelObjectKind::BubbleMaker)
    {
        // The cast is unchecked and relies on Kind matching the object's real class, so the test
        // of Kind has to come first.
        auto* maker = reinterpret_cast<BubbleMaker*>(object);
        // Written as a negated comparison so that NaN is replaced too, along with zero and
        // negative values; NaN <= 0 would be false and let it through.
        if (!(maker->EmissionReset > 0.0f))
        {
            maker->EmissionReset = BubbleMaker::kEmissionReset;
        }
    }
    if (object->Kind == LevelObjectKind::WaterPipe)
    {
        auto* pipe = reinterpret_cast<WaterPipe*>(object);
        // A stored -3 becomes 0, and anything above MaxAmount becomes MaxAmount. WaterPipe::Burst
        // clamps again, which covers amounts changed after loading.
        pipe->Amount = std::clamp(pipe->Amount, 0, WaterPipe::MaxAmount);
    }
}

// The constant exists for its initialiser, which runs when this translation unit's statics are set
// up. The order across translation units is not fixed, so the class lookups stay inside
// RegisterStoredKinds and are not made here.
const bool s_StoredKindsInContext = []
{
    RecordsContext& context = RecordsContextInUse();
    context.RegisterStoredKinds = &RegisterStoredKinds;
    context.NormaliseStoredObject = &NormaliseStoredObject;
    return true;
}();
} // namespace
} // namespace Game
