/*
 * Stores a skin pose for transform feedback skinning, each bone as three rows of four floats, in
 * plain uniforms, a uniform buffer or a float texture. UpdatePoseTF picks the method by bone
 * count, then maps storage, writes the bones and uploads. Bind and Unbind then go around the draw
 * that reads the pose. The uniform method sends its floats in Bind, the other two in Upload.
 */
#include "Runtime/GfxDevice/OpenGLES/TransformFeedbackSkinPoseBuffer.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesStateCache.h"

#include <algorithm>

namespace
{
// Ten vectors stay free for the rest of the program's uniforms.
constexpr int32_t kTFReservedUniformVectors = 10;
constexpr int32_t kTFBytesPerBone = kTFFloatsPerBone * 4;
// Three RGBA texels hold the twelve floats of a bone, so one texture row is one bone.
constexpr int32_t kTFTexelsPerRow = 3;

// Keeps the device's record of texture unit 0 in step with what the method bound there.
void NoteTFTextureOnUnitZero(uint32_t texture)
{
    if (gGlesStateCache != nullptr)
    {
        gGlesStateCache->activeTextureUnit = 0;
        gGlesStateCache->textureUnits[0].texture = texture;
        gGlesStateCache->textureUnits[0].target = GL_TEXTURE_2D;
    }
}
} // namespace

void BindBufferBaseTF(uint32_t target, uint32_t buffer)
{
    // Index 0 is used for any target, so a uniform block that reads the pose has to be bound to
    // point 0.
    gGles.glBindBufferBase(target, 0, buffer);
    gGles.glBindBuffer(target, buffer);
}

UniformTFMethod::UniformTFMethod()
    : TFMethod(kTFMethodUniform)
{
}

bool UniformTFMethod::Handles(uint32_t boneCount)
{
    const int32_t components = GetGraphicsCaps().gles.maxVertexUniformComponents;
    // With 1024 components there are 256 vectors, less 10 is 246, and at three per bone the limit
    // is 82. The comparison is strict, so 81 bones pass. A count too small for the reserve gives a
    // limit no bone count is below.
    const int64_t limit = (int64_t(components) / 4 - kTFReservedUniformVectors) / 3;
    return int64_t(boneCount) < limit;
}

bool UniformTFMethod::CanHandle(uint32_t boneCount) const
{
    return Handles(boneCount);
}

float* UniformTFMethod::Map(int32_t floatCount)
{
    m_FloatCount = floatCount;
    m_Floats.resize(size_t(floatCount));
    return m_Floats.data();
}

void UniformTFMethod::Bind(int32_t index)
{
    // Sends four floats per vector, so 8 bones make 24 vectors. `index` is a uniform location in
    // the program that must be current.
    gGles.glUniform4fv(index, GLsizei(m_FloatCount / 4), m_Floats.data());
}

UniformBufferTFMethod::UniformBufferTFMethod()
    : TFMethod(kTFMethodUniformBuffer)
{
}

UniformBufferTFMethod::~UniformBufferTFMethod()
{
    if (m_Buffer != nullptr)
    {
        if (m_Mapped)
        {
            // Unmapped first, so that the pool does not get back a buffer that is still mapped.
            m_Buffer->Unmap();
        }
        BufferPoolGLES::Get().Release(m_Buffer);
    }
}

bool UniformBufferTFMethod::Handles(uint32_t boneCount)
{
    const GfxDeviceCapsGLES& gles = GetGraphicsCaps().gles;
    return gles.useUniformBlocksForGenerated != 0 && int64_t(gles.maxUniformBlockSize) / kTFBytesPerBone >= boneCount;
}

bool UniformBufferTFMethod::CanHandle(uint32_t boneCount) const
{
    return Handles(boneCount);
}

// Exchanges the buffer through the pool on each update instead of mapping the held one again. A
// failed map answers null and leaves m_Mapped false, which turns Upload into a no-op.
float* UniformBufferTFMethod::Map(int32_t floatCount)
{
    BufferPoolGLES& pool = BufferPoolGLES::Get();
    if (m_Buffer != nullptr)
    {
        if (m_Mapped)
        {
            m_Buffer->Unmap();
            m_Mapped = false;
        }
        pool.Release(m_Buffer);
    }
    m_FloatCount = floatCount;
    const int32_t bytes = floatCount * 4;
    m_Buffer = pool.Acquire(bytes, kBufferUsageDynamicUniforms);
    m_Buffer->EnsureAllocated(bytes);
    auto* floats = static_cast<float*>(m_Buffer->Map(0, bytes));
    m_Mapped = floats != nullptr;
    return floats;
}

void UniformBufferTFMethod::Upload()
{
    if (m_Buffer == nullptr || !m_Mapped)
    {
        return;
    }
    // The written range can be flushed only while the buffer is mapped, so this comes before
    // Unmap.
    m_Buffer->Flush(0, m_FloatCount * 4);
    m_Buffer->Unmap();
    m_Mapped = false;
}

void UniformBufferTFMethod::Bind(int32_t)
{
    BindBufferBaseTF(GL_UNIFORM_BUFFER, m_Buffer != nullptr ? m_Buffer->GetName() : 0);
}

