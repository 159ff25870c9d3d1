/*
 * Loads, saves, frees and queries the kit's precomputed lighting objects. One template reader and
 * one template writer serve the types that carry a file version; thin wrappers give them the
 * version and, for reading, the table of optional blocks. Visibility data has its own shorter
 * format and lives in a single allocation. Header getters copy the raw header bytes into a typed
 * struct and need no blocks, while the point and material queries first validate the whole object,
 * which fills a view they then read through. What a reader returns belongs to the caller and goes
 * back through the matching release function.
 */
#include "Platform/GIKit/PrecomputedData.h"

#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/GIEncoding.h"
#include "Platform/GIKit/GIStream.h"
#include "Platform/GIKit/PayloadLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace VorlaGI
{
namespace
{
// A block longer than this is refused before anything is allocated for it.
constexpr int32_t kMaxBlockLength = 64 << 20;

// The files hold this platform's byte order, so what is read needs no swapping.
static_assert(std::endian::native == std::endian::little);

// A requested block must fit in what is left of the stream, when the stream can tell.
bool FitsInStream(const IStream& stream, int32_t length)
{
    const int64_t left = stream.GetBytesLeft();
    // A negative count means the stream cannot tell, so the length is accepted here and a false
    // one is caught later, when the read comes back short.
    return left < 0 || int64_t(length) <= left;
}

// The optional bit of each block slot, in file order; -1 for a block that is always present.
constexpr int kWorkspaceBits[InputWorkspace::kBlockCount] = {-1, 0, 1, 2, 3, 4};
// A table must have one entry per block, since ReadObject gets a bare pointer and indexes it up to
// kBlockCount.
constexpr int kCoreBits[RadSystemCore::kBlockCount] = {-1, 0, 1};
constexpr int kAlbedoBits[TextureAlbedoWorkspaceMaterialData::kBlockCount] = {-1, 0};
// No probe set block is always present, and bits do not follow file order: a mask of 8 (bit 3)
// loads only the second block, and a mask of 0 loads the header alone.
constexpr int kProbeSetBits[RadProbeSetCore::kBlockCount] = {0, 3, 1, 2, 4};

// Also clears up a half-read object: blocks the reader never reached still hold their initial null
// pointer.
template <class T>
void ReleaseObject(T* object)
{
    if (object == nullptr)
    {
        return;
    }
    // Blocks go first, because their pointers are stored in the object that is freed last.
    for (DataBlock& block : object->blocks)
    {
        KitFree(block.data);
        block.data = nullptr;
    }
    KitFree(object);
}

// Reads the prefix, the header and each block in file order. Until the object exists a failure
// just returns null; after that every failure clears `ok` and leaves through the one release at
// the end, so no partial object gets out.
template <class T>
T* ReadObject(IStream& stream, uint32_t version, const int* bits, uint32_t mask)
{
    // Tested before the first read, so a call without an allocator leaves the stream where it was.
    if (GetAllocator() == nullptr)
    {
        return nullptr;
    }
    uint32_t magic = 0;
    uint32_t storedVersion = 0;
    // The version must match exactly; older and newer files are both refused, as nothing here
    // converts between layouts.
    if (stream.Read(&magic, 4, 1) != 1 || stream.Read(&storedVersion, 4, 1) != 1 || magic != kPrecomputedMagic ||
        storedVersion != version)
    {
        return nullptr;
    }
    T* object = KitNew<T>();
    if (object == nullptr)
    {
        return nullptr;
    }
    bool ok = stream.Read(object->header, 1, T::kHeaderSize) == size_t(T::kHeaderSize);
    for (int i = 0; ok && i < T::kBlockCount; ++i)
    {
        DataBlock& block = object->blocks[i];
        // The 8 bytes of a block's prefix are read field by field, because DataBlock also holds a
        // pointer and does not have the file's layout.
        ok = stream.Read(&block.kind, 2, 1) == 1 && stream.Read(&block.platform, 2, 1) == 1 &&
             stream.Read(&block.length, 4, 1) == 1;
        // A negative length would move a skip backwards, and a crafted file could then loop.
        if (!ok || block.length < 0)
        {
            ok = false;
            break;
        }
        // With the input workspace table, a mask of 5 (bits 0 and 2) loads blocks 0, 1 and 3:
        // block 0 is always present, block 1 has bit 0 and block 3 has bit 2.
        const bool requested = bits[i] < 0 || ((mask >> bits[i]) & 1u) != 0;
        if (!requested)
        {
            // A skip only moves the position; a block cut short shows at the next read.
            if (block.length > 0)
            {
                // A skipped block keeps its kind, platform and length but has null data, so code
                // that uses a block must test `data` and not `length`.
                ok = stream.SetPosition(stream.GetPosition() + block.length);
            }
            continue;
        }
        if (block.length < 1)
        {
            continue;
        }
        // The size limit applies only to blocks that will be held in memory; a skipped block may
        // be longer.
        if (block.length > kMaxBlockLength || !FitsInStream(stream, block.length))
        {
            ok = false;
            break;
        }
        // The pointer is stored in the object before the read, so a short read still leaves the
        // memory where ReleaseObject finds it.
        block.data = KitAlloc(size_t(block.length));
        ok = block.data != nullptr && stream.Read(block.data, 1, size_t(block.length)) == size_t(block.length);
    }
    if (!ok || !stream.IsGood())
    {
        ReleaseObject(object);
        return nullptr;
    }
    return object;
}

// Writes the layout ReadObject expects. After the first refused transfer `ok` stays false and the
// remaining blocks write nothing.
template <class T>
bool WriteObject(IStream& stream, const T& object, uint32_t version)
{
    const uint32_t magic = kPrecomputedMagic;
    bool ok = stream.Write(&magic, 4, 1) == 1 && stream.Write(&version, 4, 1) == 1 &&
              stream.Write(object.header, 1, T::kHeaderSize) == size_t(T::kHeaderSize);
    for (const DataBlock& block : object.blocks)
    {
        // The length written must match the bytes that follow. A block skipped at load, say with
        // length 4096 and null data, is written with length 0, so saving a partly loaded object
        // stores that block as empty.
        const int32_t length = block.data != nullptr ? std::max(block.length, 0) : 0;
        ok = ok && stream.Write(&block.kind, 2, 1) == 1 && stream.Write(&block.platform, 2, 1) == 1 &&
             stream.Write(&length, 4, 1) == 1;
        if (ok && length > 0)
        {
            ok = stream.Write(block.data, 1, size_t(length)) == size_t(length);
        }
    }
    return ok && stream.IsGood();
}

// The header is a plain byte array with no alignment promise, so it is copied out instead of cast.
// Header must be trivially copyable and no larger than T::kHeaderSize. On null the caller's header
// keeps its values.
template <class Header, class T>
bool ReadHeader(const T* object, Header& header)
{
    if (object == nullptr)
    {
        return false;
    }
    std::memcpy(&header, object->header, sizeof(Header));
    return true;
}

bool IsFinite(const Vector4f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

bool IsFinite(const ColorRGBAf& c)
{
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// The material's texels inside the window; false when the window runs past them.
bool WindowOf(const MaterialRecord& material, TexelWindow window, uint32_t& first, uint32_t& count)
{
    // Both fields must be -1 to mean the whole list; a single -1 falls through to the next test
    // and is refused as negative.
    if (window.first == -1 && window.count == -1)
    {
        first = material.first;
        count = material.count;
        return true;
    }
    // The sum is taken in 64 bits so that it cannot wrap. For a material with first 100 and count
    // 50, window {10, 40} gives texels 110 to 149, while {10, 41} ends at 51 and is refused.
    if (window.first < 0 || window.count < 0 || uint64_t(window.first) + uint64_t(window.count) > material.count)
    {
        return false;
    }
    first = material.first + uint32_t(window.first);
    count = uint32_t(window.count);
    return true;
}
} // namespace

// Replaces a block's content with a copy of `bytes`. The old data is gone whatever the result: on
// failure the block is left empty, with the new kind and platform set.
bool SetBlock(DataBlock& block, uint16_t kind, const void* bytes, size_t length)
{
    // The old memory is freed before the copy, so `bytes` must not point into this block's own
    // data.
    KitFree(block.data);
    block = DataBlock{};
    block.kind = kind;
    block.platform = kPlatformIndex;
    // An empty block is a success with null data, and `bytes` is not looked at.
    if (length == 0)
    {
        return true;
    }
    if (length > size_t(kMaxBlockLength))
    {
        return false;
    }
    block.data = KitAlloc(length);
    if (block.data == nullptr)
    {
        return false;
    }
    std::memcpy(block.data, bytes, length);
    // Set only after the copy, so a failed call leaves length 0 beside the null pointer. The limit
    // above keeps the value within int32_t.
    block.length = int32_t(length);
    return true;
}

// A mask of 0 still loads the first block, which this type's table marks as always present.
InputWorkspace* ReadInputWorkspace(IStream& stream, uint32_t mask)
{
    return ReadObject<InputWorkspace>(stream, InputWorkspace::kVersion, kWorkspaceBits, mask);
}

RadSystemCore* ReadRadSystemCore(IStream& stream, uint32_t mask)
{
    return ReadObject<RadSystemCore>(stream, RadSystemCore::kVersion, kCoreBits, mask);
}

TextureAlbedoWorkspaceMaterialData* ReadTextureAlbedoWorkspaceMaterialData(IStream& stream, uint32_t mask)
{
    return ReadObject<TextureAlbedoWorkspaceMaterialData>(stream, TextureAlbedoWorkspaceMaterialData::kVersion,
                                                          kAlbedoBits, mask);
}

// With a mask of 0 the result has no block data, which is enough for the getters that read only
// the header.
RadProbeSetCore* ReadRadProbeSetCore(IStream& stream, uint32_t mask)
{
    return ReadObject<RadProbeSetCore>(stream, RadProbeSetCore::kVersion, kProbeSetBits, mask);
}

// Header and payload share one allocation: 100 payload bytes take 16 + 100 = 116. That is what
// lets Bytes() find the payload right behind the struct.
VisibilityData* CreateVisibilityData(const void* bytes, int32_t length)
{
    // The sign is checked before the length is converted to size_t, where a negative value would
    // become huge. Null bytes are accepted only with length 0.
    if (length < 0 || length > kMaxBlockLength || (length > 0 && bytes == nullptr))
    {
        return nullptr;
    }
    void* memory = KitAlloc(sizeof(VisibilityData) + size_t(length));
    if (memory == nullptr)
    {
        return nullptr;
    }
    VisibilityData* data = ::new (memory) VisibilityData();
    data->length = length;
    // memcpy must not be given a null pointer even for zero bytes, and null is allowed here when
    // the length is 0.
    if (length > 0)
    {
        std::memcpy(data->Bytes(), bytes, size_t(length));
    }
    return data;
}

// Builds the same single allocation as CreateVisibilityData but reads the payload straight into
// it, which avoids a second buffer.
VisibilityData* ReadVisibilityData(IStream& stream)
{
    if (GetAllocator() == nullptr)
    {
        return nullptr;
    }
    int32_t length = 0;
    // The length is checked before it sizes the allocation, so a damaged file cannot ask for more
    // than the limit or, where the stream can tell, more than it holds.
    if (stream.Read(&length, 4, 1) != 1 || length < 0 || length > kMaxBlockLength || !FitsInStream(stream, length))
    {
        return nullptr;
    }
    void* memory = KitAlloc(sizeof(VisibilityData) + size_t(length));
    if (memory == nullptr)
    {
        return nullptr;
    }
    VisibilityData* data = ::new (memory) VisibilityData();
    data->length = length;
    if ((length > 0 && stream.Read(data->Bytes(), 1, size_t(length)) != size_t(length)) || !stream.IsGood())
    {
        // One free is enough, since the payload is part of the same memory.
        KitFree(memory);
        return nullptr;
    }
    return data;
}

bool WriteInputWorkspace(IStream& stream, const InputWorkspace& object)
{
    return WriteObject(stream, object, InputWorkspace::kVersion);
}

bool WriteRadSystemCore(IStream& stream, const RadSystemCore& object)
{
    return WriteObject(stream, object, RadSystemCore::kVersion);
}

bool WriteTextureAlbedoWorkspaceMaterialData(IStream& stream, const TextureAlbedoWorkspaceMaterialData& object)
{
    return WriteObject(stream, object, TextureAlbedoWorkspaceMaterialData::kVersion);
}

bool WriteRadProbeSetCore(IStream& stream, const RadProbeSetCore& object)
{
    return WriteObject(stream, object, RadProbeSetCore::kVersion);
}

bool WriteVisibilityData(IStream& stream, const VisibilityData& object)
{
    // A negative length is written as 0. The reserved fields are not written, so 100 payload bytes
    // take 104 in the stream but 116 in memory.
    const int32_t length = std::max(object.length, 0);
    return stream.Write(&length, 4, 1) == 1 &&
           (length == 0 || stream.Write(object.Bytes(), 1, size_t(length)) == size_t(length)) && stream.IsGood();
}

void ReleaseInputWorkspace(InputWorkspace* object)
{
    ReleaseObject(object);
}

void ReleaseRadSystemCore(RadSystemCore* object)
{
    ReleaseObject(object);
}

void ReleaseTextureAlbedoWorkspaceMaterialData(TextureAlbedoWorkspaceMaterialData* object)
{
    ReleaseObject(object);
}

void ReleaseRadProbeSetCore(RadProbeSetCore* object)
{
    ReleaseObject(object);
}

// ReleaseObject needs only the `blocks` array, so it also serves this type, which has no kVersion.
void ReleaseRadCubeMapCore(RadCubeMapCore* object)
{
    ReleaseObject(object);
}

// Must stay a single free: the payload sits behind the struct and has no pointer of its own.
void ReleaseVisibilityData(VisibilityData* object)
{
    KitFree(object);
}

// Runs the overload that also fills a view and drops the view, so this check and the queries below
// accept exactly the same objects.
bool ValidateInputWorkspace(const InputWorkspace* object)
{
    InputWorkspaceView view;
    return ValidateInputWorkspace(object, view);
}

bool ValidateRadSystemCore(const RadSystemCore* object)
{
    SystemCoreView view;
    return ValidateRadSystemCore(object, view);
}

bool ValidateTextureAlbedoWorkspaceMaterialData(const TextureAlbedoWorkspaceMaterialData* object)
{
    AlbedoDataView view;
    return ValidateTextureAlbedoWorkspaceMaterialData(object, view);
}

bool ValidateRadProbeSetCore(const RadProbeSetCore* object)
{
    ProbeSetView view;
    return ValidateRadProbeSetCore(object, view);
}

bool ValidateRadCubeMapCore(const RadCubeMapCore* object)
{
    CubeMapView view;
    return ValidateRadCubeMapCore(object, view);
}

bool ValidateVisibilityData(const VisibilityData* object)
{
    VisibilityView view;
    return ValidateVisibilityData(object, view);
}

// Reads the header without validating the object, so it also works on a core whose optional blocks
// were skipped.
Guid GetSystemGuid(const RadSystemCore* core)
{
    SystemCoreHeader header{};
    return ReadHeader(core, header) ? header.system : Guid{};
}

Guid GetProbeSetGuid(const RadProbeSetCore* core)
{
    ProbeSetHeader header{};
    return ReadHeader(core, header) ? header.probeSet : Guid{};
}

Guid GetCubeMapGuid(const RadCubeMapCore* core)
{
    CubeMapHeader header{};
    return ReadHeader(core, header) ? header.cubeMap : Guid{};
}

// -1 is returned only for a null core; otherwise the recorded value comes back unchecked.
int32_t GetEnvironmentResolution(const RadSystemCore* core)
{
    SystemCoreHeader header{};
    return ReadHeader(core, header) ? header.environmentResolution : -1;
}

int32_t GetEnvironmentResolution(const RadProbeSetCore* core)
{
    ProbeSetHeader header{};
    return ReadHeader(core, header) ? header.environmentResolution : -1;
}

int32_t GetEnvironmentResolution(const RadCubeMapCore* core)
{
    CubeMapHeader header{};
    return ReadHeader(core, header) ? header.environmentResolution : -1;
}

bool GetOutputSize(const RadSystemCore* core, int32_t* width, int32_t* height)
{
    SystemCoreHeader header{};
    // Both sides must lie in 1..kMaxOutputSide. On failure the caller's width and height are left
    // untouched.
    if (!ReadHeader(core, header) || header.outputWidth < 1 || header.outputHeight < 1 ||
        header.outputWidth > kMaxOutputSide || header.outputHeight > kMaxOutputSide)
    {
        return false;
    }
    *width = header.outputWidth;
    *height = header.outputHeight;
    return true;
}

int32_t GetNumberOfProbes(const RadProbeSetCore* core)
{
    ProbeSetHeader header{};
    // A negative recorded count is reported as -1, the same as a null core, while 0 is a valid
    // answer.
    return ReadHeader(core, header) && header.probeCount >= 0 ? header.probeCount : -1;
}

bool GetTextureAlbedoSize(const RadSystemCore* core, int32_t* width, int32_t* height)
{
    // Locals take the output size, so the caller's values change only on success. The halving
    // rounds down: an output of 65 x 32 gives 32 x 16.
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    if (width == nullptr || height == nullptr || !GetOutputSize(core, &outputWidth, &outputHeight))
    {
        return false;
    }
    *width = outputWidth / 2;
    *height = outputHeight / 2;
    return true;
}

// Validates the whole workspace on each call, so a loop over the points should fetch the count
// once.
int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace)
{
    InputWorkspaceView view;
    return ValidateInputWorkspace(workspace, view) ? view.pointCount : -1;
}

bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int32_t index, InputWorkspaceDebugPoint* point)
{
    InputWorkspaceView view;
    // The order matters: validation fills the view, and only then may its debug pointer and point
    // count be read. The debug points can be absent from a valid workspace.
    if (point == nullptr || !ValidateInputWorkspace(workspace, view) || view.debugPoints == nullptr || index < 0 ||
        index >= view.pointCount)
    {
        return false;
    }
    const DebugPointRecord& record = view.debugPoints[index];
    point->position = Vector3f(record.position[0], record.position[1], record.position[2]);
    point->normal = Vector3f(record.normal[0], record.normal[1], record.normal[2]);
    // The cluster comes from the main point list and not from the debug record, so both arrays
    // must be in the same point order.
    point->cluster = int32_t(view.points[index].cluster);
    return true;
}

bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, const float* inputLighting, int32_t index,
                                    InputWorkspaceLitDebugPoint* point)
{
    InputWorkspaceDebugPoint debug;
    // This call also range-checks `index`, which has to happen before it is used to reach into the
    // lighting buffer.
    if (inputLighting == nullptr || !GetInputWorkspaceDebugPoint(workspace, index, &debug))
    {
        return false;
    }
    point->position = debug.position;
    point->normal = debug.normal;
    // Point 3 has floats 12 to 15. The index is widened before the multiplication so that a large
    // one does not overflow int.
    const float* lighting = inputLighting + size_t(index) * 4;
    point->lighting = ColorRGBAf(lighting[0], lighting[1], lighting[2], lighting[3]);
    return true;
}

