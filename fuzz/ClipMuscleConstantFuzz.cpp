// The muscle clip constant from arbitrary bytes through the binary, byte-swapped and checked
// reads into a chained allocator, with and without a pending resource image, and the rebuild of a
// compressed rotation curve read from arbitrary bytes. Every array the read installs must lie in
// the allocator's blocks and is read whole; the blocks may not take more than a bound of the input.
//
// Input: one mode byte, then the data. Bits 0-1: 0 binary, 1 swapped, 2 checked, 3 checked in the
// other byte order. Bit 2: the constant's first array lies in a pending resource image made of the
// data's second half (the stream reads only). Bit 3: the data are a compressed rotation curve
// instead, read by the binary read and rebuilt.
#include "Runtime/Animation/ClipCurves.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdlib>
#include <cstring>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

class MeasuringAllocator final : public kinovo::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        total += size;
        return inner.Allocate(size, alignment);
    }

    void Deallocate(void* pointer) override { inner.Deallocate(pointer); }

    kinovo::memory::KinovoAllocator inner{kMemAnimation};
    size_t total = 0;
};

const TypeTree& ConstantTree()
{
    static TypeTree tree;
    static const bool made = []
    {
        ClipMuscleConstant described;
        GenerateTypeTree(described, "ClipMuscleConstant", tree, 0);
        return true;
    }();
    (void)made;
    return tree;
}

template <class T>
float Touch(const kinovo::memory::ChainedAllocator& allocator, const BlobArray<T>& array)
{
    if (array.size == 0)
    {
        Require(array.data.IsNull());
        return 0.0f;
    }
    Require(allocator.Contains(array.begin(), size_t(array.size) * sizeof(T)));
    float sum = 0.0f;
    for (const T& element : array)
    {
        uint32_t word;
        std::memcpy(&word, &element, sizeof(word));
        sum += float(word & 0xFF);
    }
    return sum;
}

void RebuildCurve(const uint8_t* data, size_t size)
{
    FuzzRecordStream stream(data, size);
    CompressedAnimationCurve compressed;
    BinaryReadTransfer transfer(0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(stream.Cacher(), 0, stream.Length());
    compressed.Transfer(transfer);
    transfer.GetCachedReader().End();
    QuaternionCurve curve;
    curve.curve.GetKeys().push_back(AnimationCurveQuaternion::Keyframe(5.0f, Quaternionf()));
    if (DecompressQuaternionCurve(compressed, curve))
    {
        Require(uint32_t(curve.curve.GetKeyCount()) == compressed.m_Times.m_NumItems);
        float sum = 0.0f;
        for (int i = 0; i < curve.curve.GetKeyCount(); ++i)
        {
            sum += curve.curve.GetKey(i).time + curve.curve.GetKey(i).outSlope.w;
        }
        volatile float keep = sum;
        (void)keep;
    }
    else
    {
        Require(curve.curve.GetKeyCount() == 1 && curve.curve.GetKey(0).time == 5.0f);
    }
}

void ReadConstant(uint8_t mode, const uint8_t* data, size_t size)
{
    const bool pending = (mode & 4) != 0 && (mode & 2) == 0;
    const size_t streamSize = pending ? size / 2 : size;
    ResourceImage image("clip.resS", pending ? size - streamSize : 0);
    if (pending && image.GetSize() != 0)
    {
        std::memcpy(image.GetData(), data + streamSize, image.GetSize());
    }
    FuzzRecordStream stream(data, streamSize);
    MeasuringAllocator blocks;
    kinovo::memory::ChainedAllocator allocator(4096, &blocks);
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    Require(constant != nullptr);
    const auto prepare = [&](CachedReader& reader)
    {
        reader.InitRead(stream.Cacher(), 0, stream.Length());
        if (pending)
        {
            reader.SetResourceImage(kResourceImageStreamed, &image);
            reader.SetActiveResourceImage(kResourceImageStreamed);
        }
    };
    switch (mode & 3)
    {
        case 0:
        {
            BinaryReadTransfer transfer(0, kMemTempAlloc);
            TransferAllocatorScope scope(transfer, &allocator);
            prepare(transfer.GetCachedReader());
            ReadClipMuscleConstant(transfer, *constant);
            transfer.GetCachedReader().End();
            break;
        }
        case 1:
        {
            SwappedReadTransfer transfer(kSwapEndianess, kMemTempAlloc);
            TransferAllocatorScope scope(transfer, &allocator);
            prepare(transfer.GetCachedReader());
            ReadClipMuscleConstant(transfer, *constant);
            transfer.GetCachedReader().End();
            break;
        }
        default:
        {
            FuzzCheckedRead read(ConstantTree(), FuzzCheckedReadFlags(mode), stream);
            TransferAllocatorScope scope(read.Transfer(), &allocator);
            read.Transfer().TransferRoot(*constant, "ClipMuscleConstant");
            break;
        }
    }
    float sum = Touch(allocator, constant->m_ValueArrayDelta);
    if (const Clip* clip = constant->m_Clip.Get())
    {
        Require(allocator.Contains(clip, sizeof(Clip)));
        sum += Touch(allocator, clip->m_StreamedClip.data);
        sum += Touch(allocator, clip->m_DenseClip.m_SampleArray);
        sum += Touch(allocator, clip->m_ConstantClip.data);
        if (const ValueArrayConstant* binding = clip->m_Binding.Get())
        {
            Require(allocator.Contains(binding, sizeof(ValueArrayConstant)));
            sum += Touch(allocator, binding->m_ValueArray);
        }
    }
    for (int32_t index : constant->m_IndexArray)
    {
        sum += float(index & 1);
    }
    volatile float keep = sum;
    (void)keep;
    // At most one block for each record and array (a block of its own for a large one), and the
    // arrays no larger than the bytes that held them.
    Require(blocks.total <= 9 * (4096 + 64) + 5 * size);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        RunInitCallbacks();
        SetSerializeReportObserver([](const char*, int32_t, void*) {}, nullptr);
        return true;
    }();
    (void)started;
    if (size == 0)
    {
        return 0;
    }
    if ((data[0] & 8) != 0)
    {
        RebuildCurve(data + 1, size - 1);
    }
    else
    {
        ReadConstant(data[0], data + 1, size - 1);
    }
    return 0;
}
