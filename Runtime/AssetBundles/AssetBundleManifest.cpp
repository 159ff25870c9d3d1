/*
 * Registers the manifest class during static initialization and moves the manifest's name, variant
 * and info tables through the engine's transfer kinds. One template fixes the field order for
 * writing, reading and type trees, and the per-kind functions at the end only lead into it. Names
 * and infos go through temporary vectors of stored pairs, which are copied back into the members
 * only when the transfer reads; the remap transfer stops after the base class.
 */
#include "Runtime/AssetBundles/AssetBundleManifest.h"

#include "Runtime/AssetBundles/AssetBundleTransfer.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Serialize/StoredPair.h"

namespace
{
using ManifestNameEntry = StoredPair<int32_t, EngineString>;
using ManifestInfoEntry = StoredPair<int32_t, AssetBundleInfo>;

// The flag exists for its initializer, which runs the registration as a side effect.
const bool g_AssetBundleManifestRegistered = []
{
    RegisterClassImplementation(AssetBundleManifest::kClassID,
                                ClassImplementation{&ProduceObject<AssetBundleManifest>,
                                                    int32_t(sizeof(AssetBundleManifest)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

template <class TransferFunction>
void AssetBundleInfo::Transfer(TransferFunction& transfer)
{
    // The hash is its 16 bytes in order, never swapped.
    SerializedHash128 hash{AssetBundleHash};
    transfer.Transfer(hash, "AssetBundleHash");
    TransferContainerAs(transfer, AssetBundleDependencies, "AssetBundleDependencies", "set");
    if constexpr (kIsReadingTransfer<TransferFunction>)
    {
        // A reading transfer fills only the local wrapper, so without this copy the member would
        // keep its old hash.
        AssetBundleHash = hash.hash;
    }
}

AssetBundleManifest::AssetBundleManifest(MemLabelIdentifier label)
    : NamedObject(label)
{
    SetHideFlags(61);
}

template <class TransferT>
void AssetBundleManifest::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    // The manifest holds no object references.
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        return;
    }
    else
    {
        std::vector<ManifestNameEntry> names;
        names.reserve(AssetBundleNames.size());
        for (const auto& [index, name] : AssetBundleNames)
        {
            names.push_back({index, EngineString(name.c_str())});
        }
        // Writing and reading run through these same calls, so names, variants and infos stay
        // aligned as long as the order is shared.
        TransferContainerAs(transfer, names, "AssetBundleNames", "map");
        TransferContainerAs(transfer, AssetBundlesWithVariant, "AssetBundlesWithVariant", "set");
        std::vector<ManifestInfoEntry> infos;
        infos.reserve(AssetBundleInfos.size());
        for (const auto& [index, info] : AssetBundleInfos)
        {
            infos.push_back({index, info});
        }
        TransferContainerAs(transfer, infos, "AssetBundleInfos", "map");
        if constexpr (kIsReadingTransfer<TransferT>)
        {
            // Reading replaces the table; without the clear, a second read into the same object
            // would append to the old entries. Nothing sorts or merges here, so stored indices 2,
            // 0 stay 2, 0.
            AssetBundleNames.clear();
            for (const ManifestNameEntry& entry : names)
            {
                AssetBundleNames.emplace_back(entry.first, SharedString(entry.second.c_str()));
            }
            AssetBundleInfos.clear();
            for (ManifestInfoEntry& entry : infos)
            {
                // The temporary vector is dropped right after, so each info can give up its
                // dependency list instead of copying it.
                AssetBundleInfos.emplace_back(entry.first, std::move(entry.second));
            }
        }
    }
}

void AssetBundleManifest::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void AssetBundleManifest::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void AssetBundleManifest::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void AssetBundleManifest::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // The type tree needs a root node around the fields, named with the same type string that the
    // checked read passes to TransferRoot.
    transfer.BeginField(CommonName::Base(), "AssetBundleManifest", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void AssetBundleManifest::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void AssetBundleManifest::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "AssetBundleManifest");
}
