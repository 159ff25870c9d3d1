#include "Runtime/GfxDevice/ProgramParamLayout.h"

#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <algorithm>
#include <cstring>

namespace
{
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

uint64_t MakeIndexEntry(int32_t nameID, int32_t constantBuffer, size_t position)
{
    return uint64_t(uint32_t(nameID)) | (uint64_t(uint16_t(int16_t(constantBuffer))) << 32) |
           (uint64_t(uint16_t(position)) << 48);
}

int32_t EntryNameID(uint64_t entry)
{
    return int32_t(uint32_t(entry & 0xFFFFFFFFu));
}

int32_t EntryConstantBuffer(uint64_t entry)
{
    return int32_t(int16_t(uint16_t((entry >> 32) & 0xFFFFu)));
}

size_t EntryPosition(uint64_t entry)
{
    return size_t(entry >> 48);
}
} // namespace

void UsedPropertySet::Add(int32_t nameID, int32_t bytes)
{
    if (nameIDs.insert(nameID).second)
    {
        byteCount += bytes;
    }
}

ProgramParamLayout::ProgramParamLayout() = default;

std::vector<ProgramParamLayout::ValueParameter>& ProgramParamLayout::ValueList(int32_t constantBuffer)
{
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
    parameter.rowCount = componentCount;
    parameter.columnCount = 1;
    parameter.type = type;
    ValueList(constantBuffer).push_back(parameter);
    m_ValueByteCount += kVectorBytes;
    m_State = kChanged;
    NoteUsed(used, parameter.nameID, kVectorBytes);
}

void ProgramParamLayout::AddMatrixParam(int32_t location, int32_t rowCount, const char* name, int32_t columnCount,
                                        uint8_t type, int32_t constantBuffer, UsedPropertySet* used)
{
    int32_t key = 0;
    if (constantBuffer >= 0 && size_t(constantBuffer) < m_ConstantBuffers.size())
    {
        const ConstantBuffer& buffer = m_ConstantBuffers[size_t(constantBuffer)];
        key = buffer.nameID | (buffer.size << 16);
    }
    if (SetBuiltinStateMatrixParam(m_BuiltinMatrices, name, location, uint16_t(columnCount), type, key))
    {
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
    m_Textures.push_back(parameter);
    m_ValueByteCount += kTextureBytes;
    m_State = kChanged;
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
    std::stable_sort(m_Index.begin(), m_Index.end(),
                     [](uint64_t a, uint64_t b) { return EntryNameID(a) < EntryNameID(b); });
    m_State = kReady;
}

const ProgramParamLayout::ValueParameter* ProgramParamLayout::FindParam(int32_t nameID, int32_t* constantBuffer) const
{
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
        if (texture.nameID == nameID && texture.dimension == dimension)
        {
            return &texture;
        }
    }
    return nullptr;
}

bool ProgramParamLayout::IsArrayParamName(const char* name, size_t length, int32_t arraySize, bool* endsWithZero)
{
    const bool ends = name != nullptr && length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (endsWithZero != nullptr)
    {
        *endsWithZero = ends;
    }
    return ends || arraySize > 1;
}
