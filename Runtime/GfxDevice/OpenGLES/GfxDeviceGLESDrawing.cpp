// The OpenGL ES device's path from draw requests to GL: transforms and the matrices GLSL programs
// read, program binding, textures and their sampling, constant buffers, the preparation before each
// draw and the draws themselves.
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesApiFilters.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureUpload.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The model-view-projection product depends on all three transforms, so a change in one of them is
// enough to send it again.
constexpr uint32_t kDrawDirtyAll = kGlesTransformDirtyWorld | kGlesTransformDirtyView | kGlesTransformDirtyProjection;

// Slots of the built-in matrix table, in its fixed order.
enum DrawBuiltinMatrixSlot : int
{
    kDrawMatrixMVP = 0,
    kDrawMatrixModelView = 1,
    kDrawMatrixObject2World = 2,
    kDrawMatrixWorld2Object = 3,
    kDrawMatrixTransposeModelView = 4,
    kDrawMatrixInvTransModelView = 5,
    kDrawMatrixNormal = 6,
};

// The default branch also catches topology values that are not listed, so an unknown one is drawn
// as triangles rather than refused.
GLenum DrawTopologyMode(int32_t topology)
{
    switch (topology)
    {
        case kPrimitiveTriangleStrip:
            return GL_TRIANGLE_STRIP;
        case kPrimitiveLines:
            return GL_LINES;
        case kPrimitiveLineStrip:
            return GL_LINE_STRIP;
        case kPrimitivePoints:
            return GL_POINTS;
        default:
            // Quads arrive as triangles.
            return GL_TRIANGLES;
    }
}

// Turns a vertex or index count into primitives for the statistics. Integer division drops an
// incomplete last primitive: 8 indices of a triangle list give 2. Strips share vertices, so 5
// vertices give 3 triangles, and the clamp keeps a count of 1 from giving -1. An unknown topology
// counts as 0, although DrawTopologyMode still draws it.
int32_t DrawPrimitiveCount(int32_t topology, int32_t count)
{
    switch (topology)
    {
        case kPrimitiveTriangles:
            return count / 3;
        case kPrimitiveTriangleStrip:
            return std::max(count - 2, 0);
        case kPrimitiveQuads:
            return (count / 4) * 2;
        case kPrimitiveLines:
            return count / 2;
        case kPrimitiveLineStrip:
            return std::max(count - 1, 0);
        case kPrimitivePoints:
            return count;
        default:
            return 0;
    }
}

void DrawCopyVector(Vector4f& destination, const float source[4])
{
    destination = Vector4f(source[0], source[1], source[2], source[3]);
}
} // namespace

// ---- transforms ----

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    // Kept current here rather than on demand: reading it then must not clear the bits that tell the
    // next draw which matrices to send.
    m_WorldViewMatrix = m_ViewMatrix;
    // The product is view times world, so it uses the view set before this call.
    m_WorldViewMatrix *= matrix;
    m_State.transformDirty |= kGlesTransformDirtyWorld;
}

// Starts a new view: the world matrix goes back to identity, which makes the world-view product
// equal to the view alone. Callers set the view first and the world matrix after it, since a world
// matrix set earlier is lost here. The world bit is raised with the view bit for the same reason.
void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_WorldMatrix.SetIdentity();
    m_WorldViewMatrix = matrix;
    m_BuiltinValues.matrices[kBuiltinMatrixView] = matrix;
    // The view-projection pairs the new view with the projection set before it.
    int viewProjection = -1;
    if (GetBuiltinMatrixIndex("vorla_MatrixVP", &viewProjection))
    {
        m_BuiltinValues.matrices[viewProjection] = m_BuiltinValues.matrices[kBuiltinMatrixProjection];
        m_BuiltinValues.matrices[viewProjection] *= matrix;
    }
    m_State.transformDirty |= kGlesTransformDirtyWorld | kGlesTransformDirtyView;
}

