/*
 * Links procedural packages into one block of bytes and renders that block's outputs on the CPU,
 * behind the function table GetProceduralKit returns. Packages and shuffles are gathered in a
 * linker handle, LinkerLink serialises them, and ReadLinked parses the bytes again when HandleInit
 * opens a render handle. The caller then pushes inputs and output UIDs, and HandleStart renders
 * the queued outputs in turn on the calling thread, per pixel in floats, before writing bytes.
 * Finished records wait in the handle until HandleGetOutputs hands them over. Result memory comes
 * from the context's callbacks, so the context must outlive its handles.
 */
#include "Platform/Procedural/PVRTCEncoder.h"
#include "Platform/Procedural/ProceduralKit.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>

// The linker joins packages into one linked block; the engine renders a linked block's outputs.
// The block holds a package of the linked graphs (UIDs renamed, constants applied), then the
// shuffles with their new UIDs, formats and mipmaps, then the outputs left out. An output left out
// is still rendered as a shuffle's source.

struct SubstanceLinkerContext
{
    SubstanceUIDChangedCallback uidChanged = nullptr;
};

// One shuffle as it travels from the linker to the engine. LinkerLink writes the record and then
// the three integers in this order, and ReadLinked reads them back the same way, so a new field
// has to be added in both places.
struct SubstanceLinkerShuffle
{
    SubstanceShuffleRecord record;
    uint32_t uid;
    uint32_t formatCode;
    uint32_t mipmaps;
};

// State of one link in progress. Pushes only gather data here; nothing is serialised until
// LinkerLink runs, so shuffles, constants and exclusions can still change between two links.
struct SubstanceLinkerHandle
{
    SubstanceLinkerContext* context = nullptr;
    std::vector<ProceduralPackageGraph> graphs;
    std::vector<SubstanceLinkerShuffle> shuffles;
    // UIDs of outputs, inputs and shuffles share this one set, so an input cannot keep a UID that
    // an output already holds.
    std::set<uint32_t> uids;
    // Where FreshUID begins its search. It only moves up, and values already in uids are skipped.
    uint32_t nextUID = 0x10000000;
    std::set<uint32_t> excluded;
    // Backing store for the pointer LinkerLink returns; the next link overwrites it and releasing
    // the handle frees it.
    std::vector<uint8_t> linked;
};

struct SubstanceContext
{
    void* platformData = nullptr;
    // Indexed by callback kind and kept untyped; each use casts the slot back to the function type
    // of its kind. A null slot means the caller set no such callback.
    void* callbacks[11] = {};
};

namespace
{
constexpr char kLinkedMagic[4] = {'V', 'L', 'N', 'K'};
// Inputs of this type carry a pointer to a texture record instead of a value stored in the
// package, so setting constants and pushing values treat them apart.
constexpr uint32_t kImageType = 5;
constexpr uint8_t kFormatRGBA32 = uint8_t(TextureFormat::RGBA32);
// Image input formats: RGBA, RGB or luminance, 8 bits a channel unless kImage16Bits is set.
constexpr uint8_t kImageRGBA = 0;
constexpr uint8_t kImageRGB = 8;
constexpr uint8_t kImageLuminance = 12;
constexpr uint8_t kImage16Bits = 0x10;

// Channel count with the 16-bit flag masked off: 0x18 becomes 8 and gives 3 channels. An unknown
// format gives 0, which makes an image node fall back to opaque black instead of reading texels of
// unknown layout.
int ImageChannels(uint8_t format)
{
    switch (format & ~kImage16Bits)
    {
        case kImageRGBA:
            return 4;
        case kImageRGB:
            return 3;
        case kImageLuminance:
            return 1;
        default:
            return 0;
    }
}

// Enforced both when a shuffle is pushed and when a linked block is read, so the two limits must
// stay equal for a link to load.
constexpr uint32_t kMaxShuffles = 256;
constexpr SubstanceResult kBadArgument = 1;
constexpr SubstanceResult kBadData = 2;
constexpr SubstanceResult kBusy = 3;
constexpr SubstanceResult kNoMemory = 4;
constexpr SubstanceResult kNotFound = 5;

// Lets a result be forced for a named operation. Callers test it first and return a nonzero result
// before touching their arguments or state; zero lets the call go on.
SubstanceResult ForcedOr(const char* operation)
{
    return TakeForcedProceduralKitResult(operation);
}
} // namespace

// A loaded linked block together with its render queue and results. The graphs are this handle's
// own working copy: HandlePushSetInput writes values straight into their inputs, and the next
// render picks them up.
struct SubstanceHandle
{
    struct Output
    {
        uint32_t uid;
        // A graph output, or a shuffle when graph < 0.
        int32_t graph;
        // Position in the graph's outputs, or in the handle's shuffles when graph is negative.
        uint32_t index;
    };

    struct InputRef
    {
        uint32_t graph;
        uint32_t index;
    };

    SubstanceContext* context = nullptr;
    std::vector<ProceduralPackageGraph> graphs;
    std::vector<SubstanceLinkerShuffle> shuffles;
    // Flat numbering of inputs over the graphs in order. If graph 0 has 3 inputs, input 1 of graph
    // 1 has index 4. RenderNode recomputes the same numbering for its image callbacks, so both
    // must change together.
    std::vector<InputRef> inputs;
    // Outputs a caller can ask for: graph outputs not left out, then the shuffles. A position in
    // this vector is the output index given to the completion callback and taken by
    // HandleGetOutputDesc, so the order must not change after loading.
    std::vector<Output> outputs;
    // Every graph output, left out or not: what shuffles read.
    std::vector<Output> sources;
    // Image inputs' records as the caller pushed them.
    std::map<uint32_t, const SubstanceInputTextureRecord*> images;
    std::set<uint32_t> hints;
    // UIDs waiting for the next HandleStart, without duplicates.
    std::vector<uint32_t> pending;
    // Rendered results not fetched yet, by UID. The handle owns their pixels until
    // HandleGetOutputs removes the entry.
    std::map<uint32_t, SubstanceOutputRecord> finished;
    SubstanceResourceRecord resources{};
    // True while HandleStart runs. It turns away a second start and a release of the handle,
    // including one made from inside a callback.
    std::atomic<bool> rendering{false};
};

