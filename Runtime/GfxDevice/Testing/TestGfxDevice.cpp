/*
 * Implements a graphics device that renders nothing and lets tests see what was asked of it. Calls
 * update plain members and byte vectors, and most add a text line to the call log. Drawn geometry
 * is copied into records, while textures, surfaces and compute buffers live in ordinary memory.
 * The logging switch, read from a process-wide default at construction, governs the log and the
 * geometry copies, but not the state or the statistics. State objects and vertex declarations are
 * shared through caches, and dynamic geometry goes through a chunk object that reports back to the
 * device.
 */
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// Counts the presents of all test devices in the process, so the total outlives each device.
// Atomic, since devices may present on different threads.
std::atomic<int> g_PresentTotal{0};
// Read once in each device's constructor; a later change leaves existing devices as they are.
std::atomic<bool> g_DefaultCallLogging{true};

// Returns the stored state whose description matches byte for byte, or adds one. The states sit
// behind unique_ptr, so pointers handed out earlier stay valid when the vector grows. The search
// is linear, which suits the few states of a test.
template <class Interned, class Desc>
const Interned* Intern(std::vector<std::unique_ptr<Interned>>& states, const Desc& desc)
{
    for (const std::unique_ptr<Interned>& state : states)
    {
        if (std::memcmp(&state->sourceState, &desc, sizeof(Desc)) == 0)
        {
            return state.get();
        }
    }
    states.push_back(std::make_unique<Interned>());
    states.back()->sourceState = desc;
    return states.back().get();
}

class TestVertexDeclaration : public VertexDeclaration
{
public:
    explicit TestVertexDeclaration(const VertexChannelLayout& inLayout)
        : layout(inLayout)
    {
    }

    VertexChannelLayout layout;
};

class TestTextureCombiners : public TextureCombiners
{
public:
    int32_t stageCount = 0;
};

// Chunks live in plain memory; a drawn chunk is handed to the device's record.
class TestDynamicVBO : public DynamicVBO
{
public:
    // Holds the device by reference and asks it on each call whether chunks fail and whether calls
    // are recorded, so this object must not outlive the device.
    explicit TestDynamicVBO(TestGfxDevice& device)
        : m_Device(device)
    {
    }

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int32_t topology, void** vertices,
                  void** indices) override
    {
        // A request without room for a single vertex fails, and DynamicChunksFail lets a test
        // force the same answer. The check comes before any change, so the output pointers and the
        // earlier chunk are left as they were.
        if (maxVertices == 0 || vertices == nullptr || m_Device.DynamicChunksFail())
        {
            return false;
        }
        m_Chunk = TestDynamicChunk();
        m_Chunk.stride = stride;
        m_Chunk.topology = topology;
        // Recorded chunks start zeroed; a device keeping no log keeps its memory as it was.
        if (m_Device.IsCallLogging())
        {
            m_Vertices.assign(size_t(stride) * maxVertices, 0);
            m_Indices.assign(maxIndices, 0);
        }
        else
        {
            m_Vertices.resize(size_t(stride) * maxVertices);
            m_Indices.resize(maxIndices);
        }
        *vertices = m_Vertices.data();
        // A caller that asks for no indices may pass null here. One that passes a pointer along
        // with maxIndices 0 gets null written to it.
        if (indices != nullptr)
        {
            *indices = maxIndices > 0 ? m_Indices.data() : nullptr;
        }
        m_Open = true;
        return true;
    }

    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override
    {
        // Without an open chunk a release does nothing, so releasing the same chunk twice keeps
        // the counts of the first release.
        if (!m_Open)
        {
            return;
        }
        m_Open = false;
        // Cuts the counts to what GetChunk reserved, so the copies below stay inside the vectors.
        // With stride 16 and 100 vertices reserved (1600 bytes), a release of 120 is recorded as
        // 100. A stride of 0 gives 0 vertices and avoids the division.
        vertexCount =
            std::min<uint32_t>(vertexCount, m_Chunk.stride > 0 ? uint32_t(m_Vertices.size() / m_Chunk.stride) : 0);
        indexCount = std::min<uint32_t>(indexCount, uint32_t(m_Indices.size()));
        m_Chunk.vertexCount = vertexCount;
        m_Chunk.indexCount = indexCount;
        // A device keeping no log keeps no chunk contents either.
        if (m_Device.IsCallLogging())
        {
            m_Chunk.vertices.assign(m_Vertices.begin(), m_Vertices.begin() + size_t(vertexCount) * m_Chunk.stride);
            m_Chunk.indices.assign(m_Indices.begin(), m_Indices.begin() + indexCount);
        }
        m_Released = true;
    }

    void DrawChunk(const ShaderChannelBindings&, VertexDeclaration*) override
    {
        if (m_Released)
        {
            // Passed by value: the chunk stays here and can be drawn again, and each draw adds a
            // record of its own.
            m_Device.RecordDrawnChunk(m_Chunk);
        }
    }

private:
    TestGfxDevice& m_Device;
    TestDynamicChunk m_Chunk;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    bool m_Open = false;
    bool m_Released = false;
};

// A pixel size of 0 or less counts as four bytes, so FillReadback never works with an empty pixel.
size_t BytesPerPixelOf(const GfxReadbackImage& image)
{
    return size_t(image.bytesPerPixel > 0 ? image.bytesPerPixel : 4);
}
} // namespace

class TestGfxDevice::DeclarationCache : public VertexDeclarationCache
{
public:
    explicit DeclarationCache(int32_t& created)
        : m_Created(created)
    {
    }

    // The cache is emptied here because a virtual call made from the base destructor would no
    // longer reach DestroyVertexDeclaration below.
    ~DeclarationCache() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override
    {
        // The counter belongs to the device and rises only when the cache asks for a new
        // declaration, which lets tests tell new layouts from reused ones.
        ++m_Created;
        return new TestVertexDeclaration(layout);
    }

    void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }

private:
    int32_t& m_Created;
};