// The projection is kept twice. m_ProjectionMatrix answers the getters, while the copy in
// m_BuiltinValues is the one UploadBuiltinMatrices multiplies into the model-view-projection, so
// the two must change together.
void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_BuiltinValues.matrices[kBuiltinMatrixProjection] = matrix;
    m_State.transformDirty |= kGlesTransformDirtyProjection;
}

const Matrix4x4f& GfxDeviceGLES::GetWorldViewMatrix() const
{
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDeviceGLES::GetWorldMatrix() const
{
    return m_WorldMatrix;
}

const Matrix4x4f& GfxDeviceGLES::GetViewMatrix() const
{
    return m_ViewMatrix;
}

const Matrix4x4f& GfxDeviceGLES::GetProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

// Gives the same matrix as GetProjectionMatrix, because this device stores the projection as it
// was set and keeps no converted form.
const Matrix4x4f& GfxDeviceGLES::GetDeviceProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

// ---- programs ----

void GfxDeviceGLES::ResetProgramBinding()
{
    // A null m_Program is what sends the next BeforeDrawCall down the fixed-function path.
    m_Program = nullptr;
    m_ProgramLayout = nullptr;
    m_ProgramValues.resize_uninitialized(0);
    m_MatrixLayout = nullptr;
    for (const BuiltinMatrixParams*& params : m_BuiltinMatrixParams)
    {
        // The entries point at an empty table instead of null because UploadBuiltinMatrices
        // dereferences its table without a check.
        params = &m_EmptyBuiltinMatrixParams;
    }
}

// Binds the GLSL program found in the vertex slot; the other stages are not read. The values are
// copied into the device, but the layout is only pointed at and must stay alive while it is bound.
// No program, a program of another kind or missing parameters clears the binding, so drawing falls
// back to fixed function.
void GfxDeviceGLES::SetShadersThreadable(const ShaderStageBinding stages[kShaderTypeCount])
{
    const ShaderStageBinding& vertex = stages[kShaderVertex];
    GlslGpuProgramGLES* program = nullptr;
    // The kind is checked first because the static_cast below is valid only for a program of this
    // implementation.
    if (vertex.program != nullptr && vertex.program->GetImplType() == GlslGpuProgramGLES::kProgramKind)
    {
        program = static_cast<GlslGpuProgramGLES*>(vertex.program);
    }
    if (program == nullptr || vertex.parameters == nullptr)
    {
        ResetProgramBinding();
        return;
    }
    m_Program = program;
    m_ProgramLayout = vertex.parameters;
    const size_t valueBytes = size_t(std::max(m_ProgramLayout->GetValueByteCount(), 0));
    // The buffer grows but is not shrunk here: after a program with 256 bytes, one with 64 uses
    // the front and leaves the rest stale. New bytes are uninitialized, so the used part is then
    // always filled, by a copy or with zeros.
    if (m_ProgramValues.size() < valueBytes)
    {
        m_ProgramValues.resize_uninitialized(valueBytes);
    }
    if (vertex.values != nullptr && valueBytes > 0)
    {
        std::memcpy(m_ProgramValues.data(), vertex.values, valueBytes);
    }
    else if (valueBytes > 0)
    {
        std::memset(m_ProgramValues.data(), 0, valueBytes);
    }
    ApplyGlslProgramGLES(*program, *m_ProgramLayout, m_ProgramValues.data());
    m_MatrixLayout = m_ProgramLayout;
    m_BuiltinMatrixParams[kShaderVertex] = &m_ProgramLayout->GetBuiltinMatrixParams();
}

// The shader type is ignored: one GLSL program serves all stages, so either all are active or none
// is.
bool GfxDeviceGLES::IsShaderActive(int32_t) const
{
    return m_Program != nullptr;
}

void GfxDeviceGLES::DestroySubProgram(Prismark::SubProgram* subProgram)
{
    DeleteSubProgram(subProgram);
}

// Sends property records to the bound program without changing m_ProgramValues. A record that is
// out of range, unknown to the layout or of a shape that does not match its parameter is skipped,
// and the rest still apply.
void GfxDeviceGLES::ApplyShaderProperties(const ShaderPropertyValues& values)
{
    if (m_Program == nullptr || m_ProgramLayout == nullptr || values.records == nullptr)
    {
        return;
    }
    const ProgramParamLayout& layout = *m_ProgramLayout;
    for (int32_t i = 0; i < values.recordCount; ++i)
    {
        const ShaderPropertyRecord& record = values.records[i];
        const int32_t floats = int32_t(record.rows) * int32_t(record.cols) * std::max(record.arraySize, 0);
        // The bound is a subtraction so that a large offset cannot overflow a sum. With 20 values
        // and a 4x4 matrix of 16 floats, offset 4 passes and offset 5 is skipped.
        if (record.offset < 0 || floats <= 0 || record.offset > values.valueCount - floats)
        {
            continue;
        }
        const float* data = values.values + record.offset;
        if (record.textureDimension != 0)
        {
            const ProgramParamLayout::TextureParameter* texture = nullptr;
            for (const ProgramParamLayout::TextureParameter& candidate : layout.GetTextureParams())
            {
                if (candidate.nameID == record.nameID)
                {
                    texture = &candidate;
                    break;
                }
            }
            if (texture != nullptr)
            {
                TextureID id = 0;
                // The texture id lies in the float array as raw bytes, so it is copied bit for
                // bit; reading it as a float and converting would change it.
                std::memcpy(&id, data, sizeof(id));
                // Unit, sampler index and dimension come from the program's own texture parameter;
                // only the id is taken from the record's data.
                SetTexture(kShaderFragment, texture->unit, texture->samplerIndex, id, texture->dimension,
                           std::numeric_limits<float>::infinity());
            }
            continue;
        }
        int32_t buffer = -1;
        const ProgramParamLayout::ValueParameter* param = layout.FindParam(record.nameID, &buffer);
        // A buffer index of zero or more means the value belongs to a constant buffer. This path
        // writes plain uniforms only, so such a parameter is passed over.
        if (param == nullptr || buffer >= 0)
        {
            continue;
        }
        if (record.rows == 1 && !param->isMatrix)
        {
            float vector[4] = {};
            // At most four floats are taken and the others stay zero: a record of three columns
            // arrives as (x, y, z, 0).
            std::memcpy(vector, data, sizeof(float) * size_t(std::min(floats, 4)));
            SetUniformVectorCached(m_Program->uniformCache, param->type != ProgramParamLayout::kFloat, param->location,
                                   vector, param->rowCount);
        }
        else if (record.rows == 4 && param->isMatrix && floats >= 16)
        {
            SetUniformMatrix4(param->location, data);
        }
    }
}

// ---- constant buffers ----

void GfxDeviceGLES::RegisterConstantBuffer(int32_t name, int32_t size)
{
    m_ConstantBuffers.Register(name, size);
}

// ---- textures ----

void GfxDeviceGLES::SetTexture(int32_t, int32_t unit, int32_t, TextureID texture, int32_t dimension, float)
{
    // A unit outside the cache is ignored, since it would index past m_State.textureUnits.
    if (unit < 0 || unit >= GlesStateCache::kTextureUnitCount)
    {
        return;
    }
    const uint32_t name = GetTextureIdMap().Lookup(texture);
    // The unit becomes active even when the bind below turns out to be unnecessary.
    // SetTextureParams relies on this, because its parameter calls act on the active unit.
    if (unit != m_State.activeTextureUnit)
    {
        gGles.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        m_State.activeTextureUnit = unit;
    }
    GlesStateCache::TextureUnit& record = m_State.textureUnits[unit];
    // Cached names are compared only for units below unitsInUse. With unitsInUse at 2, unit 1 can
    // skip a repeated bind, while unit 2 is bound whatever its record holds and raises the count
    // to 3.
    if (unit < m_State.unitsInUse)
    {
        if (record.texture == name)
        {
            return;
        }
    }
    else
    {
        m_State.unitsInUse = unit + 1;
    }
    const GLenum target = GetGlesTextureTarget(dimension);
    gGles.glBindTexture(target, name);
    // The record must follow each bind that reaches GL, or the comparison above would skip a bind
    // that is needed.
    record.texture = name;
    record.target = target;
    record.dimension = dimension;
}

// Creates a GL name if the id has none yet, then sets how the texture is sampled. glTexParameteri
// changes the texture bound to the active unit, so the texture is first bound to unit 0, where it
// replaces the one that was there.
void GfxDeviceGLES::SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrap,
                                     int32_t anisoLevel, bool hasMipMap, int32_t)
{
    if (GetTextureIdMap().Lookup(texture) == 0)
    {
        GLuint made = 0;
        gGles.glGenTextures(1, &made);
        GetTextureIdMap().Register(texture, made);
    }
    SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
    const GLenum target = GetGlesTextureTarget(dimension);
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (caps.hasAnisoFilter)
    {
        // The requested level is capped at what the hardware reports: a request for 16 with a
        // maximum of 8 sets 8.
        gGles.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(caps.maxAnisotropy, anisoLevel));
    }
    const GLint wrapMode = wrap == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    gGles.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    gGles.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    if (filter == 2 && !hasMipMap)
    {
        filter = 1;
    }
    const GLint magnification = filter == 0 ? GL_NEAREST : GL_LINEAR;
    GLint minification = magnification;
    // Only a texture with mip levels gets a mipmap filter, because GL treats a texture whose
    // levels are missing as incomplete under such a filter. Filter 1 gives GL_LINEAR without mip
    // levels and GL_LINEAR_MIPMAP_NEAREST with them; magnification never uses the levels.
    if (hasMipMap)
    {
        minification = filter == 0   ? GL_NEAREST_MIPMAP_NEAREST
                       : filter == 1 ? GL_LINEAR_MIPMAP_NEAREST
                                     : GL_LINEAR_MIPMAP_LINEAR;
    }
    gGles.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magnification);
    gGles.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minification);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    // Forgets the name on every unit that holds it, so that a texture given the same name later is
    // bound again.
    DeleteTextureGLES(texture);
}

