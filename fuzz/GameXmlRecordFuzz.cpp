// The XML object serializer reading arbitrary text as the game's progress record, its options record
// and a char array (the first byte picks which). A refused document raises the runtime's exception;
// an accepted one must write back and read again to the same document.
#include "Game/SpriteBatch/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/PlayerStoredInfo.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/XmlSerializer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Managed::InitializeRuntime();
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
    };
    Managed::Class* type = types[data[0] % 3];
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
