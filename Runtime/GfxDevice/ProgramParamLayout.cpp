/*
 * Holds the parameters a shader stage expects and flattens their current values from property
 * sheets into one byte block. The Add methods collect parameters, MakeReady sorts them and builds
 * the name index, and PrepareValues writes plain values, constant buffer values, textures and
 * buffers, in that order. When no patches are being recorded, it also remembers the address behind
 * a value, and WriteCachedValues reuses those addresses while the sheets' stamps and the built-in
 * block are unchanged. The two writers must therefore agree on order and sizes. Constant buffers
 * have to be added before the parameters that refer to them.
 */
#include "Runtime/GfxDevice/ProgramParamLayout.h"

#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{
// -1 has all its bits set and would look tagged, so it is tested by itself.
bool IsUntagged(int32_t nameID)
{
    return nameID == -1 || (uint32_t(nameID) & FastPropertyName::kTagMask) == 0;
}

void NoteUsed(UsedPropertySet* used, int32_t nameID, int32_t bytes)
{
    if (used != nullptr && IsUntagged(nameID))
    {
        used->Add(nameID, bytes);
    }
}

// Packs the name into bits 0 to 31, the constant buffer into 32 to 47 and the position into 48 to
// 63. Name 7 at position 2 of buffer 1 becomes 0x0002000100000007. The casts to unsigned keep a
// negative number from spilling into the neighbouring fields.
uint64_t MakeIndexEntry(int32_t nameID, int32_t constantBuffer, size_t position)
{
    return uint64_t(uint32_t(nameID)) | (uint64_t(uint16_t(int16_t(constantBuffer))) << 32) |
           (uint64_t(uint16_t(position)) << 48);
}

int32_t EntryNameID(uint64_t entry)
{
    return int32_t(uint32_t(entry & 0xFFFFFFFFu));
}

// The cast through int16_t restores the sign, so the stored 0xFFFF comes back as -1, the mark for
// a value outside any constant buffer.
int32_t EntryConstantBuffer(uint64_t entry)
{
    return int32_t(int16_t(uint16_t((entry >> 32) & 0xFFFFu)));
}

size_t EntryPosition(uint64_t entry)
{
    return size_t(entry >> 48);
}

// A matrix value: the number of floats, then the floats.
void WriteMatrixValue(uint8_t* out, const Matrix4x4f* value)
{
    // Four bytes of count precede 64 bytes of floats, which is why patches for a matrix aim at out
    // + 4. Copying with memcpy puts no alignment demand on out.
    const int32_t count = 16;
    std::memcpy(out, &count, sizeof(count));
    std::memcpy(out + 4, value->m_Data, sizeof(value->m_Data));
}

// An integer-typed value: the float property's word, then three zero words.
void WriteIntegerValue(uint8_t* out, const float* value)
{
    // The float's bits are copied unchanged, not converted: 1.0f is stored as 0x3F800000. The zero
    // words come first so that the one real word can then overwrite the front.
    const uint32_t words[4] = {0, 0, 0, 0};
    std::memcpy(out, words, sizeof(words));
    std::memcpy(out, value, sizeof(float));
}

} // namespace

void UsedPropertySet::Add(int32_t nameID, int32_t bytes)
{
    // A name used by several parameters is counted once, with the size it had when first added.
    if (nameIDs.insert(nameID).second)
    {
        byteCount += bytes;
    }
}

ProgramParamLayout::ProgramParamLayout() = default;

std::vector<ProgramParamLayout::ValueParameter>& ProgramParamLayout::ValueList(int32_t constantBuffer)
{
    // -1 and an index with no constant buffer behind it both fall back to the plain values. The
    // returned reference does not survive adding another constant buffer.
    if (constantBuffer >= 0 && size_t(constantBuffer) < m_ConstantBuffers.size())
    {
        return m_ConstantBuffers[size_t(constantBuffer)].values;
    }
    return m_Values;
}

