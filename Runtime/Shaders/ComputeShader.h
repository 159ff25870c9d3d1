#pragma once

// The asset carrying GPU compute kernels: one variant per target renderer with the kernels' code,
// the resources each kernel binds and the layout of its constant buffers. After loading it picks
// the variant of the running device and prepares the kernel records, the device constant buffers
// and a zeroed copy of their contents. No kernel is dispatched on these devices.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <cstdint>
#include <vector>

struct ComputeShaderResource
{
    static constexpr size_t kMinimumSerializedSize = 8;

    static const char* GetTypeString() { return "ComputeShaderResource"; }

    template <class T>
    void Transfer(T& transfer);

    FastPropertyName name;
    int32_t bindPoint = 0;
};

struct ComputeShaderBuiltinSampler
{
    static constexpr size_t kMinimumSerializedSize = 8;

    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }

    template <class T>
    void Transfer(T& transfer);

    int32_t sampler = 0;
    int32_t bindPoint = 0;
};

struct ComputeShaderParam
{
    static constexpr size_t kMinimumSerializedSize = 24;

    static const char* GetTypeString() { return "ComputeShaderParam"; }

    template <class T>
    void Transfer(T& transfer);

    FastPropertyName name;
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;
};

struct ComputeShaderCB
{
    static constexpr size_t kMinimumSerializedSize = 12;

    static const char* GetTypeString() { return "ComputeShaderCB"; }

    template <class T>
    void Transfer(T& transfer);

    FastPropertyName name;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;
};

struct ComputeShaderKernel
{
    static constexpr size_t kMinimumSerializedSize = 28;

    static const char* GetTypeString() { return "ComputeShaderKernel"; }

    template <class T>
    void Transfer(T& transfer);

    FastPropertyName name;
    std::vector<ComputeShaderResource> cbs;
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    std::vector<uint8_t> code;
};

struct ComputeShaderVariant
{
    static constexpr size_t kMinimumSerializedSize = 16;

    static const char* GetTypeString() { return "ComputeShaderVariant"; }

    template <class T>
    void Transfer(T& transfer);

    int32_t targetRenderer = 0;
    int32_t targetLevel = 0;
    std::vector<ComputeShaderKernel> kernels;
    std::vector<ComputeShaderCB> constantBuffers;
};

class ComputeShader final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 72;
    // Room in the prepared records: more constant buffers per variant or more entries of one
    // resource kind per kernel are refused when read.
    static constexpr int32_t kMaxEntries = 16;

    // One kernel of the chosen variant, ready for binding.
    struct KernelRecord
    {
        ComputeProgramHandle program;
        // Bind points are -1 where unused. Entry i of the constant-buffer bind points belongs to the
        // variant's constant buffer i.
        int32_t cbBindPoints[kMaxEntries];
        int32_t textureBindPoints[kMaxEntries];
        TextureID textures[kMaxEntries];
        // (sampler << 16) | bind point.
        int32_t builtinSamplers[kMaxEntries];
        int32_t inBufferBindPoints[kMaxEntries];
        ComputeBufferID inBuffers[kMaxEntries];
        int32_t outBufferBindPoints[kMaxEntries];
        ComputeBufferID outBuffers[kMaxEntries];
        uint64_t outBufferValues[kMaxEntries];
    };

    // Refused when read: larger buffers than this are no constant buffers any device takes.
    static constexpr int32_t kMaxConstantBufferSize = 65536;

    explicit ComputeShader(MemLabelIdentifier label)
        : NamedObject(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // Drops the previous preparation and prepares for the running device again.
    void AfterLoad(int32_t mode) override;
    void CleanupBeforeDelete() override;

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override;
    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override;
    void Transfer_Remap(RemapTransfer& transfer) override;
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override;
    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override;
    void Transfer_SafeRead(SafeReadTransfer& transfer) override;

    template <class T>
    void Transfer(T& transfer);

    std::vector<ComputeShaderVariant>& GetVariants() { return m_Variants; }

    const std::vector<ComputeShaderVariant>& GetVariants() const { return m_Variants; }

    const std::vector<KernelRecord>& GetKernelRecords() const { return m_Kernels; }

    int32_t GetConstantBufferCount() const { return m_ConstantBufferCount; }

    int32_t GetConstantBufferOffset(int32_t index) const { return m_ConstantBufferOffsets[index]; }

    int32_t GetConstantBufferSize(int32_t index) const { return m_ConstantBufferSizes[index]; }

    const std::vector<uint8_t>& GetConstantBufferContents() const { return m_ConstantBufferContents; }

protected:
    ~ComputeShader() override;

private:
    // The first variant for the device's renderer kind; an empty one is appended when none is.
    ComputeShaderVariant& ChooseVariant(int32_t renderer);
    void Prepare();
    void DestroyDeviceObjects();
    void FreePrepared();

    std::vector<ComputeShaderVariant> m_Variants;

    std::vector<KernelRecord> m_Kernels;
    std::vector<uint8_t> m_ConstantBufferContents;
    int32_t m_ConstantBufferCount = 0;
    int32_t m_ConstantBufferOffsets[kMaxEntries] = {};
    int32_t m_ConstantBufferSizes[kMaxEntries] = {};
    ConstantBufferHandle m_ConstantBuffers[kMaxEntries] = {};
    // True between a preparation and its teardown.
    bool m_Prepared = false;
};
