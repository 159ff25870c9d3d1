/*
 * Logs a web address and hands it to the engine to open, and registers that one static method at
 * start-up so that managed code can call it as Game.PCOperations.
 */
#include "Game/SpriteBatch/Shell/PCOperations.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Debug.h"

#include <string>

namespace Game
{
namespace
{
constexpr const char* kOpenWebpageLog = "PCOperations: opening ";
} // namespace

void PCOperations::OpenWebpage(Managed::String* str)
{
    VorlaEngine::Debug::Log(Managed::NewString(std::string(kOpenWebpageLog) + Managed::ToUtf8(str)));
    // The address is logged before this test, so an empty one leaves a log line but opens nothing.
    if (str != nullptr && str->m_Length > 0)
    {
        VorlaEngine::Application::OpenURL(str);
    }
}

namespace
{
struct PCOperationsTag : Managed::Object
{
};

Managed::Class* const s_PCOperations = Managed::ClassBuilder<PCOperationsTag>(kGameImage, "Game", "PCOperations")
                                           .Method<&PCOperations::OpenWebpage>("OpenWebpage")
                                           .StaticClass()
                                           .Register();
} // namespace
} // namespace Game
