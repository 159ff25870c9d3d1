#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/SharedString.h"

#include <cstdint>
#include <utility>
#include <vector>

// The content hash of one bundle and the indices of the bundles it depends on.
struct AssetBundleInfo
{
    Hash128 AssetBundleHash;
    std::vector<int32_t> AssetBundleDependencies;

    static const char* GetTypeString() { return "AssetBundleInfo"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Describes a set of bundles by index: names, which have variants, hashes and dependencies. Data
// only: the tables keep the stored order, sorted exactly when the stored data was.
class AssetBundleManifest final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 290;

    explicit AssetBundleManifest(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t) override {}

    VORLA_DECLARE_OBJECT_TRANSFERS

    std::vector<std::pair<int32_t, AssetBundleInfo>> AssetBundleInfos;
    std::vector<std::pair<int32_t, SharedString>> AssetBundleNames;
    std::vector<int32_t> AssetBundlesWithVariant;

protected:
    ~AssetBundleManifest() override = default;
};
