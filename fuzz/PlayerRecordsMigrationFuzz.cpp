// The player's progress and options records read from arbitrary XML, then the shell's one-time
// migration: nothing may index past a list's end, every list ends at least its minimum length, and a
// refused record leaves the defaults. The input is the progress document, a NUL byte, then the
// options document.
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{
template <class T>
T* ReadOrDefault(std::string_view text)
{
    try
    {
        if (auto* record = reinterpret_cast<T*>(Managed::XmlDeserialize(Managed::ClassOf<T>(), std::string(text))))
        {
            return record;
        }
    }
    catch (const Managed::ManagedException&)
    {
    }
    return T::New();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Managed::InitializeRuntime();
    RegisterAllInternalCalls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view progress = input.substr(0, split);
    const std::string_view options = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    Game::MKMain::ResetStatics();
    // The web player's path: the migration reads no files.
    Game::MKMain::isWebPlayer = true;
    Game::MKMain::PlayerInfo = ReadOrDefault<Game::PlayerStoredInfo>(progress);
    Game::MKMain::PlayerOptions = ReadOrDefault<Game::PlayerOptionsInfo>(options);
    auto* shell = reinterpret_cast<Game::MKMain*>(Managed::NewObject(Managed::ClassOf<Game::MKMain>()));
    try
    {
        shell->MigrateRecords();
    }
    catch (const Managed::ManagedException&)
    {
        __builtin_trap();
    }
    const Game::PlayerStoredInfo* info = Game::MKMain::PlayerInfo;
    if (info->SpecialUnlocked == nullptr || info->SpecialUnlocked->Length() < 24 ||
        info->PlayerBestResults == nullptr || info->PlayerBestResults->Count() < 60 || info->SpecialScores == nullptr ||
        info->SpecialScores->Count() < 6 || info->MP_Powerups == nullptr || info->MP_Powerups->Length() < 8 ||
        !(Game::MKMain::PlayerOptions->MouseSensitivity <= 8.0f ||
          Game::MKMain::PlayerOptions->MouseSensitivity != Game::MKMain::PlayerOptions->MouseSensitivity))
    {
        __builtin_trap();
    }
    return 0;
}