// ---- fog ----

void GfxDeviceGLES::EnableFog(const FogSettings& fog)
{
    m_FogCache = fog;
}

void GfxDeviceGLES::DisableFog()
{
    // Mode 0 is what BeforeDrawCall takes as no fog. The colour and the distances stay in the
    // cache.
    if (m_FogCache.mode != 0)
    {
        m_FogCache.mode = 0;
        m_FogCache.density = 0.0f;
    }
}

// ---- before each draw ----

void GfxDeviceGLES::PrepareFixedFunctionDraw()
{
    // The vectors are filled before the program is bound, because BindFixedFunctionProgramGLES is
    // handed m_BuiltinValues as it stands at that moment.
    Vector4f* vectors = m_BuiltinValues.vectors;
    DrawCopyVector(vectors[kGlesVectorFFColor], m_State.fixedFunction.color);
    // Only the first four combiner stages have vector slots here, so the count is capped to keep
    // the writes inside them.
    const int32_t stages = std::min(m_State.combinerStages, 4);
    for (int32_t i = 0; i < stages; ++i)
    {
        DrawCopyVector(vectors[kGlesVectorTextureEnvColor0 + i], m_State.textureUnits[i].envColor);
        DrawCopyVector(vectors[kGlesVectorTextureST0 + i], m_State.textureUnits[i].scaleOffset);
    }
    // The key comes from the device state and the fog together, so whatever should affect the
    // choice of program must be set before this call.
    const FixedFunctionKeyGLES key = BuildFixedFunctionKeyGLES(m_State, m_FogCache);
    FixedFunctionProgramGLES* program = GetFixedFunctionProgramGLES(key);
    if (program == nullptr)
    {
        // No emulation program could be made: the draw runs with no program, never with the one a
        // previous draw left.
        UseProgramGLES(0);
        m_MatrixLayout = nullptr;
        m_BuiltinMatrixParams[kShaderVertex] = &m_EmptyBuiltinMatrixParams;
        return;
    }
    BindFixedFunctionProgramGLES(*program, m_BuiltinValues, &m_ConstantBuffers, m_FixedFunctionValues);
    // From here UploadBuiltinMatrices works on the emulation program just as it does on a GLSL
    // program: it reads only the layout and the matrix table set here.
    m_MatrixLayout = program->layout.get();
    m_BuiltinMatrixParams[kShaderVertex] = &program->layout->GetBuiltinMatrixParams();
}

