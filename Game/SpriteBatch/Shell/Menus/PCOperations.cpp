/*
 * Writes a web address to the log in shortened form and passes the full one to the engine to open,
 * and registers the function as a static managed class.
 */
#include "Game/SpriteBatch/Shell/Menus/PCOperations.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Platform/UrlOpener.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Debug.h"

#include <string>

namespace Game
{
namespace
{
constexpr const char* kOpenWebpageLog = "PCOperations: opening ";
constexpr const char* kNoAddressLog = "PCOperations: this link has no address configured; nothing is opened";
} // namespace

void PCOperations::OpenWebpage(Managed::String* str)
{
    // Null counts as empty and is tested first, because the length is read through the pointer.
    if (str == nullptr || str->m_Length == 0)
    {
        VorlaEngine::Debug::Log(Managed::NewString(kNoAddressLog));
        return;
    }
    // The query and fragment stay out of the log, as the engine's opener keeps them out of its own.
    const std::string address = Managed::ToUtf8(str);
    VorlaEngine::Debug::Log(Managed::NewString(std::string(kOpenWebpageLog) + std::string(LoggableAddress(address))));
    // Gets the caller's string, not the shortened one, so query and fragment still reach the
    // browser.
    VorlaEngine::Application::OpenURL(str);
}

namespace
{
// PCOperations is not a managed object, so this empty type stands in for it in the class builder.
struct PCOperationsTag : Managed::Object
{
};

Managed::Class* const s_PCOperations = Managed::ClassBuilder<PCOperationsTag>(kGameImage, "Game", "PCOperations")
                                           .Method<&PCOperations::OpenWebpage>("OpenWebpage")
                                           .StaticClass()
                                           .Register();
} // namespace
} // namespace Game
