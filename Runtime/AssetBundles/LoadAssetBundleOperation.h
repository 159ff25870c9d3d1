#pragma once

#include "Runtime/Loading/LoadOperation.h"

// Made only by AssetBundle::LoadAssetAsync: reads the listed objects on the loading thread.
class LoadAssetBundleOperation final : public LoadOperation
{
public:
    LoadAssetBundleOperation() = default;

private:
    ~LoadAssetBundleOperation() override = default;
};