// The device has no renderer type and is not threadable until SetDeviceKind is called. The
// matrices start as identity, so GetWorldViewMatrix gives a defined result before any matrix is
// set.
TestGfxDevice::TestGfxDevice()
    : m_CallLogging(g_DefaultCallLogging.load())
    , m_Declarations(std::make_unique<DeclarationCache>(m_CreatedDeclarations))
{
    m_IsThreadable = false;
    m_Renderer = kGfxRendererNone;
    m_World.SetIdentity();
    m_Projection.SetIdentity();
    m_WorldView.SetIdentity();
    m_BuiltinValues.matrices[kBuiltinMatrixView].SetIdentity();
    m_BuiltinValues.matrices[kBuiltinMatrixProjection].SetIdentity();
}

// These calls belong here and not in a base destructor, where virtual calls would no longer reach
// this class's overrides such as DeleteIndexBuffer. The members they work on are also still alive
// at this point.
TestGfxDevice::~TestGfxDevice()
{
    ReleaseDeviceBuffers();
    EndAllAsyncVertexWrites();
    DeleteDynamicVBO();
}

// Call this before using the device: `threadable` decides the route SetShadersMainThread takes,
// and `openGLConventions` is read by SetProjectionMatrix when it is called, so a projection set
// earlier is not converted again.
void TestGfxDevice::SetDeviceKind(int32_t rendererType, bool openGLConventions, bool halfTexelOffset, bool threadable)
{
    m_Renderer = rendererType;
    m_UsesOpenGLTextureCoords = openGLConventions;
    m_UsesHalfTexelOffset = halfTexelOffset;
    m_IsThreadable = threadable;
}

// The swap gives the lines to the caller and leaves an empty log, so two calls in a row return the
// lines once and then nothing.
std::vector<std::string> TestGfxDevice::TakeCallLog()
{
    std::vector<std::string> log;
    log.swap(m_CallLog);
    return log;
}

// Matches the whole first word of a line. "SetTexture" counts "SetTexture 0 1 1 7 2 0" but not
// "SetTextureParams 7 2 1 0 1 0 0", because the character after the name has to be a space or the
// end of the line.
int TestGfxDevice::CountCalls(const char* name) const
{
    const size_t length = std::strlen(name);
    int count = 0;
    for (const std::string& entry : m_CallLog)
    {
        if (entry.compare(0, length, name) == 0 && (entry.size() == length || entry[length] == ' '))
        {
            ++count;
        }
    }
    return count;
}

void TestGfxDevice::SetDefaultCallLogging(bool enabled)
{
    g_DefaultCallLogging.store(enabled);
}

int TestGfxDevice::GetPresentTotal()
{
    return g_PresentTotal.load();
}

void TestGfxDevice::SetReadbackColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    m_ReadbackColor[0] = r;
    m_ReadbackColor[1] = g;
    m_ReadbackColor[2] = b;
    m_ReadbackColor[3] = a;
}

// Points into the device's own map: the result follows later uploads to the same texture and is
// dead after DeleteTexture for it. Null means the texture was never uploaded or has been deleted.
const TestTexture* TestGfxDevice::FindTexture(TextureID texture) const
{
    const auto found = m_Textures.find(texture);
    return found != m_Textures.end() ? &found->second : nullptr;
}

const std::vector<uint8_t>* TestGfxDevice::FindComputeBuffer(ComputeBufferID buffer) const
{
    const auto found = m_ComputeBuffers.find(buffer);
    return found != m_ComputeBuffers.end() ? &found->second : nullptr;
}

// Rises only when Intern meets a new description, so a test can create the same state twice and
// check that the sum stays the same.
size_t TestGfxDevice::GetInternedStateCount() const
{
    return m_BlendStates.size() + m_DepthStates.size() + m_StencilStates.size() + m_RasterStates.size();
}

// With logging off it returns before formatting, though callers have already evaluated their
// arguments. A line is cut at 511 characters. CountCalls relies on the call name coming first,
// followed by a space or nothing.
void TestGfxDevice::Log(const char* format, ...)
{
    if (!m_CallLogging)
    {
        return;
    }
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    m_CallLog.emplace_back(buffer);
}

void TestGfxDevice::InvalidateState()
{
    GfxDevice::InvalidateState();
    Log("InvalidateState");
}

void TestGfxDevice::WaitOnCPUFence(uint32_t fence)
{
    // Returns at once, as there is no GPU work to wait for; the log shows which fence was asked
    // for.
    Log("WaitOnCPUFence %u", fence);
}

// Only logged. The bytes of the bound surfaces keep their values, so a clear cannot be checked by
// reading a surface.
void TestGfxDevice::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    Log("Clear %u %g %g %g %g %g %d", clearFlags, color[0], color[1], color[2], color[3], depth, stencil);
}

// Equal descriptions give the same pointer for the life of the device, so the address in a
// SetBlendState line identifies the state. The other three kinds work the same way, each with its
// own list.
const InternedBlendState* TestGfxDevice::CreateBlendState(const BlendStateDesc& state)
{
    return Intern(m_BlendStates, state);
}

const InternedDepthState* TestGfxDevice::CreateDepthState(const DepthStateDesc& state)
{
    return Intern(m_DepthStates, state);
}

const InternedStencilState* TestGfxDevice::CreateStencilState(const StencilStateDesc& state)
{
    return Intern(m_StencilStates, state);
}

const InternedRasterState* TestGfxDevice::CreateRasterState(const RasterStateDesc& state)
{
    return Intern(m_RasterStates, state);
}

void TestGfxDevice::SetBlendState(const InternedBlendState* state, float alphaRef)
{
    Log("SetBlendState %p %g", static_cast<const void*>(state), alphaRef);
}

void TestGfxDevice::SetRasterState(const InternedRasterState* state)
{
    Log("SetRasterState %p", static_cast<const void*>(state));
}

void TestGfxDevice::SetDepthState(const InternedDepthState* state)
{
    Log("SetDepthState %p", static_cast<const void*>(state));
}

void TestGfxDevice::SetStencilState(const InternedStencilState* state, int32_t stencilRef)
{
    Log("SetStencilState %p %d", static_cast<const void*>(state), stencilRef);
}

