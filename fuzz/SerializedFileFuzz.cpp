// Opening a serialized file from arbitrary bytes, then reading every listed object into a small
// test object and dumping the file as text: no crash, no read outside the input, no allocation
// beyond what the input's size allows.
//
// Input: one mode byte (bit 0: built-in resources flag; bits 1-3: block size), then the file.
// SerializedFileSeeds writes a starting corpus.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileDump.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "fuzz/SerializedFileFuzzRecord.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
void Quiet(const char*, int32_t, void*) {}

bool DropConsoleLine(int, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
    {
        return 0;
    }
    static const bool quiet = []
    {
        SetSerializeReportObserver(&Quiet, nullptr);
        SetConsoleHook(&DropConsoleLine);
        return true;
    }();
    (void)quiet;
    uint32_t flags = (data[0] & 1) != 0 ? kBuiltinResourcesFile : 0;
    size_t blockSize = size_t(16) << ((data[0] >> 1) & 7);
    std::vector<uint8_t> bytes(data + 1, data + size);

    SerializedFilePtr file(new SerializedFile());
    if (!file->InitWithReader(std::make_unique<MemoryCacherRead>(std::move(bytes), blockSize, "fuzz"), nullptr, flags))
    {
        return 0;
    }
    for (const SerializedFile::ObjectInfo& info : file->GetObjects())
    {
        Object* object = ProduceObject<SerializedFileFuzzRecord>(kMemBaseObject, 0);
        file->ReadObject(info.localID, false, nullptr, nullptr, *object);
        DeleteUnregisteredObject(object);
    }
    std::string text;
    DumpSerializedFile(*file, text);
    return 0;
}
