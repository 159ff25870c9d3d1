/*
 * Opens serialized files and wraps them in the interface the persistent manager works with. The
 * default opener first gathers the resource images lying beside the file, then passes their
 * ownership to the file as it is initialised; the stream opener passes a range of the file and no
 * images. Both return null on failure. The wrapper holds the opened file and forwards calls to it,
 * translating its tables into the manager's own structures where the two differ.
 */
#include "Runtime/Serialize/SerializedFileLoader.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Serialize/FileCacherRead.h"

#include <algorithm>
#include <iterator>

namespace
{
// Owns the images until HandOver. If loading stops halfway, those already loaded are freed with
// the set.
struct ImageSet
{
    std::unique_ptr<ResourceImage> images[kResourceImageKindCount];

    // The file takes the images over whether its open succeeds or not.
    void HandOver(ResourceImage* out[kResourceImageKindCount])
    {
        // After this the caller holds plain pointers and the set is empty. A slot without an image
        // gives null.
        for (int i = 0; i < kResourceImageKindCount; ++i)
        {
            out[i] = images[i].release();
        }
    }
};

// False (after a report) when an image exists but cannot be read.
bool LoadResourceImages(const char* path, ImageSet& set)
{
    for (int kind = 0; kind < kResourceImageKindCount; ++kind)
    {
        EngineString imagePath = AppendPathNameExtension(path, kResourceImageExtensions[kind]);
        if (!IsFileCreated(imagePath.c_str()))
        {
            // A missing image is not an error; its slot stays null.
            continue;
        }
        if (kind == kResourceImageStreamed)
        {
            // The streamed image is created with size 0 and without reading its contents, so an
            // unreadable one does not fail here.
            set.images[kind] = std::make_unique<ResourceImage>(imagePath.c_str(), 0);
            continue;
        }
        uint64_t size = GetFileLength(imagePath.c_str());
        auto image = std::make_unique<ResourceImage>(imagePath.c_str(), static_cast<size_t>(size));
        // An empty image needs no read and is still kept, so it differs from a missing one, whose
        // slot is null.
        if (size != 0 && !ReadFromFile(imagePath.c_str(), image->GetData(), 0, size))
        {
            ErrorString(FormatString("The resource image \"%s\" could not be read", imagePath.c_str()).c_str());
            return false;
        }
        set.images[kind] = std::move(image);
    }
    return true;
}

std::shared_ptr<PersistentFile> Wrap(SerializedFilePtr file)
{
    return std::make_shared<SerializedPersistentFile>(std::move(file));
}
} // namespace

SerializedPersistentFile::SerializedPersistentFile(SerializedFilePtr file)
    : m_File(std::move(file))
{
}

bool SerializedPersistentFile::GetProduceData(int64_t localID, PersistentProduceData& data) const
{
    SerializedScriptType script;
    MemLabelIdentifier label = kMemBaseObject;
    int32_t classID = -1;
    if (!m_File->GetProduceData(localID, classID, script, label))
    {
        return false;
    }
    data.classID = classID;
    data.scriptFileID = script.fileIndex;
    // The script's id is passed on only together with a valid file index. A negative index means
    // no script, and the id is then set to 0.
    data.scriptPathID = script.fileIndex >= 0 ? script.localID : 0;
    data.label = label;
    return true;
}

void SerializedPersistentFile::ReadObject(int64_t localID, bool persistent, Object& object)
{
    m_File->ReadObject(localID, persistent, nullptr, nullptr, object);
}

bool SerializedPersistentFile::IsAvailable(int64_t localID) const
{
    return m_File->IsAvailable(localID);
}

int32_t SerializedPersistentFile::GetClassID(int64_t localID) const
{
    return m_File->GetClassID(localID);
}

void SerializedPersistentFile::ListObjectIDs(std::vector<int64_t>& localIDs) const
{
    m_File->ListObjectIDs(localIDs);
}

int64_t SerializedPersistentFile::GetHighestID() const
{
    return m_File->GetHighestID();
}

size_t SerializedPersistentFile::GetExternalRefCount() const
{
    return m_File->GetExternals().size();
}

const char* SerializedPersistentFile::GetExternalRefPath(size_t index) const
{
    const auto& externals = m_File->GetExternals();
    // An index past the end gives an empty text. Otherwise the pointer belongs to the stored
    // entry, so copy the text if it must outlast a change to the table.
    return index < externals.size() ? externals[index].pathName.c_str() : "";
}

void SerializedPersistentFile::AddExternalRef(const char* pathName)
{
    FileIdentifier identifier;
    identifier.pathName = pathName;
    m_File->AddExternalRef(identifier);
}

bool SerializedPersistentFile::HasTypeTrees() const
{
    return m_File->HasTypeTrees();
}

void SerializedPersistentFile::ListTypes(std::vector<PersistentTypeInfo>& types) const
{
    // The caller's list is replaced, not extended. The table's key goes out as classID, so script
    // types appear there with their negative ids.
    types.clear();
    for (const auto& [typeID, type] : m_File->GetTypes())
    {
        PersistentTypeInfo info;
        info.classID = typeID;
        std::copy(std::begin(type.scriptID), std::end(type.scriptID), info.scriptID);
        std::copy(std::begin(type.oldTypeHash), std::end(type.oldTypeHash), info.typeHash);
        types.push_back(info);
    }
}

std::shared_ptr<PersistentFile> OpenSerializedFile(const char* resolvedPath, void*)
{
    ImageSet set;
    if (!LoadResourceImages(resolvedPath, set))
    {
        return nullptr;
    }
    ResourceImage* images[kResourceImageKindCount];
    // From here until Init takes the images over, nothing owns them; a return placed between the
    // two would leak them.
    set.HandOver(images);
    SerializedFilePtr file(new SerializedFile());
    if (!file->Init(resolvedPath, images, FileCacherRead::kSerializedFileBlockSize, 0))
    {
        return nullptr;
    }
    return Wrap(std::move(file));
}

std::shared_ptr<PersistentFile> OpenSerializedFileStream(const char* path, uint32_t options, int32_t offset,
                                                         int32_t length)
{
    SerializedFilePtr file(new SerializedFile());
    if (!file->Init(path, nullptr, FileCacherRead::kSerializedFileBlockSize, options, offset, length))
    {
        return nullptr;
    }
    return Wrap(std::move(file));
}