void ProgramParamLayout::AddVectorParam(const char* name, int32_t location, int32_t componentCount, uint8_t type,
                                        int32_t constantBuffer, UsedPropertySet* used)
{
    ValueParameter parameter;
    parameter.nameID = FastPropertyName(name).index;
    parameter.location = location;
    // A vector is stored as rows of a single column, so a row count of 1 later identifies a lone
    // float.
    parameter.rowCount = componentCount;
    parameter.columnCount = 1;
    parameter.type = type;
    ValueList(constantBuffer).push_back(parameter);
    m_ValueByteCount += kVectorBytes;
    m_State = kChanged;
    // Cleared at once, because the run was worked out for the old parameters and MakeReady may not
    // be called until later.
    m_FirstBufferRun.wholeStage = false;
    NoteUsed(used, parameter.nameID, kVectorBytes);
}

void ProgramParamLayout::AddMatrixParam(int32_t location, int32_t rowCount, const char* name, int32_t columnCount,
                                        uint8_t type, int32_t constantBuffer, UsedPropertySet* used)
{
    // The key tells the constant buffer by name and size: name 5 with 64 bytes gives 0x400005. It
    // stays 0 for a matrix outside the known constant buffers.
    int32_t key = 0;
    if (constantBuffer >= 0 && size_t(constantBuffer) < m_ConstantBuffers.size())
    {
        const ConstantBuffer& buffer = m_ConstantBuffers[size_t(constantBuffer)];
        key = buffer.nameID | (buffer.size << 16);
    }
    // A matrix taken as built-in goes into its own slot and not into the value lists. It adds no
    // bytes and no used property, and the sorted index stays valid, so the state is left alone.
    if (SetBuiltinStateMatrixParam(m_BuiltinMatrices, name, location, uint16_t(columnCount), type, key))
    {
        // Rebuilt from nothing, with one bit for each slot that has a location: slots 0 and 2 in
        // use give 5.
        m_BuiltinMatrixMask = 0;
        for (int i = 0; i < BuiltinMatrixParams::kCount; ++i)
        {
            m_BuiltinMatrixMask |= m_BuiltinMatrices.slots[i].location >= 0 ? 1u << i : 0u;
        }
        return;
    }
    ValueParameter parameter;
    parameter.nameID = FastPropertyName(name).index;
    parameter.location = location;
    parameter.rowCount = rowCount;
    parameter.columnCount = uint8_t(columnCount);
    parameter.type = type;
    parameter.isMatrix = 1;
    ValueList(constantBuffer).push_back(parameter);
    m_ValueByteCount += kMatrixBytes;
    m_State = kChanged;
    m_FirstBufferRun.wholeStage = false;
    NoteUsed(used, parameter.nameID, kMatrixBytes);
}

void ProgramParamLayout::AddTextureParam(const char* name, int32_t unit, int32_t samplerIndex, int32_t dimension,
                                         UsedPropertySet* used)
{
    TextureParameter parameter;
    parameter.nameID = FastPropertyName(name).index;
    parameter.unit = unit;
    parameter.samplerIndex = samplerIndex;
    parameter.dimension = dimension;
    // Textures and buffers keep the order in which they were added; MakeReady sorts only the
    // values.
    m_Textures.push_back(parameter);
    m_ValueByteCount += kTextureBytes;
    m_State = kChanged;
    m_FirstBufferRun.wholeStage = false;
    NoteUsed(used, parameter.nameID, kTextureBytes);
}

void ProgramParamLayout::AddBufferParam(int32_t location, const char* name, UsedPropertySet* used)
{
    BufferParameter parameter;
    parameter.nameID = FastPropertyName(name).index;
    parameter.location = location;
    m_Buffers.push_back(parameter);
    m_ValueByteCount += kBufferBytes;
    NoteUsed(used, parameter.nameID, kBufferBytes);
}

