#pragma once

// Older stored layouts of the quality settings, written by tests and the fuzz target to exercise
// the reads of old streams.
#include "Runtime/Camera/Screen/QualitySettings.h"

#include <vector>

// The version-1 level layout: a vSync switch where the count now is.
struct QualitySettingV1
{
    EngineString name;
    int32_t pixelLightCount = 7;
    bool syncToVBL = true;
    float lodBias = 0.9f;

    static const char* GetTypeString() { return "QualitySetting"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.DeclareVersion(1);
        transfer.Transfer(name, "name");
        transfer.Transfer(pixelLightCount, "pixelLightCount");
        transfer.Transfer(syncToVBL, "syncToVBL");
        transfer.Align();
        transfer.Transfer(lodBias, "lodBias");
    }
};

// Manager version 4: per-platform defaults beside the list.
struct QualitySettingsV4
{
    int32_t current = 1;
    int32_t mobile = 4;
    std::vector<QualitySetting> levels;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.DeclareVersion(4);
        int32_t standalone = 3;
        int32_t web = 3;
        int32_t editor = 5;
        transfer.Transfer(current, "m_CurrentQuality");
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(web, "m_DefaultWebPlayerQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(editor, "m_EditorQuality");
        transfer.Transfer(levels, "m_QualitySettings");
    }
};

// Manager version 2: the six levels as named fields of version-1 levels.
struct QualitySettingsV2
{
    QualitySettingV1 levels[6];

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.DeclareVersion(2);
        int32_t mobile = 1;
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        const char* names[6] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
        for (int i = 0; i < 6; ++i)
        {
            transfer.Transfer(levels[i], names[i]);
        }
    }
};
