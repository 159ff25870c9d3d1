#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <vector>

// The list a shared-assets file keeps at local id 1: every object to read before its scene, and
// the asset bundles whose objects the scene needs. Its references are not followed by the
// unused-asset collector.
class PreloadData final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 150;

    explicit PreloadData(MemLabelIdentifier label)
        : NamedObject(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    bool ClassQueryA() const override { return true; }

    void AfterLoad(int32_t) override {}

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override;
    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override;
    void Transfer_Remap(RemapTransfer& transfer) override;
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override;
    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override;
    void Transfer_SafeRead(SafeReadTransfer& transfer) override;

    template <class T>
    void Transfer(T& transfer);

    dynamic_array<InstanceID> assets;
    std::vector<EngineString> dependencies;

protected:
    ~PreloadData() override = default;
};