void TestGfxDevice::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    Log("SetSRGBWrite %d", int(enable));
}

void TestGfxDevice::SetFrontFaceFlip(bool flip)
{
    m_FrontFaceFlip = flip;
    Log("SetFrontFaceFlip %d", int(flip));
}

void TestGfxDevice::SetForcedCullMode(int32_t mode)
{
    m_ForcedCullMode = mode;
    Log("SetForcedCullMode %d", mode);
}

void TestGfxDevice::SetWireframe(bool enable)
{
    m_Wireframe = enable;
    Log("SetWireframe %d", int(enable));
}

void TestGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_World = matrix;
    Log("SetWorldMatrix");
}

void TestGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinValues.matrices[kBuiltinMatrixView] = matrix;
    // A new view resets the world matrix, so a caller has to set the view first and the world
    // after it; in the other order the world matrix is lost.
    m_World.SetIdentity();
    Log("SetViewMatrix");
}

void TestGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Two versions are kept: m_Projection holds the matrix as given, and the built-in value holds
    // the one converted for the device. The conversion uses the flags as they are now, so changing
    // them later needs another call.
    m_Projection = matrix;
    Matrix4x4f device = matrix;
    CalculateDeviceProjectionMatrix(device, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    m_BuiltinValues.matrices[kBuiltinMatrixProjection] = device;
    Log("SetProjectionMatrix");
}

// Computes view * world afresh on each call, so neither setter has to keep the product up to date.
// The reference is to one shared member: the next call after a matrix change overwrites the value
// an earlier caller still refers to.
const Matrix4x4f& TestGfxDevice::GetWorldViewMatrix() const
{
    const Matrix4x4f& view = m_BuiltinValues.matrices[kBuiltinMatrixView];
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                sum += view.Get(row, k) * m_World.Get(k, column);
            }
            m_WorldView.Get(row, column) = sum;
        }
    }
    return m_WorldView;
}

void TestGfxDevice::SetOddNegativeScale(bool mirror)
{
    m_OddNegativeScale = mirror;
    Log("SetOddNegativeScale %d", int(mirror));
}

void TestGfxDevice::SetColor(const float color[4])
{
    m_Color = Vector4f(color[0], color[1], color[2], color[3]);
    Log("SetColor %g %g %g %g", color[0], color[1], color[2], color[3]);
}

void TestGfxDevice::SetViewport(const int32_t rect[4])
{
    std::memcpy(m_Viewport, rect, sizeof(m_Viewport));
    Log("SetViewport %d %d %d %d", rect[0], rect[1], rect[2], rect[3]);
}

void TestGfxDevice::GetViewport(int32_t rect[4]) const
{
    std::memcpy(rect, m_Viewport, sizeof(m_Viewport));
}

void TestGfxDevice::SetScissorRect(const int32_t rect[4])
{
    // Setting a rectangle also turns the scissor on; there is no separate call to enable it.
    std::memcpy(m_Scissor, rect, sizeof(m_Scissor));
    m_ScissorEnabled = true;
    Log("SetScissorRect %d %d %d %d", rect[0], rect[1], rect[2], rect[3]);
}

void TestGfxDevice::DisableScissor()
{
    // The rectangle is kept, so GetScissorRect still answers the last one set while the scissor is
    // off.
    m_ScissorEnabled = false;
    Log("DisableScissor");
}

void TestGfxDevice::GetScissorRect(int32_t rect[4]) const
{
    std::memcpy(rect, m_Scissor, sizeof(m_Scissor));
}

TextureCombiners* TestGfxDevice::CreateTextureCombiners(int32_t stageCount, const Prismark::TextureStageDesc*,
                                                        const Prismark::PropertySheet*, bool, bool)
{
    // `stageCount` is the one argument that is kept; the stage descriptions and properties are not
    // looked at. The caller owns the result and gives it back through DeleteTextureCombiners,
    // which also nulls the caller's pointer.
    Log("CreateTextureCombiners %d", stageCount);
    TestTextureCombiners* combiners = new TestTextureCombiners;
    combiners->stageCount = stageCount;
    return combiners;
}

void TestGfxDevice::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    Log("DeleteTextureCombiners");
    delete combiners;
    combiners = nullptr;
}

void TestGfxDevice::SetTexture(int32_t shaderType, int32_t unit, int32_t samplerUnit, TextureID texture,
                               int32_t dimension, float mipBias)
{
    // Bindings are stored by `unit` alone, whatever the shader type, so the last call for a unit
    // is the one remembered. A unit outside the array is logged but not stored.
    if (unit >= 0 && unit < int32_t(std::size(m_BoundTextures)))
    {
        m_BoundTextures[unit] = TestTextureBinding{texture, dimension, mipBias};
    }
    Log("SetTexture %d %d %d %d %d %g", shaderType, unit, samplerUnit, texture, dimension, mipBias);
}

void TestGfxDevice::SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrap,
                                     int32_t anisoLevel, bool hasMipMap, int32_t colorSpace)
{
    Log("SetTextureParams %d %d %d %d %d %d %d", texture, dimension, filter, wrap, anisoLevel, int(hasMipMap),
        colorSpace);
}

void TestGfxDevice::ApplyShaderProperties(const ShaderPropertyValues& values)
{
    Log("ApplyShaderProperties");
    // Names are gathered only while calls are recorded; testing that in the loop condition lets a
    // device without a log skip the records. The names add up over calls, and the property values
    // are not kept.
    for (int32_t i = 0; m_CallLogging && i < values.recordCount; ++i)
    {
        m_AppliedPropertyNames.push_back(values.records[i].nameID);
    }
}