int32_t CalcMaterialGuidsLookupWorkspaceSize(const TextureAlbedoWorkspaceMaterialData* data)
{
    AlbedoDataView view;
    if (!ValidateTextureAlbedoWorkspaceMaterialData(data, view) || view.materials == nullptr)
    {
        return 0;
    }
    // One 32-bit index per material, so 10 materials need 40 bytes. At least one entry is asked
    // for, which keeps 0 free to mean unusable data.
    return std::max(view.prefix.materialCount, 1) * int32_t(sizeof(uint32_t));
}

bool UpdateMaterialInAlbedoTextures(const TextureAlbedoWorkspaceMaterialData* data, uint32_t* albedo,
                                    uint32_t* emission, int32_t width, int32_t height, const Guid& material,
                                    TexelWindow albedoWindow, TexelWindow emissionWindow, const Vector4f& albedoScale,
                                    const ColorRGBAf& albedoColour, const ColorRGBAf& emissionColour,
                                    const ColorRGBAf& transparency, const Vector4f& emissionScale, void* workspace)
{
    AlbedoDataView view;
    // Everything is checked before a texture is touched. The size must equal the data's because
    // the texel indices were made for that size. The finite tests are needed beside the range
    // tests, since a NaN range would pass `<= 0`.
    if (!ValidateTextureAlbedoWorkspaceMaterialData(data, view) || view.materials == nullptr || workspace == nullptr ||
        width != view.prefix.width || height != view.prefix.height || !IsFinite(albedoScale) ||
        !IsFinite(emissionScale) || !IsFinite(albedoColour) || !IsFinite(emissionColour) || !IsFinite(transparency) ||
        albedoScale.w <= 0.0f || emissionScale.w <= 0.0f)
    {
        return false;
    }
    // The workspace holds the materials' indices sorted by key, for the search.
    uint32_t* order = static_cast<uint32_t*>(workspace);
    const uint32_t materialCount = uint32_t(view.prefix.materialCount);
    // The scratch memory is refilled on each call and carries nothing over, so calls that run at
    // the same time need separate workspaces.
    for (uint32_t i = 0; i < materialCount; ++i)
    {
        order[i] = i;
    }
    // Equal keys are ordered by index, so the result does not depend on how std::sort treats ties.
    // Keys C, A, B, A give the order 1, 3, 2, 0, and a search for A finds material 1.
    std::sort(order, order + materialCount,
              [&](uint32_t a, uint32_t b) {
                  return view.materials[a].key < view.materials[b].key ||
                         (view.materials[a].key == view.materials[b].key && a < b);
              });
    const uint32_t* found =
        std::lower_bound(order, order + materialCount, material,
                         [&](uint32_t index, const Guid& key) { return view.materials[index].key < key; });
    // lower_bound returns the first key not less than the wanted one, which may be the end or a
    // different material, so both cases are tested.
    if (found == order + materialCount || view.materials[*found].key != material)
    {
        return false;
    }
    const MaterialRecord& record = view.materials[*found];
    uint32_t albedoFirst = 0;
    uint32_t albedoCount = 0;
    uint32_t emissionFirst = 0;
    uint32_t emissionCount = 0;
    // Both windows are resolved before either texture is written, so a bad emission window leaves
    // the albedo unchanged too. A window is checked even when its texture is null.
    if (!WindowOf(record, albedoWindow, albedoFirst, albedoCount) ||
        !WindowOf(record, emissionWindow, emissionFirst, emissionCount))
    {
        return false;
    }
    if (albedo != nullptr)
    {
        // The colour is the same for the whole window, so it is packed once. A red of 0.8 with
        // scale x 2 and range 4 is stored as 0.8 * 2 / 4 = 0.4; alpha is fixed at 1.
        const uint32_t texel =
            PackRGBA8(albedoColour.r * albedoScale.x / albedoScale.w, albedoColour.g * albedoScale.y / albedoScale.w,
                      albedoColour.b * albedoScale.z / albedoScale.w, 1.0f);
        for (uint32_t i = 0; i < albedoCount; ++i)
        {
            // The list holds texel positions in the texture, so a material's texels need not be
            // neighbours. Texels of other materials keep their values.
            albedo[view.indices[albedoFirst + i]] = texel;
        }
    }
    if (emission != nullptr)
    {
        // The range is used twice: it divides the colour and is also passed on for the encoding. A
        // red of 3 with scale x 2 and range 8 goes in as 0.75, with 8 as the range.
        const uint32_t texel = EncodeRGBM(emissionColour.r * emissionScale.x / emissionScale.w,
                                          emissionColour.g * emissionScale.y / emissionScale.w,
                                          emissionColour.b * emissionScale.z / emissionScale.w, emissionScale.w);
        for (uint32_t i = 0; i < emissionCount; ++i)
        {
            emission[view.indices[emissionFirst + i]] = texel;
        }
    }
    return true;
}
} // namespace VorlaGI