namespace
{
// Returns null when no malloc callback is set, which HandleStart treats like an allocation
// failure. Blocks are requested with 16-byte alignment.
void* Allocate(SubstanceContext& context, size_t bytes)
{
    auto allocate = reinterpret_cast<SubstanceMallocCallback>(context.callbacks[kSubstanceCallbackMalloc]);
    return allocate != nullptr ? allocate(bytes, 16) : nullptr;
}

// Blocks must go back through the same context's callbacks that allocated them. Without a free
// callback the call does nothing.
void Free(SubstanceContext& context, void* block)
{
    auto free = reinterpret_cast<SubstanceFreeCallback>(context.callbacks[kSubstanceCallbackFree]);
    if (free != nullptr && block != nullptr)
        free(block);
}

// Integer hashing so that every machine makes the same noise.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    // Unsigned products wrap modulo 2^32, which the language defines, so no platform can differ.
    // The shifts fold high bits into low ones, because a multiplication carries changes upwards
    // only.
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Types 4 and 8 to 10 keep int32 bits in the float slots, so the bits are copied out before
// converting. Read directly as a float, a stored integer 9 would come out as a tiny number near
// zero.
float ComponentAsFloat(const ProceduralPackageInput& input, int component)
{
    if (input.type == 4 || (input.type >= 8 && input.type <= 10))
    {
        int32_t v;
        std::memcpy(&v, &input.value[component], 4);
        return static_cast<float>(v);
    }
    return input.value[component];
}

// The integer counterpart of ComponentAsFloat. Values stored as floats are truncated towards zero,
// so 2.9 gives 2.
int32_t ComponentAsInt(const ProceduralPackageInput& input, int component)
{
    if (input.type == 4 || (input.type >= 8 && input.type <= 10))
    {
        int32_t v;
        std::memcpy(&v, &input.value[component], 4);
        return v;
    }
    return static_cast<int32_t>(input.value[component]);
}

const ProceduralPackageInput* FindInput(const ProceduralPackageGraph& graph, const char* name)
{
    for (const ProceduralPackageInput& input : graph.inputs)
    {
        if (input.name == name)
            return &input;
    }
    return nullptr;
}

// Level 0 size of a graph, taken from the base-2 logarithms in its "$outputsize" input: 5 and 3
// give 32 x 8. Clamping keeps the shift in range and the result a power of two, which EncodePVRTC4
// requires. A graph without that input gets the default size.
void SizeOf(const ProceduralPackageGraph& graph, int& width, int& height)
{
    int32_t logs[2] = {kProceduralDefaultSizeLog2, kProceduralDefaultSizeLog2};
    if (const ProceduralPackageInput* size = FindInput(graph, "$outputsize"))
    {
        for (int i = 0; i < 2; ++i)
            logs[i] = std::clamp(ComponentAsInt(*size, i), 0, kProceduralMaxSizeLog2);
    }
    width = 1 << logs[0];
    height = 1 << logs[1];
}

struct Pixel
{
    float c[4];
};

// Bilinear blend of hashed values at the four lattice corners around the point. With 5 cells, u =
// 0.5 gives x = 2.5, so columns 2 and 3 are mixed half and half. The same seed and position give
// the same corner, which keeps neighbouring cells continuous.
float ValueNoise(float u, float v, float cells, uint32_t seed)
{
    float x = u * cells, y = v * cells;
    auto ix = static_cast<uint32_t>(std::floor(x)), iy = static_cast<uint32_t>(std::floor(y));
    float fx = x - std::floor(x), fy = y - std::floor(y);
    auto corner = [&](uint32_t dx, uint32_t dy)
    {
        // Dropping 8 bits leaves 24, whose largest value 16777215 a float holds exactly, so
        // corners span 0 to 1 inclusive.
        return (Hash(ix + dx, iy + dy, seed) >> 8) / 16777215.0f;
    };
    float top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * fx;
    float bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * fx;
    return top + (bottom - top) * fy;
}

// Level 0 of one graph output as floats, bottom row first.
std::vector<Pixel> RenderNode(SubstanceHandle& handle, uint32_t graphIndex, uint32_t nodeIndex, int width, int height)
{
    const ProceduralPackageGraph& graph = handle.graphs[graphIndex];
    // Nodes are copied because bindings overwrite their parameters, and the graph's own nodes must
    // keep their authored values for later renders. Nodes after the requested one are left out, as
    // evaluation stops there.
    std::vector<ProceduralPackageNode> nodes(graph.nodes.begin(), graph.nodes.begin() + nodeIndex + 1);
    for (const ProceduralPackageBinding& binding : graph.bindings)
    {
        // Replaces one parameter with the bound input's first component. The test keeps bindings
        // of later nodes from writing past the shortened copy.
        if (binding.node <= nodeIndex)
            nodes[binding.node].params[binding.param] = ComponentAsFloat(graph.inputs[binding.input], 0);
    }
    uint32_t seed = 0;
    if (const ProceduralPackageInput* input = FindInput(graph, "$randomseed"))
        seed = static_cast<uint32_t>(ComponentAsInt(*input, 0));

    // The image inputs are asked for at the output's size.
    std::vector<const SubstanceInputTextureRecord*> images(graph.inputs.size(), nullptr);
    auto lock =
        reinterpret_cast<SubstanceInputImageLockCallback>(handle.context->callbacks[kSubstanceCallbackInputImageLock]);
    auto unlock = reinterpret_cast<SubstanceInputImageUnlockCallback>(
        handle.context->callbacks[kSubstanceCallbackInputImageUnlock]);
    // The image map and the callbacks use handle-wide input indices, while node.a counts within
    // this graph. After graphs with 3 and 2 inputs, this graph's inputs start at 5.
    uint32_t firstInput = 0;
    for (uint32_t g = 0; g < graphIndex; ++g)
        firstInput += static_cast<uint32_t>(handle.graphs[g].inputs.size());
    for (const ProceduralPackageNode& node : nodes)
    {
        // Several nodes may read one image input; it is locked at the first of them, so the unlock
        // loop below stays balanced with one unlock per input.
        if (node.kind != kProceduralImage || images[node.a] != nullptr)
            continue;
        SubstanceInputTextureRecord request{};
        request.width = static_cast<uint16_t>(width);
        request.height = static_cast<uint16_t>(height);
        request.format = kImageRGBA;
        request.mipCount = 1;
        auto found = handle.images.find(firstInput + node.a);
        SubstanceInputTextureRecord* record =
            found != handle.images.end() ? const_cast<SubstanceInputTextureRecord*>(found->second) : nullptr;
        // The callback gets the address of record and may point it elsewhere, so the pointer is
        // stored only after the call. Without a lock callback the record is used as it was pushed;
        // an input with no record stays null and renders as opaque black.
        if (lock != nullptr && record != nullptr)
            lock(&handle, 0, firstInput + node.a, &record, &request);
        images[node.a] = record;
    }

    std::vector<Pixel> pixels(static_cast<size_t>(width) * height);
    // Scratch values of the nodes for the current pixel, reused from pixel to pixel.
    std::vector<Pixel> values(nodes.size());
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Samples at texel centres: a width of 4 gives u = 0.125, 0.375, 0.625 and 0.875.
            float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            // Nodes run in index order, so a blend's sources need lower indices than the blend
            // itself to hold this pixel's values.
            for (size_t n = 0; n < nodes.size(); ++n)
            {
                const ProceduralPackageNode& node = nodes[n];
                Pixel& out = values[n];
                switch (node.kind)
                {
                    case kProceduralConstant:
                        std::copy(node.params, node.params + 4, out.c);
                        break;
                    case kProceduralGradient:
                    {
                        // The first parameter picks the axis, vertical from 0.5 up; the next two
                        // are the end values. From 0.2 to 0.8, t = 0.25 gives 0.35.
                        float t = node.params[0] >= 0.5f ? v : u;
                        float g = node.params[1] + (node.params[2] - node.params[1]) * t;
                        out = Pixel{{g, g, g, 1.0f}};
                        break;
                    }
                    case kProceduralNoise:
                    {
                        // At least one cell, at most 256, whatever a bound input supplies.
                        float cells = std::clamp(node.params[0], 1.0f, 256.0f);
                        float g = ValueNoise(u, v, cells, seed);
                        out = Pixel{{g, g, g, 1.0f}};
                        break;
                    }
                    case kProceduralImage:
                    {
                        // Defaults for channels the image lacks: RGB and luminance images leave
                        // alpha at 1.
                        out = Pixel{{0.0f, 0.0f, 0.0f, 1.0f}};
                        const SubstanceInputTextureRecord* image = images[node.a];
                        const int channels = image != nullptr ? ImageChannels(image->format) : 0;
                        if (channels > 0 && image->pixels != nullptr && image->width > 0 && image->height > 0)
                        {
                            const bool wide = (image->format & kImage16Bits) != 0;
                            const size_t bytes = static_cast<size_t>(channels) * (wide ? 2 : 1);
                            // Nearest texel, no filtering: u = 0.625 on an 8-texel row gives
                            // column 5. The minimum guards against rounding up to the width. Rows
                            // are taken as tightly packed, with no padding between them.
                            int sx = std::min<int>(image->width - 1, static_cast<int>(u * image->width));
                            int sy = std::min<int>(image->height - 1, static_cast<int>(v * image->height));
                            const auto* p = static_cast<const uint8_t*>(image->pixels) +
                                            (static_cast<size_t>(sy) * image->width + sx) * bytes;
                            for (int c = 0; c < channels; ++c)
                            {
                                uint16_t wideValue = 0;
                                // Copied bytewise because the caller's pixels need not be aligned
                                // for 16-bit reads; the channel is in the machine's byte order.
                                if (wide)
                                    std::memcpy(&wideValue, p + c * 2, 2);
                                out.c[c] = wide ? wideValue / 65535.0f : p[c] / 255.0f;
                            }
                            if (channels == 1)
                                out.c[1] = out.c[2] = out.c[0];
                        }
                        break;
                    }
                    case kProceduralBlend:
                    {
                        // 0 gives source a and 1 gives source b; 0.2 and 0.6 at 0.5 give 0.4. The
                        // weight is not clamped, so results may leave 0 to 1 until ToByte clamps
                        // them.
                        float f = node.params[0];
                        for (int c = 0; c < 4; ++c)
                            out.c[c] = values[node.a].c[c] + (values[node.b].c[c] - values[node.a].c[c]) * f;
                        break;
                    }
                    default:
                        break;
                }
            }
            pixels[static_cast<size_t>(y) * width + x] = values[nodeIndex];
        }
    }
    // Unlocking waits until the pixel loops are over, since image texels are read throughout them.
    // The pointer passed is the one the lock left behind.
    for (size_t i = 0; i < graph.inputs.size(); ++i)
    {
        if (images[i] != nullptr && unlock != nullptr)
            unlock(&handle, 0, firstInput + static_cast<uint32_t>(i),
                   const_cast<SubstanceInputTextureRecord*>(images[i]));
    }
    return pixels;
}