// Checks the source against the failures set by the test. A match that fails at creation returns
// null at once; another kind of match only marks the program unsupported, and the search goes on
// because a later entry may still fail creation. Empty source goes to the base class and is not
// logged here.
GpuProgram* TestGfxDevice::CreateGpuProgram(const std::string& source, ProgramBuildResult& output)
{
    if (source.empty())
    {
        return GfxThreadableDevice::CreateGpuProgram(source, output);
    }
    // Only the first 16 characters of the source go into the log, so programs that start alike
    // look the same there.
    Log("CreateGpuProgram %.16s", source.c_str());
    bool runs = true;
    for (const std::pair<std::string, ProgramFailure>& failure : m_ProgramFailures)
    {
        if (source.find(failure.first) == std::string::npos)
        {
            continue;
        }
        if (failure.second == kProgramFailsAtCreation)
        {
            return nullptr;
        }
        runs = false;
    }
    TestGpuProgram* program = new TestGpuProgram(source);
    program->SetSupported(runs);
    return program;
}

// `text` is searched for anywhere in the source, so a short text can match several programs.
// Entries add up and apply to programs created after this call; existing programs keep their
// answer.
void TestGfxDevice::SetProgramFailure(const std::string& text, ProgramFailure when)
{
    m_ProgramFailures.emplace_back(text, when);
}

void TestGfxDevice::SetFFLighting(bool lighting, bool separateSpecular, int32_t colorMaterial)
{
    Log("SetFFLighting %d %d %d", int(lighting), int(separateSpecular), colorMaterial);
}

void TestGfxDevice::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                const float emissive[4], float shininess)
{
    Log("SetMaterial %g %g %g %g %g", ambient[0], diffuse[0], specular[0], emissive[0], shininess);
}

void TestGfxDevice::EnableFog(const FogSettings& fog)
{
    Log("EnableFog %d %g %g %g %g %g %g %g", fog.mode, fog.start, fog.end, fog.density, fog.color.x, fog.color.y,
        fog.color.z, fog.color.w);
}

void TestGfxDevice::DisableFog()
{
    Log("DisableFog");
}

void TestGfxDevice::RegisterConstantBuffer(int32_t name, int32_t size)
{
    m_RegisteredConstantBuffers.emplace_back(name, size);
    Log("RegisterConstantBuffer %d %d", name, size);
}

// Replaces all stages at once: null `stages` unbinds each of them. The parameter values are
// copied, so a test sees them as they were at the time of the bind even if the caller reuses its
// buffer. A stage without values or parameters ends with an empty copy.
void TestGfxDevice::BindShaders(const ShaderStageBinding* stages)
{
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        m_Shaders[i] = stages != nullptr ? stages[i] : ShaderStageBinding();
        const ShaderStageBinding& bound = m_Shaders[i];
        m_BoundValues[i].clear();
        if (bound.values != nullptr && bound.parameters != nullptr)
        {
            m_BoundValues[i].assign(bound.values, bound.values + bound.parameters->GetValueByteCount());
        }
    }
}

void TestGfxDevice::SetShadersMainThread(const ShaderStageBinding stages[kShaderTypeCount])
{
    // A threadable device leaves the work to the base class and writes no line of its own here;
    // otherwise the stages are bound right away. Tests therefore find "SetShadersMainThread" in
    // the log only for a device that is not threadable.
    if (m_IsThreadable)
    {
        GfxThreadableDevice::SetShadersMainThread(stages);
        return;
    }
    BindShaders(stages);
    Log("SetShadersMainThread");
}

void TestGfxDevice::SetShadersThreadable(const ShaderStageBinding stages[kShaderTypeCount])
{
    BindShaders(stages);
    Log("SetShadersThreadable");
}

void TestGfxDevice::SetTextureCombinersThreadable(TextureCombiners*, const Prismark::TexEnvBindingValue*,
                                                  const Matrix4x4f*, const Vector4f*)
{
    Log("SetTextureCombinersThreadable");
}

bool TestGfxDevice::IsShaderActive(int32_t shaderType) const
{
    // The range check comes first, so an unknown shader type answers false instead of reading past
    // the array.
    return shaderType >= 0 && shaderType < kShaderTypeCount && m_Shaders[shaderType].program != nullptr;
}

void TestGfxDevice::DestroySubProgram(Prismark::SubProgram* subProgram)
{
    Log("DestroySubProgram");
    DeleteSubProgram(subProgram);
}

void TestGfxDevice::DisableLights(int32_t startLight)
{
    Log("DisableLights %d", startLight);
}

void TestGfxDevice::SetLight(int32_t light, const GfxLight& data)
{
    // Lights 0 to 7 are accepted. Another index returns before the log line, so a refused light
    // leaves no trace in the call log.
    if (light < 0 || light >= 8)
    {
        return;
    }
    m_LightTypes[light] = data.type;
    SetLightBuiltins(light, data);
    Log("SetLight %d %d", light, data.type);
}

void TestGfxDevice::SetAmbient(const float ambient[4])
{
    m_Ambient = Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]);
    Log("SetAmbient %g %g %g %g", ambient[0], ambient[1], ambient[2], ambient[3]);
}

// The index and vertex buffers share one life cycle; `kind` ("Index", "Vertex") names the half in
// the log lines.
template <class TestBufferT, class BufferT>
BufferT* TestGfxDevice::CreateTestBuffer(void (GfxDevice::*registerBuffer)(BufferT*), const char* kind)
{
    // Lets a test play a device that cannot make buffers: the caller gets null, and nothing is
    // registered or logged.
    if (!m_CanCreateBuffers)
    {
        return nullptr;
    }
    TestBufferT* buffer = new TestBufferT;
    (this->*registerBuffer)(buffer);
    Log("Create%sBuffer", kind);
    return buffer;
}

template <class TestBufferT, class BufferT>
void TestGfxDevice::UpdateTestBuffer(BufferT* buffer, const char* kind, int32_t usage, int32_t mode, size_t bytes,
                                     const void* data, uint32_t flags)
{
    // Logged before the check, so a test sees the update even when the buffer is null or
    // m_BuffersGrow is off and the contents stay as they were.
    Log("Update%sBuffer %d %d %zu %u", kind, usage, mode, bytes, flags);
    if (buffer == nullptr || !m_BuffersGrow)
    {
        return;
    }
    static_cast<TestBufferT*>(buffer)->Store(usage, mode, bytes, data);
}