// Sends a matrix only if a transform it depends on has changed and the current program uses it,
// which a location of zero or more shows. The world bit also triggers the matrices built from
// world-view, since that product changes with either factor.
void GfxDeviceGLES::UploadBuiltinMatrices(uint32_t dirty)
{
    const BuiltinMatrixParams& table = *m_BuiltinMatrixParams[kShaderVertex];
    const bool worldChanged = (dirty & kGlesTransformDirtyWorld) != 0;
    const bool viewChanged = (dirty & (kGlesTransformDirtyWorld | kGlesTransformDirtyView)) != 0;
    const bool anyChanged = (dirty & kDrawDirtyAll) != 0;

    const auto send = [this](const BuiltinMatrixParam& slot, const float* values, bool normalMatrix)
    {
        // A key of 0 marks a plain uniform, whose location goes straight to GL. With another key
        // the same field is the position inside a constant buffer, and the value is only stored
        // until Upload runs.
        if (slot.constantBufferKey == 0)
        {
            if (normalMatrix)
            {
                gGles.glUniformMatrix3fv(slot.location, 1, GL_FALSE, values);
            }
            else
            {
                gGles.glUniformMatrix4fv(slot.location, 1, GL_FALSE, values);
            }
            return;
        }
        if (m_MatrixLayout == nullptr)
        {
            return;
        }
        for (const ProgramParamLayout::ConstantBuffer& buffer : m_MatrixLayout->GetConstantBuffers())
        {
            // The slot holds just the key, while Find also needs the bind index, so the layout is
            // searched for the buffer that gives the same key.
            if (int32_t(ConstantBufferSetGLES::MakeKey(buffer.nameID, buffer.size)) == slot.constantBufferKey)
            {
                const int32_t record = m_ConstantBuffers.Find(buffer.nameID, buffer.size, buffer.bindIndex);
                m_ConstantBuffers.Write(record, slot.location, values, normalMatrix ? 36 : 64);
                return;
            }
        }
    };
    const auto wanted = [&table](int slot, bool changed)
    {
        return changed && table.slots[slot].location >= 0;
    };

    if (wanted(kDrawMatrixMVP, anyChanged))
    {
        // Multiplication runs from projection to world-view, so a vertex is moved by the world
        // matrix first and by the projection last.
        Matrix4x4f mvp = m_BuiltinValues.matrices[kBuiltinMatrixProjection];
        mvp *= m_WorldViewMatrix;
        send(table.slots[kDrawMatrixMVP], mvp.m_Data, false);
    }
    if (wanted(kDrawMatrixModelView, viewChanged))
    {
        send(table.slots[kDrawMatrixModelView], m_WorldViewMatrix.m_Data, false);
    }
    if (wanted(kDrawMatrixTransposeModelView, viewChanged))
    {
        Matrix4x4f transposed = m_WorldViewMatrix;
        transposed.Transpose();
        send(table.slots[kDrawMatrixTransposeModelView], transposed.m_Data, false);
    }
    if (wanted(kDrawMatrixInvTransModelView, viewChanged))
    {
        Matrix4x4f inverse;
        InvertMatrix4x4Affine(m_WorldViewMatrix, inverse);
        inverse.Transpose();
        send(table.slots[kDrawMatrixInvTransModelView], inverse.m_Data, false);
    }
    // The object matrices depend on the world bit alone. SetViewMatrix raises that bit as well,
    // because it resets the world matrix.
    if (wanted(kDrawMatrixObject2World, worldChanged))
    {
        send(table.slots[kDrawMatrixObject2World], m_WorldMatrix.m_Data, false);
    }
    if (wanted(kDrawMatrixWorld2Object, worldChanged))
    {
        Matrix4x4f inverse;
        InvertMatrix4x4Affine(m_WorldMatrix, inverse);
        send(table.slots[kDrawMatrixWorld2Object], inverse.m_Data, false);
    }
    if (wanted(kDrawMatrixNormal, viewChanged))
    {
        // Normals need the inverse transpose to stay perpendicular under uneven scaling: a scale
        // of (2, 1, 1) becomes (0.5, 1, 1). Translation does not affect them, so the 3x3 part is
        // enough.
        Matrix3x3f normal;
        normal.SetFromMatrix4x4(m_WorldViewMatrix);
        normal.InvertTranspose();
        send(table.slots[kDrawMatrixNormal], normal.m_Data, true);
    }
}

