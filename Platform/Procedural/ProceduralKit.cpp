/*
 * Turns procedural graphs into a flat byte package and back, and keeps a table of result codes to
 * be forced onto coming kit calls. Writing goes through a Writer that appends fields without
 * checking them; reading goes through a Reader whose first failure sticks, with counts and indices
 * checked as each graph is read. The bytes carry no field tags, so the writing and reading
 * functions must keep the same fields in the same order and widths. The forced results are shared
 * between threads behind one mutex.
 */
#include "Platform/Procedural/ProceduralKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace
{
constexpr char kPackageMagic[4] = {'V', 'P', 'K', 'G'};
constexpr uint32_t kPackageVersion = 1;
constexpr uint32_t kMaxGraphs = 256;
constexpr uint32_t kMaxOutputs = 256;
constexpr uint32_t kMaxBindings = 1024;
constexpr uint32_t kMaxNameLength = 1024;
constexpr uint32_t kImageInputType = 5;

// Guards g_Forced and is held across the whole find and erase, so two threads can't both take one
// forced result.
std::mutex g_ForcedLock;
std::map<std::string, SubstanceResult> g_Forced;
} // namespace

SubstanceResult TakeForcedProceduralKitResult(const char* operation)
{
    std::lock_guard<std::mutex> guard(g_ForcedLock);
    auto found = g_Forced.find(operation);
    if (found == g_Forced.end())
        return kSubstanceOK;
    // Copied out before the erase, which destroys the entry that found points at.
    SubstanceResult result = found->second;
    g_Forced.erase(found);
    return result;
}

namespace
{

bool IsKnownType(uint8_t type)
{
    // Codes 6 and 7 are a gap in the range: 5 and 8 pass, while 6, 7 and 11 fail.
    return type <= 5 || (type >= 8 && type <= 10);
}

class Writer
{
public:
    void Bytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    }

    void U8(uint8_t v) { out.push_back(v); }

    // Numbers are stored in the machine's own byte order, and Reader copies them back the same
    // way.
    void U16(uint16_t v) { Bytes(&v, 2); }

    void U32(uint32_t v) { Bytes(&v, 4); }

    void F32(float v) { Bytes(&v, 4); }

    // The length comes first in 16 bits, then the characters without a terminator: "noise" takes 2
    // + 5 = 7 bytes.
    void Name(const std::string& name)
    {
        U16(static_cast<uint16_t>(name.size()));
        Bytes(name.data(), name.size());
    }

    std::vector<uint8_t> out;
};

// A bounds-checked cursor over bytes it doesn't own, which must outlive it. After a failure the
// number reads return zero, so a caller may read several fields and test Good() once before using
// them.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size)
        : m_Data(data)
        , m_Size(size)
    {
    }

    bool Bytes(void* destination, size_t size)
    {
        // m_At never passes m_Size, so the subtraction can't wrap, whereas m_At + size could for a
        // huge size.
        if (!m_Good || size > m_Size - m_At)
            return m_Good = false;
        std::memcpy(destination, m_Data + m_At, size);
        m_At += size;
        return true;
    }

    uint8_t U8()
    {
        uint8_t v = 0;
        Bytes(&v, 1);
        return v;
    }

    uint16_t U16()
    {
        uint16_t v = 0;
        Bytes(&v, 2);
        return v;
    }

    uint32_t U32()
    {
        uint32_t v = 0;
        Bytes(&v, 4);
        return v;
    }

    float F32()
    {
        float v = 0.0f;
        Bytes(&v, 4);
        // NaN and infinities become 0 without failing the read, so a graph read from a package
        // holds finite numbers only.
        return std::isfinite(v) ? v : 0.0f;
    }

    bool Name(std::string& name)
    {
        uint16_t length = U16();
        if (!m_Good || length > kMaxNameLength || length > m_Size - m_At)
            return m_Good = false;
        name.assign(reinterpret_cast<const char*>(m_Data + m_At), length);
        m_At += length;
        return true;
    }

    bool Good() const { return m_Good; }

    bool AtEnd() const { return m_At == m_Size; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
    bool m_Good = true;
};

void WriteGraph(Writer& w, const ProceduralPackageGraph& graph)
{
    w.Name(graph.name);
    w.U16(static_cast<uint16_t>(graph.inputs.size()));
    for (const ProceduralPackageInput& input : graph.inputs)
    {
        w.U32(input.uid);
        w.U8(input.type);
        for (float v : input.value)
            w.F32(v);
        w.Name(input.name);
    }
    w.U16(static_cast<uint16_t>(graph.nodes.size()));
    for (const ProceduralPackageNode& node : graph.nodes)
    {
        w.U8(node.kind);
        w.U16(node.a);
        w.U16(node.b);
        for (float v : node.params)
            w.F32(v);
    }
    w.U16(static_cast<uint16_t>(graph.bindings.size()));
    for (const ProceduralPackageBinding& binding : graph.bindings)
    {
        w.U16(binding.node);
        w.U8(binding.param);
        w.U16(binding.input);
    }
    w.U16(static_cast<uint16_t>(graph.outputs.size()));
    for (const ProceduralPackageOutput& output : graph.outputs)
    {
        w.U32(output.uid);
        w.U16(output.node);
        w.U8(output.format);
    }
}

