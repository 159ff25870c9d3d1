// The XML object serializer reading arbitrary text as the game's progress record, its options record,
// a char array or a level-shaped record whose list holds derived kinds, date-times and a stored
// property (the first byte picks which). A refused document raises the runtime's exception; an
// accepted one must write back and read again to the same document.
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/DateTime.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/XmlSerializer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{
using namespace Managed;

// A level's shape: a dated record with a list of placed things of registered kinds.
struct Thing : Object
{
    float spot;
    int32_t Id;

    float get_Spot() { return spot; }

    void set_Spot(float value) { spot = value; }
};

struct Crate : Thing
{
    bool Heavy;
    Thing* Inside;
};

struct Room : Object
{
    DateTime DateModified;
    String* Name;
    List<Thing*>* ListAllObjects;
};

Class* const s_Thing = ClassBuilder<Thing>("Assembly-Fuzz.dll", "Fuzz", "Thing")
                           .Field<&Thing::spot>("spot", kFieldPrivate)
                           .Field<&Thing::Id>("Id")
                           .Method<&Thing::get_Spot>("get_Spot")
                           .Attribute<XmlElementAttribute>()
                           .Method<&Thing::set_Spot>("set_Spot")
                           .Register();
Class* const s_Crate = ClassBuilder<Crate>("Assembly-Fuzz.dll", "Fuzz", "Crate")
                           .Parent<Thing>()
                           .Field<&Crate::Heavy>("Heavy")
                           .Field<&Crate::Inside>("Inside")
                           .Register();
Class* const s_Room = ClassBuilder<Room>("Assembly-Fuzz.dll", "Fuzz", "Room")
                          .Field<&Room::DateModified>("DateModified")
                          .Field<&Room::Name>("Name")
                          .Field<&Room::ListAllObjects>("ListAllObjects")
                          .Register();
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Managed::InitializeRuntime();
    Managed::RegisterXmlIncludedType(Managed::ClassOf<Thing>(), Managed::ClassOf<Crate>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    Managed::Class* const types[] = {
        Managed::ClassOf<Game::PlayerStoredInfo>(),
        Managed::ClassOf<Game::PlayerOptionsInfo>(),
        Managed::GetArrayClass(Managed::GetCorlib().charClass),
        Managed::ClassOf<Room>(),
    };
    Managed::Class* type = types[data[0] % 4];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string written;
    try
    {
        Managed::Object* record = Managed::XmlDeserialize(type, text);
        written = Managed::XmlSerialize(type, record);
    }
    catch (const Managed::ManagedException&)
    {
        return 0;
    }
    // What was accepted and written must read back to the same document.
    const std::string again = Managed::XmlSerialize(type, Managed::XmlDeserialize(type, written));
    if (again != written)
    {
        __builtin_trap();
    }
    return 0;
}