// Brings GL up to date for one draw. Pending render targets come first, then the built-in vectors,
// then the program if fixed function is in use, and last the matrices and constant buffers, which
// depend on the program chosen.
void GfxDeviceGLES::BeforeDrawCall()
{
    ApplyPendingRenderTargets();

    // Buffer binds that reached GL count as transform changes too.
    m_State.transformDirty |= gGlesTransformDirty;
    gGlesTransformDirty = 0;
    // The bits are copied before they are cleared, so that bits raised later in this method can be
    // told apart and merged. The projection bit is not cleared here, so the model-view-projection
    // counts as changed at later draws too.
    uint32_t dirty = m_State.transformDirty;
    m_State.transformDirty &= ~(kGlesTransformDirtyWorld | kGlesTransformDirtyView);

    Vector4f* vectors = m_BuiltinValues.vectors;
    const FixedFunctionStateGLES& ff = m_State.fixedFunction;
    if (ff.lighting)
    {
        DrawCopyVector(vectors[kGlesVectorFrontMaterialFirst + 0], ff.emissive);
        DrawCopyVector(vectors[kGlesVectorFrontMaterialFirst + 1], ff.ambient);
        DrawCopyVector(vectors[kGlesVectorFrontMaterialFirst + 2], ff.diffuse);
        DrawCopyVector(vectors[kGlesVectorFrontMaterialFirst + 3], ff.specular);
        // Shininess is one number but fills all four components, so a program can read it from
        // whichever it likes.
        vectors[kGlesVectorFrontMaterialFirst + 4] = Vector4f(ff.shininess, ff.shininess, ff.shininess, ff.shininess);
        const int32_t lights = std::clamp(ff.lightCount, 0, FixedFunctionStateGLES::kMaxLights);
        for (int32_t i = 0; i < lights; ++i)
        {
            const Vector4f& color = vectors[kBuiltinVectorLightColor0 + i];
            // All four components are halved, so a light of 1.0 is stored as 0.5. The full colour
            // is read from its own slot, so repeated draws do not halve it again.
            vectors[kGlesVectorLightColor0 + i] =
                Vector4f(color.x * 0.5f, color.y * 0.5f, color.z * 0.5f, color.w * 0.5f);
        }
    }
    const FogSettings& fog = m_FogCache;
    if (fog.mode > 0)
    {
        vectors[kGlesVectorFogColor] = fog.color;
        float z = 0.0f;
        float w = 0.0f;
        const float range = fog.end - fog.start;
        // Linear fog is stored so that z * distance + w falls from 1 at the start to 0 at the end.
        // With start 10 and end 110, z is -0.01 and w is 1.1, which gives 1 at 10 and 0 at 110. A
        // range close to zero leaves both at 0 and avoids the division.
        if (fog.mode == 1 && std::fabs(range) > 1e-4f)
        {
            z = -1.0f / range;
            w = fog.end / range;
        }
        vectors[kGlesVectorFogParams] = Vector4f(fog.density * 1.2011224f, fog.density * 1.442695f, z, w);
    }
    const float alphaRef = m_State.alphaRef;
    vectors[kGlesVectorAlphaTestReference] = Vector4f(alphaRef, alphaRef, alphaRef, alphaRef);

    if (m_Program == nullptr)
    {
        PrepareFixedFunctionDraw();
        // A change of emulation program here holds none of the matrices sent so far, so its bits
        // count for this draw too.
        dirty |= m_State.transformDirty;
        m_State.transformDirty &= ~(kGlesTransformDirtyWorld | kGlesTransformDirtyView);
    }
    UploadBuiltinMatrices(dirty);
    // This comes after the matrices because some of them may just have been written into these
    // buffers; uploading earlier would leave them out of the draw.
    m_ConstantBuffers.Upload();
}