template <class BufferT>
void TestGfxDevice::DeleteTestBuffer(BufferT* buffer, void (GfxDevice::*unregisterBuffer)(BufferT*), const char* kind)
{
    // Deleting null does nothing and is not logged. A real buffer is unregistered before it is
    // deleted, so the device's register does not keep a pointer to freed memory.
    if (buffer == nullptr)
    {
        return;
    }
    (this->*unregisterBuffer)(buffer);
    Log("Delete%sBuffer", kind);
    delete buffer;
}

IndexBuffer* TestGfxDevice::CreateIndexBuffer()
{
    // Though written with TestGfxDevice, the member pointer has the type of GfxDevice, where the
    // function is declared. That is why the template's parameter is typed on GfxDevice.
    return CreateTestBuffer<TestIndexBuffer>(&TestGfxDevice::RegisterIndexBuffer, "Index");
}

void TestGfxDevice::UpdateIndexBuffer(IndexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes, const void* data,
                                      uint32_t flags)
{
    UpdateTestBuffer<TestIndexBuffer>(buffer, "Index", usage, mode, bytes, data, flags);
}

void* TestGfxDevice::BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size)
{
    Log("BeginWriteIndices %zu %zu", offset, size);
    // The cast holds because CreateIndexBuffer makes nothing but TestIndexBuffer objects; a buffer
    // made by another kind of device must not be passed in. A null buffer is logged and answered
    // with null.
    return buffer != nullptr ? static_cast<TestIndexBuffer*>(buffer)->BeginWrite(offset, size) : nullptr;
}

void TestGfxDevice::EndWriteIndices(IndexBuffer*, size_t bytesWritten)
{
    Log("EndWriteIndices %zu", bytesWritten);
}

void TestGfxDevice::DeleteIndexBuffer(IndexBuffer* buffer)
{
    DeleteTestBuffer(buffer, &TestGfxDevice::UnregisterIndexBuffer, "Index");
}

VertexBuffer* TestGfxDevice::CreateVertexBuffer()
{
    return CreateTestBuffer<TestVertexBuffer>(&TestGfxDevice::RegisterVertexBuffer, "Vertex");
}

void TestGfxDevice::UpdateVertexBuffer(VertexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes,
                                       const void* data, uint32_t flags)
{
    UpdateTestBuffer<TestVertexBuffer>(buffer, "Vertex", usage, mode, bytes, data, flags);
}

void* TestGfxDevice::BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size)
{
    Log("BeginWriteVertices %zu %zu", offset, size);
    return buffer != nullptr ? static_cast<TestVertexBuffer*>(buffer)->BeginWrite(offset, size) : nullptr;
}

void TestGfxDevice::EndWriteVertices(VertexBuffer*, size_t bytesWritten)
{
    Log("EndWriteVertices %zu", bytesWritten);
}

void TestGfxDevice::DeleteVertexBuffer(VertexBuffer* buffer)
{
    DeleteTestBuffer(buffer, &TestGfxDevice::UnregisterVertexBuffer, "Vertex");
}

VertexDeclaration* TestGfxDevice::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    return m_Declarations->GetVertexDeclaration(layout);
}

// One call counts as one draw however many ranges it has, while the counters, the log line and the
// geometry record are made per range. Three ranges add 1 to drawCalls and 3 to drawCounters[0].
// With no ranges drawCalls still rises.
void TestGfxDevice::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration*,
                                const ShaderChannelBindings&)
{
    BeforeDrawCall();
    GfxDeviceStats::DrawStats& draw = m_Stats.m_Draw;
    ++draw.drawCalls;
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        // Indexed draws count primitives from indices, others from vertices.
        const int32_t count = indexBuffer != nullptr ? range.indexCount : range.vertexCount;
        int32_t primitives = 0;
        // Integer division drops incomplete primitives: 7 indices make 2 triangles, 10 make 2
        // quads and so 4 triangles, 5 make 2 lines. A strip yields one primitive for each element
        // after its first ones: 5 make 3 strip triangles or 4 strip lines. The tests on `count`
        // keep short strips from going negative.
        switch (range.topology)
        {
            case kPrimitiveTriangles:
                primitives = count / 3;
                break;
            case kPrimitiveTriangleStrip:
                primitives = count > 2 ? count - 2 : 0;
                break;
            case kPrimitiveQuads:
                primitives = count / 4 * 2;
                break;
            case kPrimitiveLines:
                primitives = count / 2;
                break;
            case kPrimitiveLineStrip:
                primitives = count > 1 ? count - 1 : 0;
                break;
            default:
                primitives = count;
                break;
        }
        draw.drawCounters[0] += 1;
        draw.drawCounters[1] += primitives;
        draw.drawCounters[2] += primitives;
        draw.drawCounters[3] += range.vertexCount;
        Log("DrawBuffers %d %d %d %d %d %d %d", streamCount, range.topology, range.firstIndexByte, range.indexCount,
            range.baseVertex, range.firstVertex, range.vertexCount);
        if (m_CallLogging)
        {
            RecordDrawnBuffers(indexBuffer, streamCount > 0 ? streams : nullptr, range);
        }
    }
}

