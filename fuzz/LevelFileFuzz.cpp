// The game's level reader over arbitrary text: the stored kinds, nested ammunition records and the
// level's own checks. A refused document raises the runtime's exception; an accepted level must write
// back and read again to the same document.
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Managed::InitializeRuntime();
    // The objects draw their tie-breaks and ids from the engine's generator.
    RegisterAllInternalCalls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Critters join the session's flick event when they are made; with no session to leave it,
    // each input starts from none so the event does not grow over the run.
    Game::MKIngame::FlickHandler = nullptr;
    std::string written;
    try
    {
        written = Game::Level::ReadText(text)->WriteText();
    }
    catch (const Managed::ManagedException&)
    {
        return 0;
    }
    if (Game::Level::ReadText(written)->WriteText() != written)
    {
        __builtin_trap();
    }
    return 0;
}
