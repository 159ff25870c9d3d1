#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/TestSetup.h"

namespace TestSetup
{
namespace
{
// The step that made the reader and the manager; ones that already existed (an engine booted from a
// data folder) are used and left alone.
const PersistentManager* g_Maker = nullptr;
} // namespace

PersistentManager::PersistentManager()
{
    if (GetPersistentManagerPtr() != nullptr)
    {
        return;
    }
    AsyncReadManager::Create();
    InitPersistentManager();
    g_Maker = this;
}

// Also ends the asynchronous reader.
PersistentManager::~PersistentManager()
{
    if (g_Maker == this)
    {
        g_Maker = nullptr;
        CleanupPersistentManager();
    }
}
} // namespace TestSetup