// Copies the part of the buffers a range uses, so the record stays true when the buffers are later
// changed or deleted. Only the first stream is kept. Indices are stored as they stand in the
// buffer, without baseVertex added.
void TestGfxDevice::RecordDrawnBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams,
                                       const DrawBuffersRange& range)
{
    // Kept like the drawn chunks: only while calls are recorded.
    if (!m_CallLogging)
    {
        return;
    }
    TestDrawnBuffers drawn;
    drawn.range = range;
    drawn.indexed = indexBuffer != nullptr;
    const TestVertexBuffer* vertices =
        streams != nullptr ? static_cast<const TestVertexBuffer*>(streams[0].buffer) : nullptr;
    if (vertices != nullptr && range.firstVertex >= 0 && range.vertexCount > 0)
    {
        drawn.stride = streams[0].stride;
        // With stride 12, firstVertex 4 and vertexCount 3 the copy covers bytes 48 to 84. The end
        // is cut to the buffer's size, and a start beyond it copies nothing.
        const size_t begin = size_t(range.firstVertex) * drawn.stride;
        const size_t end = std::min(vertices->bytes.size(), begin + size_t(range.vertexCount) * drawn.stride);
        if (begin < end)
        {
            drawn.vertices.assign(vertices->bytes.begin() + begin, vertices->bytes.begin() + end);
        }
    }
    const TestIndexBuffer* indices = static_cast<const TestIndexBuffer*>(indexBuffer);
    if (indices != nullptr && range.firstIndexByte >= 0 && range.indexCount > 0)
    {
        // The offset is in bytes and indices are 16 bits wide: firstIndexByte 6 with indexCount 3
        // reads bytes 6 to 12, the fourth to sixth index. The memcpy below also copes with an odd
        // offset, where a direct uint16_t read would be misaligned.
        const size_t begin = size_t(range.firstIndexByte);
        const size_t end = std::min(indices->bytes.size(), begin + size_t(range.indexCount) * sizeof(uint16_t));
        for (size_t at = begin; at + sizeof(uint16_t) <= end; at += sizeof(uint16_t))
        {
            uint16_t index;
            std::memcpy(&index, indices->bytes.data() + at, sizeof(index));
            drawn.indices.push_back(index);
        }
    }
    m_DrawnBuffers.push_back(std::move(drawn));
}

RenderSurfaceRef TestGfxDevice::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                         int32_t samples, int32_t depth, int32_t dimension,
                                                         int32_t format, uint32_t flags)
{
    TestRenderSurface* surface = new TestRenderSurface;
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->dimension = dimension;
    surface->format = format;
    surface->flags = flags;
    surface->colorSurface = true;
    // Storage is zeroed and takes four bytes a pixel whatever the format or sample count; a depth
    // of 0 counts as one slice. An 8 by 8 surface gets 256 bytes. Without a positive size the
    // surface exists but has no bytes.
    if (width > 0 && height > 0)
    {
        surface->bytes.assign(size_t(width) * size_t(height) * 4 * size_t(std::max(depth, 1)), 0);
    }
    Log("CreateRenderColorSurface %d %d %d %d %d %d %d %u", texture, width, height, samples, depth, dimension, format,
        flags);
    return surface;
}

RenderSurfaceRef TestGfxDevice::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                         int32_t samples, int32_t dimension, int32_t depthFormat,
                                                         uint32_t flags)
{
    TestRenderSurface* surface = new TestRenderSurface;
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->dimension = dimension;
    surface->format = depthFormat;
    surface->flags = flags;
    // Tells the two kinds apart, since both are TestRenderSurface objects with the same layout and
    // four bytes a pixel.
    surface->colorSurface = false;
    if (width > 0 && height > 0)
    {
        surface->bytes.assign(size_t(width) * size_t(height) * 4, 0);
    }
    Log("CreateRenderDepthSurface %d %d %d %d %d %d %u", texture, width, height, samples, dimension, depthFormat,
        flags);
    return surface;
}

void TestGfxDevice::DestroyRenderSurface(RenderSurfaceRef& surface)
{
    if (surface == nullptr)
    {
        return;
    }
    // The surface is taken out of the current binding before it is deleted, so m_RenderTargets
    // holds no pointer to freed memory. colorCount is left alone, so an active slot can be null
    // afterwards.
    for (RenderSurfaceRef& color : m_RenderTargets.color)
    {
        if (color == surface)
        {
            color = nullptr;
        }
    }
    if (m_RenderTargets.depth == surface)
    {
        m_RenderTargets.depth = nullptr;
    }
    Log("DestroyRenderSurface");
    delete static_cast<TestRenderSurface*>(surface);
    surface = nullptr;
}

void TestGfxDevice::DrawNullGeometryIndirect(int32_t topology, ComputeBufferID arguments, int32_t offset)
{
    Log("DrawNullGeometryIndirect %d %d %d", topology, arguments, offset);
}

void TestGfxDevice::SetRenderTargets(const RenderTargetBinding& binding)
{
    // Binding the same targets again is neither counted nor logged, and the stored binding stays
    // untouched. Tests can thus count real changes through renderTargetChanges.
    if (binding.SameTargets(m_RenderTargets))
    {
        return;
    }
    m_RenderTargets = binding;
    ++m_Stats.m_Draw.renderTargetChanges;
    Log("SetRenderTargets %d %d %d", binding.colorCount, binding.mipLevel, binding.cubeFace);
}

void TestGfxDevice::ResolveColorSurface(RenderSurfaceRef source, RenderSurfaceRef destination)
{
    TestRenderSurface* from = static_cast<TestRenderSurface*>(source);
    TestRenderSurface* to = static_cast<TestRenderSurface*>(destination);
    if (from != nullptr && to != nullptr)
    {
        // Copies only as many bytes as both surfaces have, from the start. Surfaces of different
        // widths are therefore copied as plain bytes, not row by row.
        const size_t bytes = std::min(from->bytes.size(), to->bytes.size());
        std::copy(from->bytes.begin(), from->bytes.begin() + bytes, to->bytes.begin());
    }
    Log("ResolveColorSurface");
}

void TestGfxDevice::DiscardContents(RenderSurfaceRef& surface)
{
    if (surface != nullptr)
    {
        // The surface itself stays alive and keeps its bytes. The free function SetRenderTargets
        // later moves this value into its binding and resets it to 0, so it applies to one
        // binding.
        surface->loadAction = 2;
    }
    Log("DiscardContents");
}

RenderSurfaceRef TestGfxDevice::GetActiveRenderColorSurface(int32_t index) const
{
    // An index outside the array answers null, as does a slot without a surface.
    return index >= 0 && index < kMaxColorRenderTargets ? m_RenderTargets.color[index] : nullptr;
}

void TestGfxDevice::SetSurfaceFlags(RenderSurfaceRef, int32_t, int32_t) {}

