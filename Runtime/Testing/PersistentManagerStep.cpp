#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/TestSetup.h"

namespace TestSetup
{
PersistentManager::PersistentManager()
{
    AsyncReadManager::Create();
    InitPersistentManager();
}

// Also ends the asynchronous reader.
PersistentManager::~PersistentManager()
{
    CleanupPersistentManager();
}
} // namespace TestSetup