// ---- drawing ----

void GfxDeviceGLES::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                const ShaderChannelBindings& bindings)
{
    // Without a declaration there is no vertex layout to set up, so nothing is drawn or counted.
    if (declaration == nullptr)
    {
        return;
    }
    int32_t vertexCount = 0;
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        // The attributes are set up once for all ranges, so the largest vertex count among them is
        // passed: ranges of 24 and 100 vertices give 100.
        vertexCount = std::max(vertexCount, ranges[i].vertexCount);
    }
    const VertexChannelLayout& layout = static_cast<VertexDeclarationGLES*>(declaration)->GetLayout();
    SetupVertexAttributesGLES(bindings, layout, streams, streamCount, vertexCount);
    // Set before BeforeDrawCall because the fixed-function key is built there from m_State. Vertex
    // colour counts only if target 1 is enabled and is fed by the colour channel.
    m_State.fixedFunction.vertexColor =
        (bindings.targetMask & (1u << 1)) != 0 && bindings.channels[1] == kShaderChannelColor;
    BeforeDrawCall();

    const DataBufferGLES* indices =
        indexBuffer != nullptr ? static_cast<IndexBufferGLES*>(indexBuffer)->GetDataBuffer() : nullptr;
    GfxDeviceStats::DrawStats& stats = m_Stats.m_Draw;
    // Counted once per call, while the counters in the loop grow with each range drawn.
    ++stats.drawCalls;
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        const GLenum mode = DrawTopologyMode(range.topology);
        int32_t count = 0;
        if (indexBuffer != nullptr)
        {
            // An index buffer without a data buffer has nothing to read indices from, so its
            // ranges are skipped and not counted; they are not drawn as unindexed vertices.
            if (indices == nullptr)
            {
                continue;
            }
            count = range.indexCount;
            gGles.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->GetName());
            // With an element buffer bound, GL reads the pointer argument as a byte offset into
            // it. Indices are 16 bits wide, so an offset of 12 starts at the seventh index.
            // Negative offsets are raised to 0.
            gGles.glDrawElements(mode, count, GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(uintptr_t(std::max(range.firstIndexByte, 0))));
        }
        else
        {
            count = range.vertexCount;
            gGles.glDrawArrays(mode, range.firstVertex, count);
        }
        const int32_t primitives = DrawPrimitiveCount(range.topology, count);
        stats.drawCounters[0] += 1;
        stats.drawCounters[1] += primitives;
        stats.drawCounters[2] += primitives;
        stats.drawCounters[3] += range.vertexCount;
    }

    BufferPoolGLES& pool = BufferPoolGLES::Get();
    // After the draws are issued, the pool is told of the index buffer and of each stream's vertex
    // buffer. Streams without a buffer or without data are passed over.
    if (indices != nullptr)
    {
        pool.MarkUsed(const_cast<DataBufferGLES*>(indices));
    }
    for (int32_t i = 0; i < streamCount; ++i)
    {
        const auto* vertices = static_cast<const VertexBufferGLES*>(streams[i].buffer);
        if (vertices != nullptr && vertices->GetDataBuffer() != nullptr)
        {
            pool.MarkUsed(vertices->GetDataBuffer());
        }
    }
}
