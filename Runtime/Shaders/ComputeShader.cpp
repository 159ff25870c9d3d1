/*
 * Reads and writes the compute shader's variants and turns the one matching the running device
 * into flat, fixed-size records. A read goes into a temporary list that replaces the stored one
 * only after its counts and sizes pass. AfterLoad then tears down the earlier preparation and
 * calls Prepare, which creates a program per kernel and the constant buffers on the device. Device
 * objects and CPU-side records are released by separate methods, and the device objects must go
 * first because their teardown reads the records.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/StoredPropertyName.h"

#include <algorithm>
#include <type_traits>

namespace
{
// Why the variants read are refused, or none when they fit the prepared records.
const char* ComputeVariantsFault(const std::vector<ComputeShaderVariant>& variants)
{
    // The prepared records hold fixed arrays of this length, so a longer stored list would have no
    // slot for its last entries. Exactly 16 entries still fit.
    constexpr size_t kMax = ComputeShader::kMaxEntries;
    for (const ComputeShaderVariant& variant : variants)
    {
        if (variant.constantBuffers.size() > kMax)
        {
            return "a stored variant has more than 16 constant buffers";
        }
        for (const ComputeShaderCB& buffer : variant.constantBuffers)
        {
            if (buffer.byteSize < 0 || buffer.byteSize > ComputeShader::kMaxConstantBufferSize)
            {
                return "a stored constant buffer has a size outside 0 to 65536 bytes";
            }
        }
        for (const ComputeShaderKernel& kernel : variant.kernels)
        {
            if (kernel.cbs.size() > kMax || kernel.textures.size() > kMax || kernel.builtinSamplers.size() > kMax ||
                kernel.inBuffers.size() > kMax || kernel.outBuffers.size() > kMax)
            {
                return "a stored kernel has more than 16 entries of one resource kind";
            }
        }
    }
    return nullptr;
}

// Entry i lands in slot i, and slots past the last entry keep what the caller put there: three
// textures fill slots 0 to 2 and leave 3 to 15 at -1.
template <class Entries>
void CopyBindPoints(const Entries& entries, int32_t* bindPoints)
{
    const size_t count = std::min(entries.size(), size_t(ComputeShader::kMaxEntries));
    for (size_t i = 0; i < count; ++i)
    {
        bindPoints[i] = entries[i].bindPoint;
    }
}

// The lambda is called on the spot, so the class is registered while this file's globals are
// initialised; the bool exists only to trigger that.
const bool g_ComputeShaderRegistered = []
{
    RegisterClassImplementation(
        ComputeShader::kClassID,
        {&ProduceObject<ComputeShader>, static_cast<int32_t>(sizeof(ComputeShader)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

// One body per struct serves reading and writing alike, so the order of the calls is the stored
// layout. Moving, adding or dropping a field here changes how existing data is read.
template <class T>
void ComputeShaderResource::Transfer(T& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(bindPoint, "bindPoint");
}

template <class T>
void ComputeShaderBuiltinSampler::Transfer(T& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template <class T>
void ComputeShaderParam::Transfer(T& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}

template <class T>
void ComputeShaderCB::Transfer(T& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(byteSize, "byteSize");
    transfer.Transfer(params, "params");
}

template <class T>
void ComputeShaderKernel::Transfer(T& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(cbs, "cbs");
    transfer.Transfer(textures, "textures");
    transfer.Transfer(builtinSamplers, "builtinSamplers");
    transfer.Transfer(inBuffers, "inBuffers");
    transfer.Transfer(outBuffers, "outBuffers");
    transfer.Transfer(code, "code");
    // The code is a byte array of any length, so the stream is aligned again before the next
    // kernel's fields.
    transfer.Align();
}

template <class T>
void ComputeShaderVariant::Transfer(T& transfer)
{
    transfer.Transfer(targetRenderer, "targetRenderer");
    transfer.Transfer(targetLevel, "targetLevel");
    transfer.Transfer(kernels, "kernels");
    transfer.Transfer(constantBuffers, "constantBuffers");
    transfer.Align();
}

ComputeShader::~ComputeShader()
{
    FreePrepared();
}

template <class T>
void ComputeShader::Transfer(T& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (std::is_same_v<T, RemapTransfer>)
    {
        // The variants hold no references.
        return;
    }
    else if constexpr (kIsReadingTransfer<T>)
    {
        // Read into a local list so that a refusal leaves m_Variants untouched.
        std::vector<ComputeShaderVariant> variants;
        transfer.Transfer(variants, "variants");
        const char* fault = nullptr;
        // Only stream readers have a cached reader to ask. Running past the record comes first as
        // the reason, since the contents of such a read mean nothing and are not examined further.
        if constexpr (kIsStreamReadTransfer<T>)
        {
            if (transfer.GetCachedReader().IsOutOfBounds())
            {
                fault = "its stored variants run past the record";
            }
        }
        if (fault == nullptr)
        {
            fault = ComputeVariantsFault(variants);
        }
        if (fault != nullptr)
        {
            // The asset keeps the variants it had.
            ErrorString(FormatString("ComputeShader %d: %s; the variants are kept", GetInstanceID(), fault).c_str());
            return;
        }
        m_Variants = std::move(variants);
    }
    else
    {
        transfer.Transfer(m_Variants, "variants");
    }
}

// The template's body is only in this file, so this instantiation gives other translation units a
// definition to link against.
template void ComputeShader::Transfer(SafeReadTransfer&);

void ComputeShader::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void ComputeShader::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void ComputeShader::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void ComputeShader::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "ComputeShader", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void ComputeShader::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void ComputeShader::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "ComputeShader");
}

// The order matters: DestroyDeviceObjects needs the program handles in m_Kernels and the constant
// buffer count, both of which FreePrepared clears. Prepare overwrites the records and handles, so
// it has to come last.
void ComputeShader::AfterLoad(int32_t)
{
    DestroyDeviceObjects();
    FreePrepared();
    Prepare();
}

// The destructor clears only the CPU-side records, so programs and device constant buffers have to
// be released here.
void ComputeShader::CleanupBeforeDelete()
{
    DestroyDeviceObjects();
}

// Only the renderer is compared; targetLevel plays no part, and the first match wins. Appending
// may reallocate m_Variants, so references to variants taken before this call can dangle
// afterwards.
ComputeShaderVariant& ComputeShader::ChooseVariant(int32_t renderer)
{
    for (ComputeShaderVariant& variant : m_Variants)
    {
        if (variant.targetRenderer == renderer)
        {
            return variant;
        }
    }
    // The asset keeps the empty variant, so a later preparation finds it.
    ComputeShaderVariant& added = m_Variants.emplace_back();
    added.targetRenderer = renderer;
    return added;
}

// Expects any earlier preparation to be torn down already, because it overwrites the handles.
// Without a device it returns with m_Prepared still false and the records as they were.
void ComputeShader::Prepare()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        return;
    }
    const ComputeShaderVariant& variant = ChooseVariant(device->GetRenderer());
    const std::vector<ComputeShaderCB>& buffers = variant.constantBuffers;
    const size_t bufferCount = std::min(buffers.size(), size_t(kMaxEntries));

    m_Kernels.resize(variant.kernels.size());
    for (size_t k = 0; k < variant.kernels.size(); ++k)
    {
        const ComputeShaderKernel& kernel = variant.kernels[k];
        KernelRecord& record = m_Kernels[k];
        // Resets everything a reused record may hold. The bind points are then set to -1
        // separately, since the zero left by this reset could pass for a real bind point.
        record = KernelRecord{};
        std::fill(std::begin(record.cbBindPoints), std::end(record.cbBindPoints), -1);
        std::fill(std::begin(record.textureBindPoints), std::end(record.textureBindPoints), -1);
        std::fill(std::begin(record.inBufferBindPoints), std::end(record.inBufferBindPoints), -1);
        std::fill(std::begin(record.outBufferBindPoints), std::end(record.outBufferBindPoints), -1);
        record.program = device->CreateComputeProgram(kernel.code.data(), kernel.code.size());
        for (const ComputeShaderResource& entry : kernel.cbs)
        {
            // The first variant buffer of the entry's name; an entry naming none binds nothing.
            for (size_t b = 0; b < bufferCount; ++b)
            {
                if (buffers[b].name == entry.name)
                {
                    // The slot is the buffer's index in the variant, not the entry's position in
                    // the kernel: an entry with bind point 3 that names the second buffer sets
                    // cbBindPoints[1] to 3.
                    record.cbBindPoints[b] = entry.bindPoint;
                    break;
                }
            }
        }
        CopyBindPoints(kernel.textures, record.textureBindPoints);
        CopyBindPoints(kernel.inBuffers, record.inBufferBindPoints);
        CopyBindPoints(kernel.outBuffers, record.outBufferBindPoints);
        // GetVariants hands out the list for changes, so a kernel may not have passed the checks
        // made on reading; the cap keeps the loop inside the record.
        const size_t samplers = std::min(kernel.builtinSamplers.size(), size_t(kMaxEntries));
        for (size_t s = 0; s < samplers; ++s)
        {
            const ComputeShaderBuiltinSampler& sampler = kernel.builtinSamplers[s];
            // Sampler 2 at bind point 5 becomes 0x20005. Shifting as unsigned avoids overflow of a
            // signed value.
            record.builtinSamplers[s] = int32_t((uint32_t(sampler.sampler) << 16) | uint32_t(sampler.bindPoint));
        }
    }

    uint32_t sizes[kMaxEntries] = {};
    size_t total = 0;
    m_ConstantBufferCount = int32_t(bufferCount);
    for (size_t b = 0; b < bufferCount; ++b)
    {
        // Sizes are non-negative and bounded once read; buffers made in code are held to the same.
        const int32_t size = std::clamp(buffers[b].byteSize, 0, kMaxConstantBufferSize);
        // Buffers lie back to back in the contents: sizes 64, 16 and 256 get offsets 0, 64 and 80,
        // with a total of 336. Sixteen buffers of the largest size make 1 MiB, so the offset fits
        // in 32 bits.
        m_ConstantBufferOffsets[b] = int32_t(total);
        m_ConstantBufferSizes[b] = size;
        sizes[b] = uint32_t(size);
        total += size_t(size);
    }
    m_ConstantBufferContents.assign(total, 0);
    device->CreateComputeConstantBuffers(m_ConstantBufferCount, sizes, m_ConstantBuffers);
    // Set last, once the programs and constant buffers it vouches for have been requested.
    m_Prepared = true;
}

void ComputeShader::DestroyDeviceObjects()
{
    if (!m_Prepared)
    {
        return;
    }
    // Cleared before the device is looked up, so a later call returns at once even when the device
    // is already gone.
    m_Prepared = false;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        return;
    }
    for (KernelRecord& record : m_Kernels)
    {
        device->DestroyComputeProgram(record.program);
    }
    device->DestroyComputeConstantBuffers(m_ConstantBufferCount, m_ConstantBuffers);
    // Empty handles keep the destroyed buffers from being referred to again.
    std::fill(std::begin(m_ConstantBuffers), std::end(m_ConstantBuffers), ConstantBufferHandle{});
}

// Touches CPU-side data only. Called while m_Prepared is true, it would lose the handles and the
// count that DestroyDeviceObjects needs.
void ComputeShader::FreePrepared()
{
    m_Kernels.clear();
    m_ConstantBufferContents.clear();
    m_ConstantBufferCount = 0;
    std::fill(std::begin(m_ConstantBufferOffsets), std::end(m_ConstantBufferOffsets), 0);
    std::fill(std::begin(m_ConstantBufferSizes), std::end(m_ConstantBufferSizes), 0);
}
