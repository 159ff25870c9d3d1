#pragma once

// An asset listing, per shader, the keyword sets and pass types the game draws with. Warming it up
// draws one invisible triangle with every listed variant, so that the device builds those programs
// before the first frame that needs them.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

#include <cstdint>
#include <map>
#include <vector>

class ShaderVariantCollection final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 200;
    // Pass light modes run from "ALWAYS" (0) to "META" (11); variants of later types are skipped.
    static constexpr int32_t kLastPassType = 11;

    struct VariantInfo
    {
        static constexpr size_t kMinimumSerializedSize = 8;

        static const char* GetTypeString() { return "VariantInfo"; }

        // The keywords are stored as their sorted names joined by spaces.
        template <class T>
        void Transfer(T& transfer);

        ShaderKeywordMask keywords;
        int32_t passType = 0;
    };

    struct ShaderInfo
    {
        static constexpr size_t kMinimumSerializedSize = 4;

        static const char* GetTypeString() { return "ShaderInfo"; }

        template <class T>
        void Transfer(T& transfer);

        std::vector<VariantInfo> variants;
    };

    // By shader instance id, ascending.
    using ShaderMap = std::map<int32_t, ShaderInfo>;

    explicit ShaderVariantCollection(MemLabelIdentifier label)
        : NamedObject(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t) override {}

    VORLA_DECLARE_TRANSFER_OVERRIDES

    // When two stored entries name the same shader, the first stays.
    template <class T>
    void Transfer(T& transfer);

    ShaderMap& GetShaders() { return m_Shaders; }

    const ShaderMap& GetShaders() const { return m_Shaders; }

    bool IsWarmedUp() const { return m_WarmedUp; }

    // Draws one invisible triangle with every listed variant the device can use; only the first call
    // does anything. The global keywords and the device matrices are as before afterwards.
    void WarmUp();

    // The instance ids of the collections the graphics settings preload ("m_PreloadedShaders").
    using PreloadedCollectionsSource = std::vector<int32_t> (*)();
    // None (the default) lists no collection.
    static void SetPreloadedCollectionsSource(PreloadedCollectionsSource source);
    // Graphics start-up: warms every listed collection that resolves.
    static void WarmUpPreloaded();

protected:
    ~ShaderVariantCollection() override = default;

private:
    ShaderMap m_Shaders;
    bool m_WarmedUp = false;
};