// Searches what callers may request. The returned pointer lies inside handle.outputs, which
// HandleStart relies on when it subtracts to get the output's index.
const SubstanceHandle::Output* FindOutput(const SubstanceHandle& handle, uint32_t uid)
{
    for (const SubstanceHandle::Output& output : handle.outputs)
    {
        if (output.uid == uid)
            return &output;
    }
    return nullptr;
}

// Searches graph outputs, including those left out of the link. Shuffles are not listed here, so a
// shuffle cannot read another shuffle.
const SubstanceHandle::Output* FindSource(const SubstanceHandle& handle, uint32_t uid)
{
    for (const SubstanceHandle::Output& output : handle.sources)
    {
        if (output.uid == uid)
            return &output;
    }
    return nullptr;
}

// Level 0 of an output (a shuffle reads its sources at their own sizes, sampled at its size).
bool RenderOutput(SubstanceHandle& handle, const SubstanceHandle::Output& output, std::vector<Pixel>& pixels,
                  int& width, int& height, int depth)
{
    if (output.graph >= 0)
    {
        const ProceduralPackageGraph& graph = handle.graphs[output.graph];
        SizeOf(graph, width, height);
        pixels = RenderNode(handle, output.graph, graph.outputs[output.index].node, width, height);
        return true;
    }
    // Only the outermost call may compose a shuffle, which bounds the recursion to one level.
    if (depth > 0)
        return false;
    const SubstanceShuffleRecord& shuffle = handle.shuffles[output.index].record;
    width = height = 0;
    std::vector<Pixel> sources[4];
    int sizes[4][2] = {};
    for (int c = 0; c < 4; ++c)
    {
        const SubstanceHandle::Output* source = FindSource(handle, shuffle.channels[c].sourceUID);
        // A channel whose source is missing keeps its default, 0 for colour and 1 for alpha. Each
        // channel renders its source afresh, even if two channels name the same UID.
        if (source == nullptr || !RenderOutput(handle, *source, sources[c], sizes[c][0], sizes[c][1], depth + 1))
            continue;
        // The result takes the largest width and the largest height separately: sources of 64 x 16
        // and 32 x 128 give 64 x 128.
        width = std::max(width, sizes[c][0]);
        height = std::max(height, sizes[c][1]);
    }
    if (width == 0)
        return false;
    pixels.assign(static_cast<size_t>(width) * height, Pixel{{0.0f, 0.0f, 0.0f, 1.0f}});
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            Pixel& out = pixels[static_cast<size_t>(y) * width + x];
            for (int c = 0; c < 4; ++c)
            {
                if (sources[c].empty())
                    continue;
                // Nearest sampling by integer scaling. For a 64-wide source in a 256-wide result,
                // x = 130 reads column 130 * 64 / 256 = 32.
                int sx = x * sizes[c][0] / width, sy = y * sizes[c][1] / height;
                const SubstanceShuffleChannel& channel = shuffle.channels[c];
                float v = sources[c][static_cast<size_t>(sy) * sizes[c][0] + sx].c[channel.sourceChannel & 3];
                // Flag bit 0 turns on the level remap: 0 maps to levelLow and 1 to levelHigh. A
                // low of 1 with a high of 0 inverts the channel.
                if (shuffle.flags & 1)
                    v = channel.levelLow + v * (channel.levelHigh - channel.levelLow);
                out.c[c] = v;
            }
        }
    }
    return true;
}