void TestGfxDevice::UploadTexture2D(TextureID texture, int32_t dimension, const void* data, int32_t dataSize,
                                    int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                    uint32_t uploadFlags, int32_t usage, int32_t colorSpace)
{
    // Creates the entry on first use; a second upload to the same texture reuses it, replaces its
    // description and raises `uploads` further.
    TestTexture& stored = m_Textures[texture];
    stored.dimension = dimension;
    stored.width = width;
    stored.height = height;
    stored.depth = 1;
    stored.format = format;
    stored.mipCount = mipCount;
    ++stored.uploads;
    if (data != nullptr && dataSize > 0)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        stored.bytes.assign(bytes, bytes + dataSize);
    }
    else
    {
        // An upload without data describes the texture but leaves it with no bytes, and old
        // contents are dropped. Later sub-uploads then find no room for their rows.
        stored.bytes.clear();
    }
    Log("UploadTexture2D %d %d %d %d %d %d %d %u %d %d", texture, dimension, dataSize, width, height, format, mipCount,
        uploadFlags, usage, colorSpace);
}

void TestGfxDevice::UploadTextureSubData2D(TextureID texture, const void* data, int32_t dataSize, int32_t mipLevel,
                                           int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                                           int32_t colorSpace)
{
    const auto found = m_Textures.find(texture);
    // Only mip 0 of a texture already uploaded is stored; other calls reach nothing but the log.
    // `uploads` rises even when no row fits.
    if (found != m_Textures.end() && data != nullptr && dataSize > 0 && mipLevel == 0)
    {
        TestTexture& stored = found->second;
        const size_t rowBytes = size_t(stored.width) * 4;
        const size_t sourceRow = size_t(width) * 4;
        const uint8_t* source = static_cast<const uint8_t*>(data);
        // Copies whole RGBA rows that fit both the texture and the given data.
        for (int32_t row = 0; row < height; ++row)
        {
            // Example: in a texture 4 pixels wide (16 bytes a row), a 2 by 2 block at x 1, y 2
            // writes 8 bytes at offset 36 and 8 more at 52, read from source offsets 0 and 8.
            const size_t destinationOffset = size_t(y + row) * rowBytes + size_t(x) * 4;
            const size_t sourceOffset = size_t(row) * sourceRow;
            if (x < 0 || y + row < 0 || destinationOffset + sourceRow > stored.bytes.size() ||
                sourceOffset + sourceRow > size_t(dataSize))
            {
                break;
            }
            std::memcpy(stored.bytes.data() + destinationOffset, source + sourceOffset, sourceRow);
        }
        ++stored.uploads;
    }
    Log("UploadTextureSubData2D %d %d %d %d %d %d %d %d %d", texture, dataSize, mipLevel, x, y, width, height, format,
        colorSpace);
}

void TestGfxDevice::UploadTextureCube(TextureID texture, const void* data, int32_t dataSize, int32_t faceDataSize,
                                      int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                      int32_t colorSpace)
{
    TestTexture& stored = m_Textures[texture];
    stored.dimension = 4;
    stored.width = size;
    stored.height = size;
    stored.depth = 6;
    stored.format = format;
    stored.mipCount = mipCount;
    ++stored.uploads;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Without data the range is empty, so earlier bytes are dropped. The faces are stored in one
    // piece as they came; faceDataSize is logged but not used to split them.
    stored.bytes.assign(bytes, bytes + (data != nullptr && dataSize > 0 ? dataSize : 0));
    Log("UploadTextureCube %d %d %d %d %d %d %u %d", texture, dataSize, faceDataSize, size, format, mipCount,
        uploadFlags, colorSpace);
}

void TestGfxDevice::UploadTexture3D(TextureID texture, const void* data, int32_t dataSize, int32_t width,
                                    int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                    uint32_t uploadFlags)
{
    TestTexture& stored = m_Textures[texture];
    stored.dimension = 3;
    stored.width = width;
    stored.height = height;
    stored.depth = depth;
    stored.format = format;
    stored.mipCount = mipCount;
    ++stored.uploads;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    stored.bytes.assign(bytes, bytes + (data != nullptr && dataSize > 0 ? dataSize : 0));
    Log("UploadTexture3D %d %d %d %d %d %d %d %u", texture, dataSize, width, height, depth, format, mipCount,
        uploadFlags);
}

void TestGfxDevice::DeleteTexture(TextureID texture)
{
    // Erasing an unknown texture changes nothing in the map, and the call is still unregistered
    // and logged.
    m_Textures.erase(texture);
    UnregisterNativeTexture(texture);
    Log("DeleteTexture %d", texture);
}

void TestGfxDevice::BeginFrame()
{
    m_InsideFrame = true;
    Log("BeginFrame");
}

void TestGfxDevice::EndFrame()
{
    m_InsideFrame = false;
    Log("EndFrame");
}

void TestGfxDevice::PresentFrame()
{
    // Two counts: one for this device, one for the whole process, which GetPresentTotal can still
    // answer after the device is gone.
    ++m_PresentCount;
    ++g_PresentTotal;
    Log("PresentFrame");
}

void TestGfxDevice::PresentFrameWithRect(const int32_t* rect)
{
    ++m_PresentCount;
    ++g_PresentTotal;
    // Without a rectangle the line reads "PresentFrame", so CountCalls("PresentFrame") includes
    // it. A line with a rectangle has to be counted under its own name.
    if (rect != nullptr)
    {
        Log("PresentFrameWithRect %d %d %d %d", rect[0], rect[1], rect[2], rect[3]);
    }
    else
    {
        Log("PresentFrame");
    }
}

void TestGfxDevice::AcquireThreadOwnership()
{
    // The line names the kind of thread the call came from, which lets a test check that ownership
    // was taken on the expected side. No ownership is tracked here.
    Log("AcquireThreadOwnership %s", CurrentThreadIsMainThread() ? "main" : "other");
}

void TestGfxDevice::ReleaseThreadOwnership()
{
    Log("ReleaseThreadOwnership %s", CurrentThreadIsMainThread() ? "main" : "other");
}

void TestGfxDevice::NotifyThreadChange(bool onRenderThread)
{
    Log("NotifyThreadChange %d %s", onRenderThread ? 1 : 0, CurrentThreadIsMainThread() ? "main" : "other");
}

