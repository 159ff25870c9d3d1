/*
 * Creates the global file system only when none exists, and destroys it later only if this object
 * created it.
 */
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Testing/TestSetup.h"

namespace TestSetup
{
FileSystem::FileSystem()
{
    if (!::FileSystem::IsCreated())
    {
        ::FileSystem::Create();
        m_Created = true;
    }
}

FileSystem::~FileSystem()
{
    if (m_Created && ::FileSystem::IsCreated())
    {
        ::FileSystem::Destroy();
    }
}
} // namespace TestSetup
