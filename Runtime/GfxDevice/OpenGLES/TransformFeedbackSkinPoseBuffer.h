#pragma once

#include "Runtime/GfxDevice/GfxDeviceObjects.h"

#include <cstdint>
#include <memory>
#include <vector>

class DataBufferGLES;
struct Matrix4x4f;

// How the bones of a pose reach the skinning program.
enum TFMethodKind : int32_t
{
    kTFMethodUniform = 0,
    kTFMethodUniformBuffer = 1,
    kTFMethodTexture = 2,
};

// Bones travel as 12 floats each: the first three rows of the bone's matrix.
constexpr int32_t kTFFloatsPerBone = 12;

// Carries a pose's bone matrices to the skinning program: mapped, written, uploaded, then bound
// around each skinning draw.
class TFMethod
{
public:
    explicit TFMethod(int32_t kind)
        : m_Kind(kind)
    {
    }

    virtual ~TFMethod() = default;
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;

    // Room for `floatCount` floats to write the bones into.
    virtual float* Map(int32_t floatCount) = 0;
    virtual void Upload() = 0;
    // `index` is the program's bone uniform location or block index.
    virtual void Bind(int32_t index) = 0;
    virtual void Unbind() = 0;
    virtual bool CanHandle(uint32_t boneCount) const = 0;

    int32_t GetKind() const { return m_Kind; }

    // The floats of the last map.
    int32_t GetFloatCount() const { return m_FloatCount; }

protected:
    int32_t m_FloatCount = 0;

private:
    int32_t m_Kind;
};

// Plain vec4 uniforms, uploaded when bound.
class UniformTFMethod final : public TFMethod
{
public:
    UniformTFMethod();
    float* Map(int32_t floatCount) override;

    void Upload() override {}

    void Bind(int32_t index) override;

    void Unbind() override {}

    bool CanHandle(uint32_t boneCount) const override;
    static bool Handles(uint32_t boneCount);

private:
    std::vector<float> m_Floats;
};

// A fresh pooled dynamic uniform buffer for every upload, written through an unsynchronised map.
class UniformBufferTFMethod final : public TFMethod
{
public:
    UniformBufferTFMethod();
    ~UniformBufferTFMethod() override;
    float* Map(int32_t floatCount) override;
    void Upload() override;
    void Bind(int32_t index) override;
    void Unbind() override;
    bool CanHandle(uint32_t boneCount) const override;
    static bool Handles(uint32_t boneCount);

    const DataBufferGLES* GetBuffer() const { return m_Buffer; }

private:
    DataBufferGLES* m_Buffer = nullptr;
    bool m_Mapped = false;
};

// A ring of three RGBA32F textures, 3 texels wide and one row per bone: texel (x, y) holds row x
// of bone y. The ring keeps a texture the GPU may still read from being rewritten at once.
class TextureTFMethod final : public TFMethod
{
public:
    static constexpr int32_t kRingSize = 3;

    TextureTFMethod();
    ~TextureTFMethod() override;
    float* Map(int32_t floatCount) override;
    void Upload() override;
    void Bind(int32_t index) override;
    void Unbind() override;
    bool CanHandle(uint32_t boneCount) const override;

    uint32_t GetTexture(int32_t ring) const { return m_Textures[ring]; }

    int32_t GetRingIndex() const { return m_Index; }

private:
    void BindCurrentOnUnitZero() const;

    uint32_t m_Textures[kRingSize] = {};
    int32_t m_Heights[kRingSize] = {};
    int32_t m_Index = 0;
    int32_t m_Rows = 0;
    std::vector<float> m_Floats;
};

// The OpenGL ES pose buffer of GPU skinning: a bone capacity (a multiple of 8) and the method that
// carries the bones, made by the first update.
class TransformFeedbackSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    TransformFeedbackSkinPoseBuffer() = default;
    ~TransformFeedbackSkinPoseBuffer() override;

    virtual uint32_t GetBoneCount() const { return m_BoneCapacity; }

    TFMethod* GetMethod() const { return m_Method.get(); }

    uint32_t m_BoneCapacity = 0;
    std::unique_ptr<TFMethod> m_Method;
};

// Binds the buffer to binding point 0 of the target. That also sets the target's general binding, so
// the bind goes through the function table's binding cache as well, which stays true.
void BindBufferBaseTF(uint32_t target, uint32_t buffer);

// Rounds the bone count up to a multiple of 8, picks or replaces the method and uploads the bones.
void UpdatePoseTF(TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* bones, int32_t boneCount);