// How an output is rendered: its format code and whether it carries its mip chain.
struct OutputShape
{
    uint32_t formatCode;
    bool mipmaps;
};

// Graph outputs carry a mip chain unconditionally; a shuffle follows the flag it was pushed with.
OutputShape ShapeOf(const SubstanceHandle& handle, const SubstanceHandle::Output& output)
{
    if (output.graph >= 0)
        return {handle.graphs[output.graph].outputs[output.index].format, true};
    const SubstanceLinkerShuffle& shuffle = handle.shuffles[output.index];
    return {shuffle.formatCode, shuffle.mipmaps != 0};
}

// Clamps, then rounds to nearest with halves going up, so 0.5 becomes 127.5 and then 128.
uint8_t ToByte(float v)
{
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The RGBA32 chain of `levels` levels, each box-filtered from the one above.
void WriteChain(const std::vector<Pixel>& level0, int width, int height, int levels, uint8_t* out)
{
    for (size_t i = 0; i < level0.size(); ++i)
    {
        for (int c = 0; c < 4; ++c)
            out[i * 4 + c] = ToByte(level0[i].c[c]);
    }
    const uint8_t* previous = out;
    uint8_t* level = out + level0.size() * 4;
    for (int made = 1; made < levels; ++made)
    {
        int w = std::max(1, width / 2), h = std::max(1, height / 2);
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                for (int c = 0; c < 4; ++c)
                {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                    {
                        for (int dx = 0; dx < 2; ++dx)
                        {
                            // When a side is already 1, both samples along it land on the same
                            // texel, so the box still averages four values.
                            int sx = std::min(width - 1, x * 2 + dx), sy = std::min(height - 1, y * 2 + dy);
                            sum += previous[(static_cast<size_t>(sy) * width + sx) * 4 + c];
                        }
                    }
                    // Adding 2 rounds to nearest: samples 0, 0, 1 and 1 sum to 2 and give 1
                    // instead of 0.
                    level[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
                }
            }
        }
        previous = level;
        level += static_cast<size_t>(w) * h * 4;
        width = w;
        height = h;
    }
}

