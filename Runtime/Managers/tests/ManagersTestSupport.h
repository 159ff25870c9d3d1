#pragma once

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Testing/TestReports.h"

#include <memory>
#include <string>

inline std::string Str(const EngineString& text)
{
    return std::string(text.data(), text.size());
}

// An object made through the class registry and deleted through the object model.
template <class T>
struct ObjectDeleter
{
    void operator()(T* object) const { DeleteObjectNow(object); }
};

template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectDeleter<T>>;

template <class T>
ObjectPtr<T> MakeObject()
{
    return ObjectPtr<T>(dynamic_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemBaseObject)));
}

#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/FieldStreamWriter.h"

#include <cstring>
#include <vector>

// Writes `source` with its own type tree under `className` and reads it into `target` through the
// type-tree-checked read, as a file written by an older or newer layout would be read.
template <class Source, class Target>
void StoreAndRead(Source& source, Target& target, const char* className)
{
    TypeTree tree;
    GenerateTypeTree(source, className, tree, 0);
    FieldStreamWriter writer;
    source.Transfer(writer);
    std::vector<uint8_t> stream = writer.bytes;
    stream.resize(stream.size() + 8, 0);
    uint8_t* blocks[] = {stream.data()};
    MemoryCacherReadBlocks cacher(blocks, int32_t(stream.size()), stream.size());
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, writer.bytes.size(), 0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(cacher, 0, writer.bytes.size());
    transfer.TransferRoot(target, className);
    transfer.GetCachedReader().End();
}
