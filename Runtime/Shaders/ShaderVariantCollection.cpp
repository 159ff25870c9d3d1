/*
 * Keeps a list of shader variants, each a keyword set and a pass type under its shader, loads and
 * stores it, and warms the variants up by drawing with each one that can be applied. The Transfer
 * templates convert between the in-memory form and the stored one, nested as collection, shader
 * entry and variant. WarmUpPreloaded takes instance ids from a source set beforehand and calls
 * WarmUp on the collections among them. WarmUp works through shared device and keyword state, so
 * it saves the matrices and the keyword mask before its loop and puts them back afterwards.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/StoredContainer.h"
#include "Runtime/Serialize/StoredPair.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"

#include <cstring>
#include <type_traits>

namespace
{
// One stored (shader, variants) entry.
using VariantCollectionEntry = StoredPair<PPtr<Shader>, ShaderVariantCollection::ShaderInfo, 16>;

// The warm-up triangle's vertices: position, normal, colour, two texture coordinates and tangent.
constexpr uint32_t kWarmUpVertexStride = 60;
constexpr uint32_t kWarmUpVertexCount = 3;

// The offsets must agree with kWarmUpVertexStride: three floats at 0 and at 12, a four-byte colour
// at 24, two floats at 28 and at 36, and four floats at 44, which end at 44 + 16 = 60.
VertexChannelLayout WarmUpVertexLayout()
{
    VertexChannelLayout layout;

    const struct
    {
        int channel;
        uint8_t offset;
        uint8_t format;
        uint8_t dimension;
    } channels[] = {
        {kShaderChannelVertex, 0, kChannelFormatFloat, 3},     {kShaderChannelNormal, 12, kChannelFormatFloat, 3},
        {kShaderChannelColor, 24, kChannelFormatColor, 4},     {kShaderChannelTexCoord0, 28, kChannelFormatFloat, 2},
        {kShaderChannelTexCoord1, 36, kChannelFormatFloat, 2}, {kShaderChannelTangent, 44, kChannelFormatFloat, 4}};

    for (const auto& c : channels)
    {
        layout.channels[c.channel] = ChannelInfo{0, c.offset, c.format, c.dimension};
    }
    return layout;
}

// The first pass of the light mode in the first subshader within the level of detail that has one.
Prismark::Pass* FindWarmUpPass(const Prismark::RuntimeShader& shader, int32_t passType)
{
    const int32_t maximumLOD = Shader::GetGlobalMaximumLOD();
    for (int32_t s = 0; s < shader.GetSubShaderCount(); ++s)
    {
        const Prismark::SubShader& subShader = shader.GetSubShader(s);
        // With a limit of 300, a subshader of level 400 is passed over and one of 200 is searched.
        // The search does not end at the first subshader within the limit but goes on until a pass
        // of the wanted light mode turns up.
        if (subShader.lod > maximumLOD)
        {
            continue;
        }
        for (Prismark::Pass* pass : subShader.passes)
        {
            if (pass->lightMode == passType)
            {
                return pass;
            }
        }
    }
    return nullptr;
}

// While this is null, WarmUpPreloaded does nothing.
ShaderVariantCollection::PreloadedCollectionsSource g_PreloadedCollectionsSource = nullptr;

// The variable exists for its initializer, which registers the class while this file's static
// objects are set up.
const bool g_ShaderVariantCollectionRegistered = []
{
    RegisterClassImplementation(ShaderVariantCollection::kClassID,
                                {&ProduceObject<ShaderVariantCollection>,
                                 static_cast<int32_t>(sizeof(ShaderVariantCollection)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

// The keywords travel as text: writing builds the text before the transfer, and reading parses it
// after. The order of the calls is the stored layout, so both directions share it.
template <class T>
void ShaderVariantCollection::VariantInfo::Transfer(T& transfer)
{
    EngineString text;
    if constexpr (!kIsReadingTransfer<T>)
    {
        text = ShaderKeywordMask::ToString(keywords).c_str();
    }
    transfer.Transfer(text, "keywords");
    // A text can end at any byte, so the position is aligned before the integer that follows.
    transfer.Align();
    if constexpr (kIsReadingTransfer<T>)
    {
        keywords = ParseShaderKeywordSet(text.c_str());
    }
    transfer.Transfer(passType, "passType");
}

// The variants go through a StoredContainer, which supplies the stored type name of a set. Reading
// replaces the current variants and does not add to them.
template <class T>
void ShaderVariantCollection::ShaderInfo::Transfer(T& transfer)
{
    StoredContainer<VariantInfo, &StoredSetTypeName> stored;
    if constexpr (!kIsReadingTransfer<T>)
    {
        stored.entries = variants;
    }
    transfer.Transfer(stored, "variants");
    if constexpr (kIsReadingTransfer<T>)
    {
        variants = std::move(stored.entries);
    }
}

// In memory the shaders are keyed by instance id, while the stored form holds pairs of a PPtr and
// the variants. Directions that do not read fill the pairs from m_Shaders first.
template <class T>
void ShaderVariantCollection::Transfer(T& transfer)
{
    NamedObject::Transfer(transfer);
    StoredContainer<VariantCollectionEntry, &StoredMapTypeName> stored;
    if constexpr (!kIsReadingTransfer<T>)
    {
        for (const auto& [id, info] : m_Shaders)
        {
            stored.entries.push_back({PPtr<Shader>(id), info});
        }
    }
    transfer.Transfer(stored, "m_Shaders");
    if constexpr (kIsStreamReadTransfer<T>)
    {
        // Must stay ahead of the clear() below, so that an overrun leaves m_Shaders as it was.
        // Only stream reads have this cached reader, hence the compile-time condition.
        if (transfer.GetCachedReader().IsOutOfBounds())
        {
            // The collection keeps what it listed.
            ErrorString(
                FormatString("ShaderVariantCollection %d: its stored shaders run past the record; they are kept",
                             GetInstanceID())
                    .c_str());
            return;
        }
    }
    // A remap does not read, yet ids changed in the pairs have to get back into the map. As the
    // ids are its keys, the map is rebuilt instead of edited.
    if constexpr (kIsReadingTransfer<T> || std::is_same_v<T, RemapTransfer>)
    {
        m_Shaders.clear();
        for (VariantCollectionEntry& entry : stored.entries)
        {
            m_Shaders.emplace(entry.first.GetInstanceID(), std::move(entry.second));
        }
    }
}

// The template's body is in this file only, so this instantiation is what lets other source files
// link to it.
template void ShaderVariantCollection::Transfer(SafeReadTransfer&);

VORLA_IMPLEMENT_TRANSFERS_UNDER(ShaderVariantCollection, "ShaderVariantCollection")

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
    {
        return;
    }
    // Set ahead of the checks below, so a call that finds no shaders or no device uses up the
    // warm-up as well.
    m_WarmedUp = true;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (m_Shaders.empty() || device == nullptr)
    {
        return;
    }
    // Remembers whether the frame was begun here, so that the EndFrame at the bottom does not
    // close a frame that belongs to the caller.
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
    {
        device->BeginFrame();
    }
    if (!device->IsValidState())
    {
        device->EndFrame();
        return;
    }

    bool haveChunk = false;
    if (device->GetRenderer() != kGfxRendererNone)
    {
        void* vertices = nullptr;
        DynamicVBO& vbo = device->GetDynamicVBO();
        // The chunk is filled once and then drawn again for each variant, so nothing else may take
        // a chunk from this buffer during the loop. It has no indices, hence the 0 and the null
        // pointer.
        if (vbo.GetChunk(kWarmUpVertexStride, kWarmUpVertexCount, 0, kPrimitiveTriangles, &vertices, nullptr))
        {
            // All three positions are zero, so the triangle has no area and leaves no pixels; the
            // draw matters only for the state and programs it makes the device use.
            std::memset(vertices, 0, kWarmUpVertexStride * kWarmUpVertexCount);
            vbo.ReleaseChunk(kWarmUpVertexCount, 0);
            haveChunk = true;
        }
    }

    if (haveChunk)
    {
        // Copies, not references, because the device's matrices are overwritten just below and
        // restored from these after the loop.
        const Matrix4x4f world = device->GetWorldMatrix();
        const Matrix4x4f view = device->GetViewMatrix();
        const Matrix4x4f projection = device->GetProjectionMatrix();
        Matrix4x4f ortho;
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device->SetProjectionMatrix(ortho);
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);

        ShaderKeywordState& keywords = GetGlobalKeywordState();
        // `keywords` refers to the global state that the loop overwrites, so the mask is copied
        // first.
        const ShaderKeywordMask savedKeywords = keywords.mask;
        Prismark::GlobalShaderState* globalState = Prismark::GetGlobalShaderState();
        const VertexChannelLayout layout = WarmUpVertexLayout();
        for (const auto& [id, info] : m_Shaders)
        {
            Object* object = DereferenceInstanceID(id);
            // The class is checked before the cast, since the id may now lead to no object or to
            // one of another class. Such entries are skipped, and the rest are still warmed up.
            Shader* shader = object != nullptr && object->ClassIDOfInstance() == Shader::kClassID
                                 ? static_cast<Shader*>(object)
                                 : nullptr;
            Prismark::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
            if (runtime == nullptr)
            {
                continue;
            }
            for (const VariantInfo& variant : info.variants)
            {
                // The pass type comes from stored data and can be any integer, so values outside 0
                // to kLastPassType are dropped before the search.
                if (variant.passType < 0 || variant.passType > kLastPassType)
                {
                    continue;
                }
                Prismark::Pass* pass = FindWarmUpPass(*runtime, variant.passType);
                // Use-pass placeholders and grab passes draw nothing.
                if (pass == nullptr || pass->type != Prismark::kPassNormal)
                {
                    continue;
                }
                // Has to precede ApplyPass, which is not handed the variant's keywords as an
                // argument; they reach it through the global mask.
                keywords.mask = variant.keywords;
                const ShaderChannelBindings* bindings =
                    pass->ApplyPass(0, runtime->defaultProperties, globalState, runtime);
                // Without bindings there is nothing to draw with, and the loop goes on to the next
                // variant.
                if (bindings != nullptr)
                {
                    // The layout is cut down to the channels in the bindings' source mask, so the
                    // declaration can differ between variants while the vertex data stays the
                    // same.
                    VertexDeclaration* declaration =
                        device->GetVertexDeclaration(MaskChannelLayout(layout, bindings->sourceMask));
                    device->GetDynamicVBO().DrawChunk(*bindings, declaration);
                }
            }
        }
        keywords.mask = savedKeywords;
        device->SetWorldMatrix(world);
        device->SetViewMatrix(view);
        device->SetProjectionMatrix(projection);
    }
    if (beganFrame)
    {
        device->EndFrame();
    }
}

// Replaces any earlier source; null turns the preloaded warm-up off.
void ShaderVariantCollection::SetPreloadedCollectionsSource(PreloadedCollectionsSource source)
{
    g_PreloadedCollectionsSource = source;
}

void ShaderVariantCollection::WarmUpPreloaded()
{
    if (g_PreloadedCollectionsSource == nullptr)
    {
        return;
    }
    for (int32_t id : g_PreloadedCollectionsSource())
    {
        Object* object = DereferenceInstanceID(id);
        // Ids that lead to no object or to another class are passed over. The check is also what
        // makes the cast below valid.
        if (object != nullptr && object->ClassIDOfInstance() == kClassID)
        {
            static_cast<ShaderVariantCollection*>(object)->WarmUp();
        }
    }
}