// Parses the layout LinkerLink writes: magic, package size, package, shuffle count and shuffles,
// excluded count and excluded UIDs. On false the handle may be partly filled, so HandleInit
// discards it.
bool ReadLinked(const uint8_t* data, size_t size, SubstanceHandle& handle)
{
    if (data == nullptr || size < 12 || std::memcmp(data, kLinkedMagic, 4) != 0)
        return false;
    uint32_t packageSize;
    std::memcpy(&packageSize, data + 4, 4);
    // The size was checked to be at least 12, so the subtraction cannot wrap.
    if (packageSize > size - 8)
        return false;
    if (!ReadProceduralPackage(data + 8, packageSize, handle.graphs))
        return false;
    size_t at = 8 + static_cast<size_t>(packageSize);
    uint32_t shuffleCount;
    if (size - at < 4)
        return false;
    std::memcpy(&shuffleCount, data + at, 4);
    at += 4;
    const size_t each = sizeof(SubstanceShuffleRecord) + 12;
    // Dividing the remaining bytes, instead of multiplying the count, keeps a huge count from
    // overflowing past the check.
    if (shuffleCount > kMaxShuffles || (size - at) / each < shuffleCount)
        return false;
    handle.shuffles.resize(shuffleCount);
    for (SubstanceLinkerShuffle& shuffle : handle.shuffles)
    {
        std::memcpy(&shuffle.record, data + at, sizeof(shuffle.record));
        std::memcpy(&shuffle.uid, data + at + sizeof(shuffle.record), 4);
        std::memcpy(&shuffle.formatCode, data + at + sizeof(shuffle.record) + 4, 4);
        std::memcpy(&shuffle.mipmaps, data + at + sizeof(shuffle.record) + 8, 4);
        if (shuffle.formatCode != kSubstanceFormatRGBA32 && shuffle.formatCode != kSubstanceFormatPVRTC4)
            return false;
        at += each;
    }
    uint32_t excludedCount;
    if (size - at < 4)
        return false;
    std::memcpy(&excludedCount, data + at, 4);
    at += 4;
    // The excluded UIDs must fill the rest exactly: a count of 3 needs 12 bytes left, and trailing
    // bytes make the block invalid.
    if ((size - at) / 4 != excludedCount || (size - at) % 4 != 0)
        return false;
    std::set<uint32_t> excluded;
    for (uint32_t i = 0; i < excludedCount; ++i, at += 4)
    {
        uint32_t uid;
        std::memcpy(&uid, data + at, 4);
        excluded.insert(uid);
    }
    // Builds the flat lists. An excluded output goes into sources but not outputs, so a shuffle
    // can read it although no caller can request it.
    for (uint32_t g = 0; g < handle.graphs.size(); ++g)
    {
        for (uint32_t i = 0; i < handle.graphs[g].inputs.size(); ++i)
            handle.inputs.push_back({g, i});
        for (uint32_t o = 0; o < handle.graphs[g].outputs.size(); ++o)
        {
            uint32_t uid = handle.graphs[g].outputs[o].uid;
            handle.sources.push_back({uid, static_cast<int32_t>(g), o});
            if (excluded.count(uid) == 0)
                handle.outputs.push_back({uid, static_cast<int32_t>(g), o});
        }
    }
    for (uint32_t s = 0; s < handle.shuffles.size(); ++s)
        handle.outputs.push_back({handle.shuffles[s].uid, -1, s});
    return true;
}

// Engine calls.

SubstanceResult ContextInit(SubstanceContext** context, void* platformData, uint32_t version, uint32_t)
{
    if (SubstanceResult forced = ForcedOr("contextInit"))
        return forced;
    if (context == nullptr || version != kSubstanceEngineVersion)
        return kBadArgument;
    *context = new SubstanceContext();
    (*context)->platformData = platformData;
    return kSubstanceOK;
}

SubstanceResult ContextSetCallback(SubstanceContext* context, uint32_t kind, void* function)
{
    if (SubstanceResult forced = ForcedOr("contextSetCallback"))
        return forced;
    // The bound matches the size of the callbacks array.
    if (context == nullptr || kind >= 11)
        return kBadArgument;
    context->callbacks[kind] = function;
    return kSubstanceOK;
}

// Handles keep a plain pointer to the context and free their results through it, so release them
// first. Null is accepted.
SubstanceResult ContextRelease(SubstanceContext* context)
{
    delete context;
    return kSubstanceOK;
}

// The block must start on a 4-byte boundary. A null block passes that test but is refused by
// ReadLinked as bad data. On failure the output pointer is left untouched.
SubstanceResult HandleInit(SubstanceHandle** out, SubstanceContext* context, const void* linked, size_t size, void*)
{
    if (SubstanceResult forced = ForcedOr("handleInit"))
        return forced;
    if (out == nullptr || context == nullptr || (reinterpret_cast<uintptr_t>(linked) & 3) != 0)
        return kBadArgument;
    auto handle = std::make_unique<SubstanceHandle>();
    handle->context = context;
    if (!ReadLinked(static_cast<const uint8_t*>(linked), size, *handle))
    {
        return kBadData;
    }
    // The caller's from here: HandleRelease frees it.
    *out = handle.release();
    return kSubstanceOK;
}

// Also frees results that were rendered but not fetched. Records already handed out by
// HandleGetOutputs are no longer in the map and stay with the caller.
SubstanceResult HandleRelease(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kBadArgument;
    if (handle->rendering.load(std::memory_order_acquire))
        return kBusy;
    for (auto& entry : handle->finished)
        Free(*handle->context, entry.second.pixels);
    delete handle;
    return kSubstanceOK;
}

