// The persistent manager's streams (serialized files inside larger files) and the closing of
// files that are no longer needed.

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileLoader.h"

bool PersistentManager::LoadExternalStream(const char* pathName, const char* realPath, uint32_t options, int32_t offset,
                                           int32_t length)
{
    MainLock main(*this);
    int32_t fileIndex = FindOrAddPathIndex(pathName, true);
    if (fileIndex == -1)
    {
        return false;
    }
    if (m_Streams[fileIndex].stream != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!IsFileCreated(realPath))
    {
        return false;
    }
    std::shared_ptr<PersistentFile> file = OpenSerializedFileStream(realPath, options, offset, length);
    if (file == nullptr)
    {
        m_Streams[fileIndex].stream.reset();
        return false;
    }
    m_Streams[fileIndex].stream = std::move(file);
    m_Streams[fileIndex].loadedFromStream = true;
    RegisterFileExternals(fileIndex);
    AddLoadedStreamPath(pathName);
    return true;
}

void PersistentManager::CloseStream(int32_t fileIndex, bool dropExclusions)
{
    StreamNameSpace& entry = m_Streams[fileIndex];
    if (dropExclusions)
    {
        entry.exclusions.reset();
    }
    entry.stream.reset();
    entry.loadedFromStream = false;
    m_GlobalToLocal[fileIndex].clear();
    m_LocalToGlobal[fileIndex].clear();
}

void PersistentManager::UnloadStream(const char* path, bool dropExclusions)
{
    MainLock main(*this);
    int32_t fileIndex = FindOrAddPathIndex(path, false);
    if (!IsValidIndex(fileIndex) || m_Streams[fileIndex].stream == nullptr)
    {
        return;
    }
    CloseStream(fileIndex, dropExclusions);
    ScopedMutexLock lock(m_StreamSetMutex);
    m_LoadedStreams.erase(FileString(path));
}

bool PersistentManager::IsLoadedFromStream(const char* path)
{
    MainLock main(*this);
    int32_t fileIndex = FindOrAddPathIndex(path, false);
    return IsValidIndex(fileIndex) && m_Streams[fileIndex].stream != nullptr && m_Streams[fileIndex].loadedFromStream;
}

void PersistentManager::UnloadUnusedStreams()
{
    MainLock main(*this);
    int closed = 0;
    int stillLoaded = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        const StreamNameSpace& entry = m_Streams[i];
        if (entry.stream == nullptr)
        {
            continue;
        }
        bool excludes = entry.exclusions != nullptr && !entry.exclusions->empty();
        if (entry.loadedFromStream || excludes)
        {
            ++stillLoaded;
            continue;
        }
        CloseStream(static_cast<int32_t>(i), true);
        ++closed;
    }
    LogToConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, stillLoaded);
}