bool TestGfxDevice::HandleInvalidState()
{
    Log("HandleInvalidState");
    // The answer is a member, so a test chooses whether the device claims to have dealt with the
    // invalid state.
    return m_HandleInvalidStateAnswer;
}

void TestGfxDevice::FinishRendering()
{
    Log("FinishRendering");
}

bool TestGfxDevice::ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, GfxReadbackImage& image)
{
    Log("ReadbackImage %d %d %d %d", x, y, width, height);
    // The position read from matters only to the log: every pixel reads back as the one colour
    // given to SetReadbackColor.
    return FillReadback(image, width, height, 0, 0);
}

bool TestGfxDevice::ReadbackTexture(GfxReadbackImage& destination, int32_t x, int32_t y, int32_t width, int32_t height,
                                    int32_t destinationX, int32_t destinationY)
{
    Log("ReadbackTexture %d %d %d %d %d %d", x, y, width, height, destinationX, destinationY);
    return FillReadback(destination, width, height, destinationX, destinationY);
}

// Fills the overlap of the request and the destination with the readback colour. It fails without
// pixels, with a negative destination position, or when the test has set m_ReadbackAnswer to
// false; in those cases nothing is written.
bool TestGfxDevice::FillReadback(GfxReadbackImage& destination, int32_t width, int32_t height, int32_t destinationX,
                                 int32_t destinationY) const
{
    if (!m_ReadbackAnswer || destination.pixels == nullptr || destinationX < 0 || destinationY < 0)
    {
        return false;
    }
    const size_t pixelBytes = BytesPerPixelOf(destination);
    // Cuts the block at the right and bottom edge: 8 columns asked at destinationX 6 in an image
    // 10 wide leave 4. A position beyond the edge gives a count of 0 or less, so the loops write
    // nothing and the result is still true.
    const int32_t columns = std::min(width, destination.width - destinationX);
    const int32_t rows = std::min(height, destination.height - destinationY);
    for (int32_t row = 0; row < rows; ++row)
    {
        uint8_t* line = destination.pixels + size_t(destinationY + row) * size_t(destination.rowBytes) +
                        size_t(destinationX) * pixelBytes;
        for (int32_t column = 0; column < columns; ++column)
        {
            for (size_t c = 0; c < pixelBytes; ++c)
            {
                // Colour bytes go in r, g, b, a order and repeat for larger pixels: 3 bytes take
                // r, g, b, and 8 take the four twice.
                line[size_t(column) * pixelBytes + c] = m_ReadbackColor[c % 4];
            }
        }
    }
    return true;
}

void TestGfxDevice::GrabIntoRenderTexture(RenderSurfaceRef, RenderSurfaceRef, int32_t x, int32_t y, int32_t width,
                                          int32_t height)
{
    // Counted as a target change in the statistics although m_RenderTargets stays the same; no
    // pixels are copied.
    ++m_Stats.m_Draw.renderTargetChanges;
    Log("GrabIntoRenderTexture %d %d %d %d", x, y, width, height);
}

void TestGfxDevice::BeforeDrawCall() {}

void TestGfxDevice::ReloadResources()
{
    Log("ReloadResources");
}

void TestGfxDevice::IssuePluginEvent(int32_t eventID)
{
    // Logged before the base class runs, so the line stands ahead of anything the event itself
    // causes to be logged.
    Log("IssuePluginEvent %d", eventID);
    GfxThreadableDevice::IssuePluginEvent(eventID);
}

void TestGfxDevice::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    std::vector<uint8_t>& stored = m_ComputeBuffers[buffer];
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The stored copy grows to fit but does not shrink: writing 16 bytes to a 64-byte buffer
    // changes the first 16 and keeps the rest. A null `data` can still grow the buffer, with
    // zeros.
    if (stored.size() < size)
    {
        stored.resize(size);
    }
    if (bytes != nullptr)
    {
        std::copy(bytes, bytes + size, stored.begin());
    }
    Log("SetComputeBufferData %d %zu", buffer, size);
}

void TestGfxDevice::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    Log("GetComputeBufferData %d %zu", buffer, size);
    const auto found = m_ComputeBuffers.find(buffer);
    if (found == m_ComputeBuffers.end() || destination == nullptr)
    {
        return;
    }
    // Copies no more than is stored; the rest of the destination keeps what it had. For an unknown
    // buffer the destination is not touched at all.
    std::memcpy(destination, found->second.data(), std::min(size, found->second.size()));
}

void TestGfxDevice::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    // Only small buffers get a zeroed copy.
    const bool small = stride == 0 || count <= m_KeptComputeBufferBytes / stride;
    // `small` divides the limit instead of multiplying count by stride, so a huge request cannot
    // wrap around and pass as small. With a limit of 1024 and stride 16, 64 elements are kept and
    // 65 are not. A large buffer starts empty and grows in SetComputeBufferData.
    m_ComputeBuffers[buffer].assign(small ? count * stride : 0, 0);
    Log("CreateComputeBuffer %d %zu %zu %u", buffer, count, stride, flags);
}

void TestGfxDevice::DestroyComputeBuffer(ComputeBufferID buffer)
{
    m_ComputeBuffers.erase(buffer);
    Log("DestroyComputeBuffer %d", buffer);
}

DynamicVBO* TestGfxDevice::CreateDynamicVBO()
{
    Log("CreateDynamicVBO");
    // The object keeps a reference to this device, so the destructor calls DeleteDynamicVBO while
    // the device still exists.
    return new TestDynamicVBO(*this);
}

// Takes its own copy of the chunk and moves it into the record. Without call logging the chunk is
// dropped, and its vertices and indices were never filled in.
void TestGfxDevice::RecordDrawnChunk(TestDynamicChunk chunk)
{
    Log("DrawChunk %u %u %u %d", chunk.stride, chunk.vertexCount, chunk.indexCount, chunk.topology);
    if (m_CallLogging)
    {
        m_DrawnChunks.push_back(std::move(chunk));
    }
}
