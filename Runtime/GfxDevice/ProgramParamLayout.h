#pragma once

#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

struct GfxPatchInfo;

namespace Prismark
{
class PropertySheet;
} // namespace Prismark

// The property names a program reads, collected while its programs are created, and the bytes
// their values take (16 a vector or texture, 68 a matrix, 8 a buffer). Built-in names are left out.
struct UsedPropertySet
{
    std::set<int32_t> nameIDs;
    int32_t byteCount = 0;

    void Add(int32_t nameID, int32_t bytes);
};

// Which inputs a GPU program reads, each under its property name id with its location; the order
// in which PrepareValues writes the value buffer.
class ProgramParamLayout
{
public:
    enum ValueType : uint8_t
    {
        kFloat = 0,
        kInt = 1,
        kBool = 2,
        // Metal programs only.
        kHalf = 3,
        kShort = 4,
    };

    struct ValueParameter
    {
        int32_t nameID = -1;
        int32_t location = 0; // inside a constant buffer, the byte offset
        int32_t arraySize = 1;
        int32_t rowCount = 0; // a vector's component count, a matrix's rows
        uint8_t columnCount = 1;
        uint8_t type = kFloat;
        uint8_t isMatrix = 0;
    };

    struct TextureParameter
    {
        int32_t nameID = -1;
        int32_t unit = 0;
        int32_t samplerIndex = -1;
        int32_t dimension = 0;
    };

    struct BufferParameter
    {
        int32_t nameID = -1;
        int32_t location = 0;
    };

    struct ConstantBuffer
    {
        int32_t nameID = -1;
        std::vector<ValueParameter> values;
        int32_t size = 0;
        int32_t bindIndex = 0;
    };

    enum State : uint8_t
    {
        kNew = 0,
        kChanged = 1,
        kReady = 2,
    };

    static constexpr int32_t kVectorBytes = 16;
    static constexpr int32_t kMatrixBytes = 68;
    static constexpr int32_t kTextureBytes = 16;
    static constexpr int32_t kBufferBytes = 8;

    ProgramParamLayout();

    void AddVectorParam(const char* name, int32_t location, int32_t componentCount, uint8_t type,
                        int32_t constantBuffer, UsedPropertySet* used);
    // A GL-state matrix name fills its state-matrix slot and adds nothing else.
    void AddMatrixParam(int32_t location, int32_t rowCount, const char* name, int32_t columnCount, uint8_t type,
                        int32_t constantBuffer, UsedPropertySet* used);
    void AddTextureParam(const char* name, int32_t unit, int32_t samplerIndex, int32_t dimension,
                         UsedPropertySet* used);
    void AddBufferParam(int32_t location, const char* name, UsedPropertySet* used);
    // Index of the new buffer; its values are added with that index.
    int32_t AddConstantBuffer(const char* name, int32_t size, int32_t bindIndex);

    // Sorts each value list by name id and builds the lookup index; only when changed.
    void MakeReady();
    // None when absent; `constantBuffer` receives the buffer's index, -1 for the main list.
    const ValueParameter* FindParam(int32_t nameID, int32_t* constantBuffer) const;
    const TextureParameter* FindTextureParam(int32_t nameID, int32_t dimension) const;
    // Writes one draw's values (GetValueByteCount bytes) from the sheets and the built-in values,
    // without allocating: value parameters (main list, then each constant buffer) in name-id
    // order, a matrix as the number 16 and its 16 floats, an integer as the float's word and three
    // zeros, anything else a vector; then each texture's binding; then each buffer's handle. With
    // patch lists, values that can change after recording are remembered as patches, and a
    // texture not found sets `missingTexture`. `destination` is 4-byte aligned. Answers the end of
    // the written data. It remembers where it found the values, so one layout is prepared on one
    // thread at a time.
    uint8_t* PrepareValues(const Prismark::PropertySheet* sheet, const Prismark::PropertySheet* globalSheet,
                           uint8_t* destination, const uint8_t* recordingBase, GfxPatchInfo* patches,
                           bool* missingTexture);

    const std::vector<ValueParameter>& GetValueParams() const { return m_Values; }

    const std::vector<TextureParameter>& GetTextureParams() const { return m_Textures; }

    const std::vector<BufferParameter>& GetBufferParams() const { return m_Buffers; }

    const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }

    const BuiltinMatrixParams& GetBuiltinMatrixParams() const { return m_BuiltinMatrices; }

    // Bit i set when state-matrix slot i has a location.
    uint32_t GetBuiltinMatrixMask() const { return m_BuiltinMatrixMask; }

    int32_t GetValueByteCount() const { return m_ValueByteCount; }

    // Set by MakeReady when every value of the first constant buffer is a float vector of four
    // components and their packed values land, in order, as one run of bytes at `location`:
    // `source` is the run's offset in the packed values, `valueBytes` the bytes of every value.
    struct FirstBufferRun
    {
        bool valid = false;
        // Valid, and the run's bytes lie inside the first constant buffer's size.
        bool fitsFirstBuffer = false;
        int32_t source = 0;
        int32_t location = 0;
        int32_t bytes = 0;
        int32_t valueBytes = 0;
        // Fits the first buffer and the layout reads no textures: a stage's constants are then this
        // one copy into a region of `regionSize` bytes (the first buffer's size). Cleared by any
        // later parameter, as the layout is then no longer ready.
        bool wholeStage = false;
        int32_t regionSize = 0;
    };

    // Meaningful only while the layout is ready.
    const FirstBufferRun& GetFirstBufferRun() const { return m_FirstBufferRun; }

    State GetState() const { return State(m_State); }

    // True for a name ending in "[0]" (reported in `endsWithZero`) or an array size above 1.
    static bool IsArrayParamName(const char* name, size_t length, int32_t arraySize, bool* endsWithZero);

private:
    // Where PrepareValues found each parameter's value (values, textures, buffers in its order)
    // for the sheets with these stamps and this built-in block.
    struct ValueAddressCache
    {
        std::vector<const void*> addresses;
        // Set where a one-float value came from a float property (the address is then a float's).
        std::vector<uint8_t> fromFloat;
        uint64_t sheetStamp = 0;
        uint64_t globalStamp = 0;
        const void* builtins = nullptr;
        bool valid = false;
    };

    std::vector<ValueParameter>& ValueList(int32_t constantBuffer);
    FirstBufferRun FindFirstBufferRun() const;
    size_t CacheEntryCount() const;
    uint8_t* WriteCachedValues(const Prismark::PropertySheet* sheet, const Prismark::PropertySheet* globalSheet,
                               uint8_t* out) const;

    std::vector<ValueParameter> m_Values;
    // Name id in the low 32 bits, constant buffer (int16, -1 main list) in bits 32-47, position in
    // bits 48-63.
    std::vector<uint64_t> m_Index;
    std::vector<TextureParameter> m_Textures;
    std::vector<BufferParameter> m_Buffers;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    BuiltinMatrixParams m_BuiltinMatrices;
    uint32_t m_BuiltinMatrixMask = 0;
    int32_t m_ValueByteCount = 0;
    FirstBufferRun m_FirstBufferRun;
    uint8_t m_State = kNew;
    ValueAddressCache m_Cache;
};