int32_t ProgramParamLayout::AddConstantBuffer(const char* name, int32_t size, int32_t bindIndex)
{
    ConstantBuffer buffer;
    buffer.nameID = FastPropertyName(name).index;
    buffer.size = size;
    buffer.bindIndex = bindIndex;
    m_ConstantBuffers.push_back(std::move(buffer));
    // This index is what the vector and matrix Add methods expect as their constantBuffer
    // argument.
    return int32_t(m_ConstantBuffers.size() - 1);
}

void ProgramParamLayout::MakeReady()
{
    if (m_State != kChanged)
    {
        return;
    }
    m_Index.clear();
    const auto byName = [](const ValueParameter& a, const ValueParameter& b)
    {
        return a.nameID < b.nameID;
    };
    // The lists must be sorted before their positions go into the index, or the entries would
    // point at the wrong parameters. A stable sort keeps parameters of equal name in the order
    // they were added.
    std::stable_sort(m_Values.begin(), m_Values.end(), byName);
    for (size_t i = 0; i < m_Values.size(); ++i)
    {
        m_Index.push_back(MakeIndexEntry(m_Values[i].nameID, -1, i));
    }
    for (size_t b = 0; b < m_ConstantBuffers.size(); ++b)
    {
        std::vector<ValueParameter>& values = m_ConstantBuffers[b].values;
        std::stable_sort(values.begin(), values.end(), byName);
        for (size_t i = 0; i < values.size(); ++i)
        {
            m_Index.push_back(MakeIndexEntry(values[i].nameID, int32_t(b), i));
        }
    }
    // Stability matters here too: plain values were entered first, so for a name that also occurs
    // in a constant buffer FindParam meets the plain one first.
    std::stable_sort(m_Index.begin(), m_Index.end(),
                     [](uint64_t a, uint64_t b) { return EntryNameID(a) < EntryNameID(b); });
    // Sized here so that preparing values never allocates.
    m_Cache.addresses.assign(CacheEntryCount(), nullptr);
    m_Cache.fromFloat.assign(CacheEntryCount(), 0);
    // Sorting may have moved parameters, and cached addresses are matched to them by position
    // alone.
    m_Cache.valid = false;
    m_FirstBufferRun = FindFirstBufferRun();
    m_State = kReady;
}

// Checks whether the first constant buffer's values are one gapless run of four-float vectors, so
// that their bytes in the prepared block match the buffer's own layout. A default run, not valid,
// is returned when they are not.
ProgramParamLayout::FirstBufferRun ProgramParamLayout::FindFirstBufferRun() const
{
    const auto packedBytes = [](const std::vector<ValueParameter>& params)
    {
        int32_t bytes = 0;
        for (const ValueParameter& param : params)
        {
            bytes += param.isMatrix != 0 ? kMatrixBytes : kVectorBytes;
        }
        return bytes;
    };
    FirstBufferRun run;
    if (m_ConstantBuffers.empty() || m_ConstantBuffers.front().values.empty())
    {
        return run;
    }
    // Where the run starts in the prepared block: the plain values are written ahead of the first
    // constant buffer. valueBytes goes on to the end of all values, where the textures begin.
    run.source = packedBytes(m_Values);
    run.valueBytes = run.source;
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
    {
        run.valueBytes += packedBytes(buffer.values);
    }
    const std::vector<ValueParameter>& values = m_ConstantBuffers.front().values;
    run.location = values.front().location;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const ValueParameter& param = values[i];
        // The list is in name order, not in location order, so the run holds only if both orders
        // agree: parameter i must sit i vectors past the first. Row counts are clamped first, so 0
        // counts as 1 and anything above 4 as 4.
        if (param.isMatrix != 0 || param.type != kFloat || std::clamp(param.rowCount, 1, 4) != 4 ||
            param.location != run.location + int32_t(i) * kVectorBytes)
        {
            return FirstBufferRun{};
        }
    }
    run.bytes = int32_t(values.size()) * kVectorBytes;
    run.valid = true;
    const int32_t size = std::max(m_ConstantBuffers.front().size, 0);
    // Comparing with size - location, after location is known to lie within the size, avoids a sum
    // that could overflow. A 48-byte run at 16 just fits a 64-byte buffer.
    run.fitsFirstBuffer = run.location >= 0 && run.location <= size && run.bytes <= size - run.location;
    run.wholeStage = run.fitsFirstBuffer && m_Textures.empty();
    run.regionSize = size;
    return run;
}

