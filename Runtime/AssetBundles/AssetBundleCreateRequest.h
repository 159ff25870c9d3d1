#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Loading/AsyncOperation.h"

// The native side of a script's bundle-creation request: the bundle it made (by instance id) and
// whether the bundle's compatibility is checked. Done from the start; no engine path makes one yet.
class AssetBundleCreateRequest final : public AsyncOperation
{
public:
    explicit AssetBundleCreateRequest(InstanceID bundle)
        : m_AssetBundle(bundle)
    {
    }

    bool IsDone() const override { return true; }

    float GetProgress() const override { return 1.0f; }

    InstanceID GetAssetBundleID() const { return m_AssetBundle; }

    bool GetEnableCompatibilityChecks() const { return m_EnableCompatibilityChecks; }

    void SetEnableCompatibilityChecks(bool enable) { m_EnableCompatibilityChecks = enable; }

private:
    ~AssetBundleCreateRequest() override = default;

    InstanceID m_AssetBundle = 0;
    bool m_EnableCompatibilityChecks = true;
};