SubstanceResult HandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count, size_t)
{
    if (SubstanceResult forced = ForcedOr("handlePushOutputs"))
        return forced;
    if (handle == nullptr || (count > 0 && uids == nullptr) ||
        (flags != kSubstancePushOutputsByUID && flags != (kSubstancePushOutputsByUID | kSubstancePushHint)))
        return kBadArgument;
    // UIDs are checked before any is queued, so one unknown UID leaves the queue as it was.
    // Outputs left out of the link count as unknown.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (FindOutput(*handle, uids[i]) == nullptr)
            return kNotFound;
    }
    if (flags & kSubstancePushHint)
        return kSubstanceOK;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Asking twice for an output before a start renders it once.
        if (std::find(handle->pending.begin(), handle->pending.end(), uids[i]) == handle->pending.end())
            handle->pending.push_back(uids[i]);
    }
    return kSubstanceOK;
}

SubstanceResult HandlePushSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type,
                                   const void* value, size_t)
{
    if (SubstanceResult forced = ForcedOr("handlePushSetInput"))
        return forced;
    if (handle == nullptr || index >= handle->inputs.size())
        return kBadArgument;
    const SubstanceHandle::InputRef ref = handle->inputs[index];
    ProceduralPackageInput& input = handle->graphs[ref.graph].inputs[ref.index];
    // A hint returns before type and value are looked at, so those may be empty here.
    if (flags == kSubstancePushHint)
    {
        handle->hints.insert(index);
        return kSubstanceOK;
    }
    if (flags != 0 || type != input.type || value == nullptr)
        return kBadArgument;
    // For an image just the pointer is kept, so the caller's record must stay alive while renders
    // may use it. Other values are copied in full: the source must supply the whole value array,
    // even for a scalar input.
    if (type == kImageType)
        handle->images[index] = static_cast<const SubstanceInputTextureRecord*>(value);
    else
        std::memcpy(input.value, value, sizeof(input.value));
    return kSubstanceOK;
}

SubstanceResult HandleSwitchHard(SubstanceHandle* handle, uint32_t, const SubstanceResourceRecord* resources, void*,
                                 size_t)
{
    if (SubstanceResult forced = ForcedOr("handleSwitchHard"))
        return forced;
    if (handle == nullptr || resources == nullptr)
        return kBadArgument;
    handle->resources = *resources;
    return kSubstanceOK;
}

// Renders the queue synchronously: when this returns, results are in finished and callbacks have
// been made. One failed allocation does not stop the rest of the queue.
SubstanceResult HandleStart(SubstanceHandle* handle, uint32_t)
{
    if (SubstanceResult forced = ForcedOr("handleStart"))
        return forced;
    if (handle == nullptr)
        return kBadArgument;
    bool expected = false;
    if (!handle->rendering.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        return kBusy;
    SubstanceContext& context = *handle->context;
    auto completed =
        reinterpret_cast<SubstanceOutputCompletedCallback>(context.callbacks[kSubstanceCallbackOutputCompleted]);
    auto exceeded =
        reinterpret_cast<SubstanceBudgetExceededCallback>(context.callbacks[kSubstanceCallbackBudgetExceeded]);
    bool reportedBudget = false;
    size_t working = 0;
    SubstanceResult result = kSubstanceOK;
    std::vector<uint32_t> pending;
    // Takes the queue over, so outputs pushed from within a callback wait for the next start
    // instead of changing the list being walked.
    pending.swap(handle->pending);
    for (uint32_t uid : pending)
    {
        const SubstanceHandle::Output* output = FindOutput(*handle, uid);
        std::vector<Pixel> level0;
        int width = 0, height = 0;
        if (output == nullptr || !RenderOutput(*handle, *output, level0, width, height, 0))
            continue;
        const OutputShape shape = ShapeOf(*handle, *output);
        const int levels = shape.mipmaps ? GetMipCount(width, height, 1) : 1;
        std::vector<uint8_t> chain(GetMipLevelsSize(width, height, TextureFormat::RGBA32, levels));
        WriteChain(level0, width, height, levels, chain.data());
        uint8_t format = kFormatRGBA32;
        if (shape.formatCode == kSubstanceFormatPVRTC4)
        {
            bool opaque = true;
            // Looks at the alpha bytes of level 0, at offsets 3, 7, 11 and so on. That settles the
            // whole chain, because four alphas of 255 filter to (1020 + 2) / 4 = 255.
            for (size_t i = 3; i < static_cast<size_t>(width) * height * 4 && opaque; i += 4)
                opaque = chain[i] == 255;
            format = uint8_t(opaque ? TextureFormat::PVRTC_RGB4 : TextureFormat::PVRTC_RGBA4);
        }
        const size_t bytes = GetMipLevelsSize(width, height, TextureFormat(format), levels);
        // A running total over this start's outputs: float pixels, RGBA32 chain and final bytes.
        // It is not reduced as buffers are freed. A 256 x 256 output adds 1 MiB for its floats
        // alone.
        working += level0.size() * sizeof(Pixel) + chain.size() + bytes;
        uint64_t budget = handle->resources.memoryBudget;
        // A budget of 0 means no limit. Passing it is reported once per start and rendering
        // carries on.
        if (budget != 0 && working > budget && !reportedBudget && exceeded != nullptr)
        {
            reportedBudget = true;
            exceeded(handle, 0);
        }
        auto* pixels = static_cast<uint8_t*>(Allocate(context, bytes));
        if (pixels == nullptr)
        {
            // The failure is remembered for the return value; an earlier unfetched result for this
            // UID stays in place.
            result = kNoMemory;
            continue;
        }
        if (format == kFormatRGBA32)
        {
            std::memcpy(pixels, chain.data(), bytes);
        }
        else
        {
            const uint8_t* from = chain.data();
            uint8_t* to = pixels;
            // The two pointers advance at different rates, by texels read and by blocks written.
            // Small levels still take 2 x 2 blocks, so a 1 x 1 level reads 4 bytes and writes 32.
            // The allocated size has to count them the same way.
            for (int level = 0, w = width, h = height; level < levels; ++level)
            {
                EncodePVRTC4(from, w, h, to);
                from += static_cast<size_t>(w) * h * 4;
                to += PVRTC4LevelSize(w, h);
                w = std::max(1, w / 2);
                h = std::max(1, h / 2);
            }
        }
        // A result rendered again before it was fetched is replaced, and its old pixels are freed
        // here because nothing else would refer to them.
        auto previous = handle->finished.find(uid);
        if (previous != handle->finished.end())
            Free(context, previous->second.pixels);
        SubstanceOutputRecord record{};
        record.pixels = pixels;
        record.width = static_cast<uint16_t>(width);
        record.height = static_cast<uint16_t>(height);
        record.format = format;
        record.mipCount = static_cast<uint8_t>(levels);
        // Stored before the completion callback, so the callback can already fetch it with
        // HandleGetOutputs.
        handle->finished[uid] = record;
        if (completed != nullptr)
        {
            uint32_t index = static_cast<uint32_t>(output - handle->outputs.data());
            completed(handle, index, 0);
        }
    }
    // The release order pairs with the acquiring reads in HandleStart and HandleRelease, so a
    // thread that sees false also sees the results written above.
    handle->rendering.store(false, std::memory_order_release);
    return result;
}

// Drops queued requests; finished results and pushed inputs stay.
SubstanceResult HandleFlush(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kBadArgument;
    handle->pending.clear();
    return kSubstanceOK;
}

SubstanceResult HandleGetOutputs(SubstanceHandle* handle, uint32_t flags, uint32_t uid, uint32_t count,
                                 SubstanceOutputRecord* destination)
{
    if (SubstanceResult forced = ForcedOr("handleGetOutputs"))
        return forced;
    if (handle == nullptr || destination == nullptr || count != 1 || flags != kSubstancePushOutputsByUID)
        return kBadArgument;
    // Not found covers both an output not rendered yet and one already fetched.
    auto found = handle->finished.find(uid);
    if (found == handle->finished.end())
        return kNotFound;
    *destination = found->second;
    // Removing the entry without freeing passes the pixels to the caller, who must return them to
    // the allocator behind the context's callbacks.
    handle->finished.erase(found);
    return kSubstanceOK;
}

SubstanceResult HandleGetOutputDesc(SubstanceHandle* handle, uint32_t index, SubstanceOutputDescription* description)
{
    if (handle == nullptr || description == nullptr || index >= handle->outputs.size())
        return kBadArgument;
    description->uid = handle->outputs[index].uid;
    description->format = 0;
    return kSubstanceOK;
}

SubstanceResult HandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDescription* description)
{
    if (handle == nullptr || description == nullptr || index >= handle->inputs.size())
        return kBadArgument;
    const SubstanceHandle::InputRef ref = handle->inputs[index];
    const ProceduralPackageInput& input = handle->graphs[ref.graph].inputs[ref.index];
    description->uid = input.uid;
    description->type = input.type;
    // Points into the handle's own input, so it reflects later pushes and becomes invalid when the
    // handle is released.
    description->value = input.value;
    return kSubstanceOK;
}