const ProgramParamLayout::ValueParameter* ProgramParamLayout::FindParam(int32_t nameID, int32_t* constantBuffer) const
{
    // Takes the first entry with this name. The index is filled by MakeReady, which is not called
    // here, so before that the result is null. The output argument is written only on success.
    for (uint64_t entry : m_Index)
    {
        if (EntryNameID(entry) != nameID)
        {
            continue;
        }
        const int32_t buffer = EntryConstantBuffer(entry);
        const std::vector<ValueParameter>& list = buffer >= 0 && size_t(buffer) < m_ConstantBuffers.size()
                                                      ? m_ConstantBuffers[size_t(buffer)].values
                                                      : m_Values;
        const size_t position = EntryPosition(entry);
        // The list may be shorter than the position recorded in the index; the answer is then
        // null, not a read past the end.
        if (position >= list.size())
        {
            return nullptr;
        }
        if (constantBuffer != nullptr)
        {
            *constantBuffer = buffer;
        }
        return &list[position];
    }
    return nullptr;
}

const ProgramParamLayout::TextureParameter* ProgramParamLayout::FindTextureParam(int32_t nameID,
                                                                                 int32_t dimension) const
{
    for (const TextureParameter& texture : m_Textures)
    {
        // The dimension has to match as well, so one name may stand for several textures of
        // different dimensions.
        if (texture.nameID == nameID && texture.dimension == dimension)
        {
            return &texture;
        }
    }
    return nullptr;
}

