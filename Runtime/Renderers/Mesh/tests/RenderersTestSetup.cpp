/*
 * Prepares the test program for the mesh tests: it registers the message-recording component as
 * class 64 during static initialisation and names the startup steps to run. Messages sent to such
 * a component pass through one handler, which notes their name and sender.
 */
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Renderers/Mesh/tests/MeshTestSupport.h"
#include "Runtime/Renderers/tests/RendererTestSupport.h"
#include "Runtime/Testing/TestSetup.h"

namespace
{
void HearMeshMessage(Object* receiver, int32_t messageID, MessageData& data)
{
    // The cast is valid because the handler is registered for class 64 alone.
    auto* user = static_cast<MeshUserComponent*>(receiver);
    user->heard.push_back(GetMessageHandlerTable().GetMessageName(messageID));
    user->lastSender = data.GetPointer<Object>();
}

void RegisterMeshUserHandlers()
{
    const int32_t id = MeshUserComponent::kUserClassID;
    RegisterMessageHandler(id, kDidModifyMesh, &HearMeshMessage);
    RegisterMessageHandler(id, kDidModifyMeshBounds, &HearMeshMessage);
    RegisterMessageHandler(id, kDidModifyMeshDelete, &HearMeshMessage, Mesh::kClassID);
}

// The variable exists for its initialiser, which registers the class during static initialisation.
// The message handlers are handed over as a callback.
const bool g_MeshUserProvided = []
{
    RegisterClassImplementation(MeshUserComponent::kUserClassID,
                                ClassImplementation{&ProduceObject<MeshUserComponent>,
                                                    int32_t(sizeof(MeshUserComponent)), &RegisterMeshUserHandlers,
                                                    nullptr, nullptr});
    return true;
}();
} // namespace

// The test animation module is installed before the class hooks, which register the renderer's
// bindings with it.
VORLA_TEST_SETUP(TestSetup::StartupCallbacks, RendererTestAnimationStep, TestSetup::EngineClasses);