void* HandleGetPlatformData(SubstanceHandle* handle)
{
    return handle != nullptr ? handle->context->platformData : nullptr;
}

// Linker calls.

SubstanceResult LinkerContextInit(SubstanceLinkerContext** context, uint32_t version, uint32_t target)
{
    if (SubstanceResult forced = ForcedOr("linkerContextInit"))
        return forced;
    if (context == nullptr || version != kSubstanceLinkerVersion || target != kSubstanceLinkerTarget)
        return kBadArgument;
    *context = new SubstanceLinkerContext();
    return kSubstanceOK;
}

SubstanceResult LinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t kind, void* function)
{
    if (context == nullptr || kind != kSubstanceCallbackUIDChanged)
        return kBadArgument;
    context->uidChanged = reinterpret_cast<SubstanceUIDChangedCallback>(function);
    return kSubstanceOK;
}

SubstanceResult LinkerContextRelease(SubstanceLinkerContext* context)
{
    delete context;
    return kSubstanceOK;
}

SubstanceResult LinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
    if (handle == nullptr || context == nullptr)
        return kBadArgument;
    *handle = new SubstanceLinkerHandle();
    (*handle)->context = context;
    return kSubstanceOK;
}

SubstanceResult LinkerHandleRelease(SubstanceLinkerHandle* handle)
{
    delete handle;
    return kSubstanceOK;
}

// Picks the next unused UID and records it at once, so packages pushed later are renamed if they
// bring the same number.
uint32_t FreshUID(SubstanceLinkerHandle& handle)
{
    while (handle.uids.count(handle.nextUID) != 0)
        ++handle.nextUID;
    handle.uids.insert(handle.nextUID);
    return handle.nextUID++;
}

// Adds a package's graphs to the link. The limit is tested before any renaming, so a refused
// package changes nothing and triggers no callback.
SubstanceResult LinkerPushPackage(SubstanceLinkerHandle* handle, const void* package, size_t size)
{
    if (SubstanceResult forced = ForcedOr("linkerPushPackage"))
        return forced;
    if (handle == nullptr)
        return kBadArgument;
    std::vector<ProceduralPackageGraph> graphs;
    if (!ReadProceduralPackage(static_cast<const uint8_t*>(package), size, graphs))
        return kBadData;
    if (handle->graphs.size() + graphs.size() > 256)
        return kBadData;
    for (ProceduralPackageGraph& graph : graphs)
    {
        // A UID already in the link is renamed, and the caller told of it.
        auto rename = [&](uint32_t& uid, uint32_t kind)
        {
            // The first holder keeps its UID. If 7 is taken and an output brings it again, the
            // output may become 0x10000000 and the callback gets kind 0, 7 and the new UID; kind 1
            // stands for inputs.
            if (handle->uids.insert(uid).second)
                return;
            uint32_t previous = uid;
            uid = FreshUID(*handle);
            if (handle->context->uidChanged != nullptr)
                handle->context->uidChanged(handle, kind, previous, uid);
        };
        for (ProceduralPackageOutput& output : graph.outputs)
            rename(output.uid, 0);
        for (ProceduralPackageInput& input : graph.inputs)
            rename(input.uid, 1);
        handle->graphs.push_back(std::move(graph));
    }
    return kSubstanceOK;
}