uint8_t* ProgramParamLayout::PrepareValues(const Prismark::PropertySheet* sheet,
                                           const Prismark::PropertySheet* globalSheet, uint8_t* destination,
                                           const uint8_t* recordingBase, GfxPatchInfo* patches, bool* missingTexture)
{
    using Prismark::PropertySheet;
    // Texture bindings are written in place through a cast pointer further down, so the block has
    // to start at their alignment.
    assert(reinterpret_cast<uintptr_t>(destination) % alignof(Prismark::TexEnvBindingValue) == 0);
    MakeReady();

    // The addresses found last time are right while neither sheet gained a property and the
    // built-in block is the same; recording looks everything up, since it needs the sources.
    const uint64_t sheetStamp = sheet != nullptr ? sheet->GetStamp() : 0;
    const uint64_t globalStamp = globalSheet != nullptr ? globalSheet->GetStamp() : 0;
    const void* builtins = &GetCurrentBuiltinShaderValues();
    // The size test covers parameters added since the cache was last sized. In that case values
    // are looked up and nothing is stored, so the arrays cannot be overrun.
    const bool cacheable = patches == nullptr && m_Cache.addresses.size() == CacheEntryCount();
    if (cacheable && m_Cache.valid && m_Cache.sheetStamp == sheetStamp && m_Cache.globalStamp == globalStamp &&
        m_Cache.builtins == builtins)
    {
        return WriteCachedValues(sheet, globalSheet, destination);
    }
    const void** cached = cacheable ? m_Cache.addresses.data() : nullptr;
    uint8_t* cachedFromFloat = cacheable ? m_Cache.fromFloat.data() : nullptr;
    // Must run exactly once per parameter in writing order, because WriteCachedValues pairs
    // addresses with parameters only by counting. While recording, cached is null and the call
    // does nothing.
    const auto remember = [&cached, &cachedFromFloat](const void* address, bool fromFloat = false)
    {
        if (cached != nullptr)
        {
            *cached++ = address;
            *cachedFromFloat++ = fromFloat ? 1 : 0;
        }
    };

    uint8_t* out = destination;
    const auto writeValues = [&](const std::vector<ValueParameter>& params)
    {
        for (const ValueParameter& param : params)
        {
            int32_t source = Prismark::kPropertySourceDefault;
            if (param.isMatrix)
            {
                // The result is read without a null test, so the lookup has to supply a value even
                // for a name that neither sheet holds.
                const Matrix4x4f* value = PropertySheet::LookupMatrix(sheet, globalSheet, param.nameID, &source);
                WriteMatrixValue(out, value);
                AddPropertyPatch(patches, GfxPatchInfo::kMatrix, source, value, param.nameID, out + 4, recordingBase);
                remember(value);
                out += kMatrixBytes;
            }
            else if (param.type == kInt)
            {
                const float* value = PropertySheet::LookupFloat(sheet, globalSheet, param.nameID, &source);
                WriteIntegerValue(out, value);
                AddPropertyPatch(patches, GfxPatchInfo::kFloat, source, value, param.nameID, out, recordingBase);
                remember(value);
                out += kVectorBytes;
            }
            else
            {
                const Vector4f* value = PropertySheet::LookupVector(sheet, globalSheet, param.nameID, &source);
                // Materials hold a shader's Float properties as floats, and a one-float uniform would
                // otherwise never see them: with no vector of that name, the float stands in as (f, 0, 0, 0).
                if (source == Prismark::kPropertySourceDefault && param.rowCount == 1 && param.arraySize == 1)
                {
                    int32_t floatSource = Prismark::kPropertySourceDefault;
                    const float* single = PropertySheet::LookupFloat(sheet, globalSheet, param.nameID, &floatSource);
                    // The float is taken only if a sheet really holds it; otherwise the default
                    // vector found above is written. A float of 0.5 becomes (0.5, 0, 0, 0).
                    if (floatSource == Prismark::kPropertySourceSheet || floatSource == Prismark::kPropertySourceGlobal)
                    {
                        WriteIntegerValue(out, single);
                        AddPropertyPatch(patches, GfxPatchInfo::kFloat, floatSource, single, param.nameID, out,
                                         recordingBase);
                        // The flag records that this address leads to a single float. Without it
                        // the cached path would copy a full vector from there and read past the
                        // value.
                        remember(single, true);
                        out += kVectorBytes;
                        continue;
                    }
                }
                std::memcpy(out, value, sizeof(Vector4f));
                AddPropertyPatch(patches, GfxPatchInfo::kVector, source, value, param.nameID, out, recordingBase);
                remember(value);
                out += kVectorBytes;
            }
        }
    };
    writeValues(m_Values);
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
    {
        writeValues(buffer.values);
    }

    for (const TextureParameter& texture : m_Textures)
    {
        // The binding keeps the destination's high dimension bits, so it is written in place.
        auto* binding = reinterpret_cast<Prismark::TexEnvBindingValue*>(out);
        if (patches != nullptr)
        {
            const bool found = PatchTexture(patches, texture.nameID, texture.unit, texture.dimension, binding, nullptr,
                                            recordingBase, sheet, globalSheet);
            // The flag is raised but never lowered here, so the caller has to clear it beforehand
            // and can gather results over several calls.
            if (!found && missingTexture != nullptr)
            {
                *missingTexture = true;
            }
        }
        else
        {
            int32_t source = Prismark::kPropertySourceDefault;
            Prismark::TexEnv* slot =
                PropertySheet::LookupTexture(sheet, globalSheet, texture.nameID, texture.dimension, &source);
            Prismark::TexEnv::PrepareBinding(*slot, *binding);
            // Which slot answers depends on whether slots hold textures, which the stamps do not
            // follow, so texture slots are looked up every time.
            remember(nullptr);
        }
        out += kTextureBytes;
    }

    for (const BufferParameter& buffer : m_Buffers)
    {
        int32_t source = Prismark::kPropertySourceDefault;
        const uint64_t* value = PropertySheet::LookupBuffer(sheet, globalSheet, buffer.nameID, &source);
        std::memcpy(out, value, sizeof(uint64_t));
        AddPropertyPatch(patches, GfxPatchInfo::kBuffer, source, value, buffer.nameID, out, recordingBase);
        remember(value);
        out += kBufferBytes;
    }

    if (cacheable)
    {
        // The stamps are stored with the addresses they vouch for, and a later call must match
        // both of them as well as the built-in block.
        m_Cache.sheetStamp = sheetStamp;
        m_Cache.globalStamp = globalStamp;
        m_Cache.builtins = builtins;
        m_Cache.valid = true;
    }
    return out;
}