// Each count is checked before a table is resized by it, and each index against a table already
// read, so inputs must come before nodes, and nodes before bindings and outputs. On false the
// graph may be partly filled.
bool ReadGraph(Reader& r, ProceduralPackageGraph& graph)
{
    if (!r.Name(graph.name))
        return false;
    uint16_t inputCount = r.U16();
    if (!r.Good() || inputCount > kProceduralMaxInputs)
        return false;
    graph.inputs.resize(inputCount);
    for (ProceduralPackageInput& input : graph.inputs)
    {
        input.uid = r.U32();
        input.type = r.U8();
        for (float& v : input.value)
            v = r.F32();
        if (!r.Name(input.name) || !IsKnownType(input.type))
            return false;
    }
    uint16_t nodeCount = r.U16();
    if (!r.Good() || nodeCount > kProceduralMaxNodes)
        return false;
    graph.nodes.resize(nodeCount);
    for (size_t index = 0; index < graph.nodes.size(); ++index)
    {
        ProceduralPackageNode& node = graph.nodes[index];
        node.kind = r.U8();
        node.a = r.U16();
        node.b = r.U16();
        for (float& v : node.params)
            v = r.F32();
        if (!r.Good() || node.kind > kProceduralBlend)
            return false;
        // Nodes read only earlier nodes, so a graph has no cycle.
        if (node.kind == kProceduralBlend && (node.a >= index || node.b >= index))
            return false;
        // The index is compared with inputCount first, since the second test uses it to look into
        // the inputs.
        if (node.kind == kProceduralImage && (node.a >= inputCount || graph.inputs[node.a].type != kImageInputType))
            return false;
    }
    uint16_t bindingCount = r.U16();
    if (!r.Good() || bindingCount > kMaxBindings)
        return false;
    graph.bindings.resize(bindingCount);
    for (ProceduralPackageBinding& binding : graph.bindings)
    {
        binding.node = r.U16();
        binding.param = r.U8();
        binding.input = r.U16();
        if (!r.Good() || binding.node >= nodeCount || binding.param >= 4 || binding.input >= inputCount)
            return false;
    }
    uint16_t outputCount = r.U16();
    if (!r.Good() || outputCount > kMaxOutputs || (nodeCount == 0 && outputCount > 0))
        return false;
    graph.outputs.resize(outputCount);
    for (ProceduralPackageOutput& output : graph.outputs)
    {
        output.uid = r.U32();
        output.node = r.U16();
        output.format = r.U8();
        if (!r.Good() || output.node >= nodeCount ||
            (output.format != kSubstanceFormatRGBA32 && output.format != kSubstanceFormatPVRTC4))
            return false;
    }
    return r.Good();
}

bool ReadGraphs(Reader& r, std::vector<ProceduralPackageGraph>& graphs)
{
    char magic[4] = {};
    // The result can be ignored here: a short read leaves the reader failed, and r.Good() is
    // tested below before magic is compared.
    r.Bytes(magic, 4);
    uint32_t version = r.U32();
    uint32_t count = r.U32();
    if (!r.Good() || std::memcmp(magic, kPackageMagic, 4) != 0 || version != kPackageVersion || count > kMaxGraphs)
        return false;
    // Read into a local, so that a failure in a later graph leaves the caller's vector alone.
    std::vector<ProceduralPackageGraph> read(count);
    for (ProceduralPackageGraph& graph : read)
    {
        if (!ReadGraph(r, graph))
            return false;
    }
    graphs = std::move(read);
    return true;
}
} // namespace

std::vector<uint8_t> WriteProceduralPackage(const std::vector<ProceduralPackageGraph>& graphs)
{
    Writer w;
    w.Bytes(kPackageMagic, 4);
    w.U32(kPackageVersion);
    w.U32(static_cast<uint32_t>(graphs.size()));
    for (const ProceduralPackageGraph& graph : graphs)
        WriteGraph(w, graph);
    // w.out is a member of a local and not a local itself, so without std::move the return would
    // copy the bytes.
    return std::move(w.out);
}

bool ReadProceduralPackage(const uint8_t* data, size_t size, std::vector<ProceduralPackageGraph>& graphs)
{
    if (data == nullptr)
        return false;
    Reader r(data, size);
    std::vector<ProceduralPackageGraph> read;
    // Trailing bytes are refused as well: a sound package followed by one extra byte gives false.
    if (!ReadGraphs(r, read) || !r.AtEnd())
        return false;
    graphs = std::move(read);
    return true;
}

void ForceProceduralKitResult(const char* operation, SubstanceResult result)
{
    std::lock_guard<std::mutex> guard(g_ForcedLock);
    // An operation holds at most one pending result: forcing again before the call replaces it,
    // and OK withdraws it.
    if (result == kSubstanceOK)
        g_Forced.erase(operation);
    else
        g_Forced[operation] = result;
}