// Source UIDs in the record are matched against the linked graphs when rendering, not here, so
// they must be the UIDs after any renaming. The new UID is written out on success alone.
SubstanceResult LinkerPushShuffle(SubstanceLinkerHandle* handle, uint32_t* newUID, uint32_t formatCode,
                                  uint32_t mipmaps, uint32_t, const SubstanceShuffleRecord* shuffle)
{
    if (SubstanceResult forced = ForcedOr("linkerPushShuffle"))
        return forced;
    if (handle == nullptr || shuffle == nullptr || newUID == nullptr || handle->shuffles.size() >= kMaxShuffles ||
        (formatCode != kSubstanceFormatRGBA32 && formatCode != kSubstanceFormatPVRTC4))
        return kBadArgument;
    SubstanceLinkerShuffle entry{*shuffle, FreshUID(*handle), formatCode, mipmaps != 0 ? 1u : 0u};
    handle->shuffles.push_back(entry);
    *newUID = entry.uid;
    return kSubstanceOK;
}

// Overwrites the input's stored value, which the next LinkerLink writes into the package. The full
// value array is read from the caller. Image inputs are passed over, so naming one yields not
// found.
SubstanceResult LinkerSetConstantInput(SubstanceLinkerHandle* handle, uint32_t uid, const void* value)
{
    if (SubstanceResult forced = ForcedOr("linkerSetConstantInput"))
        return forced;
    if (handle == nullptr || value == nullptr)
        return kBadArgument;
    for (ProceduralPackageGraph& graph : handle->graphs)
    {
        for (ProceduralPackageInput& input : graph.inputs)
        {
            if (input.uid == uid && input.type != kImageType)
            {
                std::memcpy(input.value, value, sizeof(input.value));
                return kSubstanceOK;
            }
        }
    }
    return kNotFound;
}

// Mode 1 leaves out one UID and mode 2 clears the exclusions, ignoring uid. The UID is not
// checked, and naming a shuffle has no effect because ReadLinked applies exclusions to graph
// outputs.
SubstanceResult LinkerSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t uid)
{
    if (SubstanceResult forced = ForcedOr("linkerSelectOutputs"))
        return forced;
    if (handle == nullptr || (mode != 1 && mode != 2))
        return kBadArgument;
    if (mode == 2)
        handle->excluded.clear();
    else
        handle->excluded.insert(uid);
    return kSubstanceOK;
}

// Rebuilds the block from scratch, so it can be called again after further pushes. The returned
// pointer belongs to the handle; copy the bytes if they must outlast it, keeping the 4-byte
// alignment HandleInit asks for.
SubstanceResult LinkerLink(SubstanceLinkerHandle* handle, const void** linked, size_t* size)
{
    if (SubstanceResult forced = ForcedOr("linkerLink"))
        return forced;
    if (handle == nullptr || linked == nullptr || size == nullptr)
        return kBadArgument;
    std::vector<uint8_t> package = WriteProceduralPackage(handle->graphs);
    std::vector<uint8_t>& out = handle->linked;
    out.assign(kLinkedMagic, kLinkedMagic + 4);
    // Integers go out in the machine's byte order, matching the plain copies in ReadLinked.
    auto put32 = [&out](uint32_t v)
    {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), b, b + 4);
    };
    put32(static_cast<uint32_t>(package.size()));
    out.insert(out.end(), package.begin(), package.end());
    put32(static_cast<uint32_t>(handle->shuffles.size()));
    for (const SubstanceLinkerShuffle& shuffle : handle->shuffles)
    {
        const auto* b = reinterpret_cast<const uint8_t*>(&shuffle.record);
        out.insert(out.end(), b, b + sizeof(shuffle.record));
        put32(shuffle.uid);
        put32(shuffle.formatCode);
        put32(shuffle.mipmaps);
    }
    put32(static_cast<uint32_t>(handle->excluded.size()));
    // The set is walked in ascending order, so the order in which outputs were excluded does not
    // affect the bytes.
    for (uint32_t uid : handle->excluded)
        put32(uid);
    *linked = out.data();
    *size = out.size();
    return kSubstanceOK;
}

// Filled by position, so the order here must follow the member order of SubstanceKit.
const SubstanceKit g_Kit = {
    &ContextInit,          &ContextSetCallback,
    &ContextRelease,       &HandleInit,
    &HandleRelease,        &HandlePushOutputs,
    &HandlePushSetInput,   &HandleSwitchHard,
    &HandleStart,          &HandleFlush,
    &HandleGetOutputs,     &HandleGetOutputDesc,
    &HandleGetInputDesc,   &HandleGetPlatformData,
    &LinkerContextInit,    &LinkerContextSetCallback,
    &LinkerContextRelease, &LinkerHandleInit,
    &LinkerHandleRelease,  &LinkerPushPackage,
    &LinkerPushShuffle,    &LinkerSetConstantInput,
    &LinkerSelectOutputs,  &LinkerLink,
};
} // namespace

// Returns a reference to one constant table, valid for the life of the program and shared by its
// callers.
const SubstanceKit& GetProceduralKit()
{
    return g_Kit;
}