uint8_t* ProgramParamLayout::WriteCachedValues(const Prismark::PropertySheet* sheet,
                                               const Prismark::PropertySheet* globalSheet, uint8_t* out) const
{
    // Only addresses were cached, not values, so a value changed in place in a sheet is picked up
    // here without a lookup.
    const void* const* cached = m_Cache.addresses.data();
    const uint8_t* fromFloat = m_Cache.fromFloat.data();
    const auto writeValues = [&](const std::vector<ValueParameter>& params)
    {
        for (const ValueParameter& param : params)
        {
            const void* value = *cached++;
            const bool valueIsFloat = *fromFloat++ != 0;
            if (param.isMatrix)
            {
                WriteMatrixValue(out, static_cast<const Matrix4x4f*>(value));
                out += kMatrixBytes;
            }
            else if (param.type == kInt || valueIsFloat)
            {
                WriteIntegerValue(out, static_cast<const float*>(value));
                out += kVectorBytes;
            }
            else
            {
                std::memcpy(out, value, sizeof(Vector4f));
                out += kVectorBytes;
            }
        }
    };
    writeValues(m_Values);
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
    {
        writeValues(buffer.values);
    }
    for (const TextureParameter& texture : m_Textures)
    {
        auto* slot = static_cast<Prismark::TexEnv*>(const_cast<void*>(*cached++));
        // PrepareValues stores null for a texture, which lands here and looks the slot up again.
        // The source is not used, since this path records no patches.
        if (slot == nullptr)
        {
            int32_t source = Prismark::kPropertySourceDefault;
            slot =
                Prismark::PropertySheet::LookupTexture(sheet, globalSheet, texture.nameID, texture.dimension, &source);
        }
        Prismark::TexEnv::PrepareBinding(*slot, *reinterpret_cast<Prismark::TexEnvBindingValue*>(out));
        out += kTextureBytes;
    }
    for (size_t i = 0; i < m_Buffers.size(); ++i)
    {
        std::memcpy(out, *cached++, sizeof(uint64_t));
        out += kBufferBytes;
    }
    return out;
}

size_t ProgramParamLayout::CacheEntryCount() const
{
    // Has to equal the number of addresses a full pass remembers, one per value, texture and
    // buffer; it both sizes the cache and decides whether it may be used.
    size_t count = m_Values.size() + m_Textures.size() + m_Buffers.size();
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
    {
        count += buffer.values.size();
    }
    return count;
}

bool ProgramParamLayout::IsArrayParamName(const char* name, size_t length, int32_t arraySize, bool* endsWithZero)
{
    // The length must be at least 4, so a bare "[0]" does not count but "a[0]" does. For
    // "_Bones[0]", of length 9, the comparison starts at offset 6. The text need not be
    // null-terminated.
    const bool ends = name != nullptr && length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (endsWithZero != nullptr)
    {
        *endsWithZero = ends;
    }
    // A size above 1 makes it an array even without the suffix, or with a null name; endsWithZero
    // reports the suffix alone.
    return ends || arraySize > 1;
}
