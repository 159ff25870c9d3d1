#pragma once

#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <cstdint>
#include <memory>

// An opened serialized file as the persistent manager sees it.
class SerializedPersistentFile final : public PersistentFile
{
public:
    explicit SerializedPersistentFile(SerializedFilePtr file);

    bool GetProduceData(int64_t localID, PersistentProduceData& data) const override;
    void ReadObject(int64_t localID, bool persistent, Object& object) override;
    bool IsAvailable(int64_t localID) const override;
    int32_t GetClassID(int64_t localID) const override;
    void ListObjectIDs(std::vector<int64_t>& localIDs) const override;
    int64_t GetHighestID() const override;
    size_t GetExternalRefCount() const override;
    const char* GetExternalRefPath(size_t index) const override;
    void AddExternalRef(const char* pathName) override;
    bool HasTypeTrees() const override;
    void ListTypes(std::vector<PersistentTypeInfo>& types) const override;

    SerializedFile& GetFile() { return *m_File; }

private:
    SerializedFilePtr m_File;
};

// The manager's default opener: the file with the resource images found beside it ("resG" and
// "res" read whole, "resS" streamed), 7168-byte blocks, no options, the whole file. None when the
// file or one of its images cannot be read.
std::shared_ptr<PersistentFile> OpenSerializedFile(const char* resolvedPath, void* userData);

// A serialized file that starts at `offset` inside the file at `path` (an archive's stream), with
// no resource images; `length` counts from the file's start, -1 for the whole file.
std::shared_ptr<PersistentFile> OpenSerializedFileStream(const char* path, uint32_t options, int32_t offset,
                                                         int32_t length);
