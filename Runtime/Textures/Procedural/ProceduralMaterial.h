#pragma once

#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Procedural/SubstanceInput.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class Mutex;
class PixelBuffer;
class ProceduralTexture;
class Object;
class SubstanceArchive;
struct SubstanceEngineData;
struct SubstanceJob;

// One image input's copy of its source texture as the engine reads it.
struct SubstanceImageInput
{
    SubstanceImageInput();
    ~SubstanceImageInput();
    SubstanceImageInput(const SubstanceImageInput&) = delete;
    SubstanceImageInput& operator=(const SubstanceImageInput&) = delete;

    Texture2D* source = nullptr;
    std::unique_ptr<PixelBuffer> pixels;
    // Bytes 0..15 tell the engine where the pixels are; 16..25 repeat its last request.
    uint8_t inputTexture[32] = {};
    std::unique_ptr<uint16_t[]> buffer16;
};

// A material whose textures are the outputs of one graph of a procedural package. It keeps the
// graph's inputs, asks the procedural system for renders and makes per-renderer copies of itself.
class ProceduralMaterial : public Material
{
public:
    static constexpr int32_t kClassID = 185;

    // Flags word.
    static constexpr uint32_t kGenerateAtLoad = 0x1;
    static constexpr uint32_t kAnimatedByTime = 0x4;
    static constexpr uint32_t kNeedsOwnTextures = 0x8;
    static constexpr uint32_t kConstantSizeAndSeed = 0x20;
    static constexpr uint32_t kGenerateAfterLink = 0x40;
    static constexpr uint32_t kCloneDataInPackage = 0x80;
    static constexpr uint32_t kFailed = 0x800;
    static constexpr uint32_t kReadable = 0x1000;
    static constexpr uint32_t kTrimMemory = 0x2000;
    static constexpr uint32_t kRemoved = 0x4000;
    static constexpr uint32_t kDiskCacheWritten = 0x8000;
    static constexpr uint32_t kChangedAfterLoad = 0x10000;

    // Loading behaviours.
    static constexpr int32_t kDoNothing = 0;
    static constexpr int32_t kGenerate = 1;
    static constexpr int32_t kBakeAndKeep = 2;
    static constexpr int32_t kBaked = 3;
    static constexpr int32_t kCacheGenerate = 4;
    static constexpr int32_t kCacheDoNothing = 5;

    explicit ProceduralMaterial(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t mode) override;
    void CleanupBeforeDelete() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    void SetInputValue(const char* name, const SubstanceValue& value);
    void UpdateTime(float time);
    void RebuildTextures();
    void InstantiateTextures();
    // The per-renderer copy; its own textures are made on its first RebuildTextures.
    ProceduralMaterial* Clone();
    void ReleaseEngineData();
    void ResolveReferences();
    void LinkAlphaSources();

    uint32_t GetFlags() const { return m_Flags.load(std::memory_order_relaxed); }

    bool HasFlag(uint32_t flag) const { return (GetFlags() & flag) != 0; }

    // Each one atomic read-modify-write: the worker, the loading thread and the main thread all
    // change the word.
    void SetFlag(uint32_t flag) { m_Flags.fetch_or(flag, std::memory_order_relaxed); }

    void ClearFlag(uint32_t flag) { m_Flags.fetch_and(~flag, std::memory_order_relaxed); }

    int32_t GetLoadingBehavior() const { return m_LoadingBehavior; }

    void SetLoadingBehavior(int32_t behavior) { m_LoadingBehavior = behavior; }

    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }

    const std::vector<SubstanceInput>& GetInputs() const { return m_Inputs; }

    // The first input of that name, or none.
    SubstanceInput* FindInput(const char* name);

    std::vector<PPtr<ProceduralTexture>>& GetTextureRefs() { return m_Textures; }

    const std::vector<PPtr<ProceduralTexture>>& GetTextureRefs() const { return m_Textures; }

    const std::vector<ProceduralTexture*>& GetTextures() const { return m_PTextures; }

    // A texture being deleted leaves the resolved list.
    void ForgetTexture(const ProceduralTexture* texture);

    int32_t GetPackageID() const { return m_SubstancePackage.GetInstanceID(); }

    void SetPackageID(int32_t id) { m_SubstancePackage.SetInstanceID(id); }

    // The resolved package (class 184), or none.
    Object* GetPackage() const { return m_Package; }

    const EngineString& GetPrototypeName() const { return m_PrototypeName; }

    void SetPrototypeName(const char* name) { m_PrototypeName = name; }

    int32_t GetWidth() const { return m_Width; }

    int32_t GetHeight() const { return m_Height; }

    void SetSize(int32_t width, int32_t height);

    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }

    void SetGenerateMipmaps(bool generate) { m_GenerateMipmaps = generate; }

    const Hash128& GetHash() const { return m_Hash; }

    void SetHash(const Hash128& hash) { m_Hash = hash; }

    int32_t GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }

    void SetAnimationUpdateRate(int32_t rate) { m_AnimationUpdateRate = rate; }

    float GetLastAnimationTime() const { return m_LastAnimationTime; }

    SubstanceEngineData* GetEngineData() const { return m_EngineData; }

    // Takes a record the linker made (or shares one by raising its count first).
    void SetEngineData(SubstanceEngineData* data) { m_EngineData = data; }

    int32_t GetBatchID() const { return m_BatchID; }

    void SetBatchID(int32_t batch) { m_BatchID = batch; }

    int32_t GetWorkingBudget() const { return m_WorkingBudget; }

    void SetWorkingBudget(int32_t level) { m_WorkingBudget = level; }

    int32_t GetCacheBudget() const { return m_CacheBudget; }

    std::vector<std::unique_ptr<SubstanceImageInput>>& GetImageInputs() { return m_ImageInputs; }

    // Renders the job's outputs on the worker; true when the job is to be uploaded.
    bool StartComputation(SubstanceJob& job);
    // The value pass (hint false) pushes changed inputs; the hint pass marks inputs likely to
    // change. `altered` collects the output identifiers (UID high halves) to render.
    void ApplyInputs(bool& changed, bool hint, std::set<uint32_t>& altered);
    void ApplyOutputs(bool& changed, bool hint, std::set<uint32_t>& altered, const std::set<uint32_t>& cached);

protected:
    ~ProceduralMaterial() override;

private:
    int32_t m_WorkingBudget = 0;
    int32_t m_CacheBudget = 4;
    PPtr<SubstanceArchive> m_SubstancePackage;
    Object* m_Package = nullptr;
    SubstanceEngineData* m_EngineData = nullptr;
    EngineString m_PrototypeName;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<ProceduralTexture*> m_PTextures;
    std::vector<SubstanceInput> m_Inputs;
    Hash128 m_Hash;
    std::vector<std::unique_ptr<SubstanceImageInput>> m_ImageInputs;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
    std::atomic<uint32_t> m_Flags{0};
    int32_t m_LoadingBehavior = kGenerate;
    int32_t m_BatchID = 0;
};

VORLA_PPTR_TYPE_STRING(ProceduralMaterial, "ProceduralMaterial")
VORLA_PPTR_TYPE_STRING(SubstanceArchive, "SubstanceArchive")

// Under the global procedural-input lock, hands a change of a named input to the system; nothing
// when the material has no such input.
void SetProceduralValueByName(ProceduralMaterial& material, const char* name, const SubstanceValue& value);
// The lock every input change is made under; recursive.
Mutex& GetProceduralInputLock();