void UniformBufferTFMethod::Unbind()
{
    if (m_Buffer != nullptr)
    {
        BufferPoolGLES::Get().MarkUsed(m_Buffer);
    }
}

TextureTFMethod::TextureTFMethod()
    : TFMethod(kTFMethodTexture)
{
    gGles.glGenTextures(kRingSize, m_Textures);
}

TextureTFMethod::~TextureTFMethod()
{
    if (gGles.glDeleteTextures != nullptr)
    {
        gGles.glDeleteTextures(kRingSize, m_Textures);
    }
    if (gGlesStateCache != nullptr)
    {
        // Deleted names can be handed out again by GL, so the record must not go on showing them
        // as bound.
        for (GlesStateCache::TextureUnit& unit : gGlesStateCache->textureUnits)
        {
            if (std::find(std::begin(m_Textures), std::end(m_Textures), unit.texture) != std::end(m_Textures))
            {
                unit.texture = 0;
            }
        }
    }
}

// The height is the limit, as the bones are stacked one per row.
bool TextureTFMethod::CanHandle(uint32_t boneCount) const
{
    return int64_t(GetGraphicsCaps().maxTextureSize) >= int64_t(boneCount);
}

float* TextureTFMethod::Map(int32_t floatCount)
{
    m_FloatCount = floatCount;
    m_Rows = floatCount / kTFFloatsPerBone;
    if (m_Floats.size() < size_t(floatCount))
    {
        m_Floats.resize(size_t(floatCount));
    }
    return m_Floats.data();
}

void TextureTFMethod::BindCurrentOnUnitZero() const
{
    gGles.glActiveTexture(GL_TEXTURE0);
    gGles.glBindTexture(GL_TEXTURE_2D, m_Textures[m_Index]);
    NoteTFTextureOnUnitZero(m_Textures[m_Index]);
}

void TextureTFMethod::Upload()
{
    BindCurrentOnUnitZero();
    // A texture that is tall enough is reused: 8 rows go into the top of one with 16, and the
    // lower rows keep old data. A taller pose allocates the storage anew.
    if (m_Heights[m_Index] >= m_Rows)
    {
        gGles.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTFTexelsPerRow, m_Rows, GL_RGBA, GL_FLOAT, m_Floats.data());
        return;
    }
    // 32-bit float textures are not filterable in core OpenGL ES 3, so sampling needs nearest
    // filtering.
    gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gGles.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kTFTexelsPerRow, m_Rows, 0, GL_RGBA, GL_FLOAT, m_Floats.data());
    m_Heights[m_Index] = m_Rows;
}

void TextureTFMethod::Bind(int32_t)
{
    BindCurrentOnUnitZero();
}

void TextureTFMethod::Unbind()
{
    // Relies on unit 0 still being active since Bind, because glBindTexture acts on the active
    // unit.
    gGles.glBindTexture(GL_TEXTURE_2D, 0);
    NoteTFTextureOnUnitZero(0);
    // Moves on so that the next upload does not write the texture the last draw read. A new Upload
    // is therefore needed before the next Bind, which would otherwise show an older pose.
    m_Index = (m_Index + 1) % kRingSize;
}

TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer() = default;

void UpdatePoseTF(TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* bones, int32_t boneCount)
{
    if (boneCount < 0 || (bones == nullptr && boneCount > 0))
    {
        return;
    }
    // Rounds up to a multiple of 8, so 13 bones give 16 and 16 stays 16. Small changes in bone
    // count then keep the capacity.
    const uint32_t capacity = (uint32_t(boneCount) + 7u) & ~7u;
    // A method is replaced only when it cannot hold the new capacity, so a shrinking pose stays
    // with the method it has.
    if (capacity != pose.m_BoneCapacity && pose.m_Method != nullptr && !pose.m_Method->CanHandle(capacity))
    {
        pose.m_Method.reset();
    }
    pose.m_BoneCapacity = capacity;
    if (pose.m_Method == nullptr)
    {
        if (UniformTFMethod::Handles(capacity))
        {
            pose.m_Method = std::make_unique<UniformTFMethod>();
        }
        else if (UniformBufferTFMethod::Handles(capacity))
        {
            pose.m_Method = std::make_unique<UniformBufferTFMethod>();
        }
        else
        {
            pose.m_Method = std::make_unique<TextureTFMethod>();
        }
    }
    float* out = pose.m_Method->Map(int32_t(capacity) * kTFFloatsPerBone);
    if (out == nullptr)
    {
        return;
    }
    // Bones past the count keep whatever the storage held.
    for (int32_t bone = 0; bone < boneCount; ++bone)
    {
        const Matrix4x4f& matrix = bones[bone];
        float* rows = out + bone * kTFFloatsPerBone;
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                // The source is column-major and the output row-major; the fourth matrix row is
                // dropped. The translation in m_Data[12] to m_Data[14] lands at floats 3, 7 and 11
                // of the bone.
                rows[row * 4 + column] = matrix.m_Data[column * 4 + row];
            }
        }
    }
    pose.m_Method->Upload();
}
