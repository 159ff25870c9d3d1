#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstdint>
#include <vector>

// The value of one graph input: up to four numbers, or a texture for image inputs.
struct SubstanceValue
{
    static const char* GetTypeString() { return "SubstanceValue"; }

    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    PPtr<Texture2D> texture;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
};

struct SubstanceEnumItem
{
    static const char* GetTypeString() { return "SubstanceEnumItem"; }

    int32_t value = 0;
    EngineString text;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
    }
};

// One input of a procedural graph as the material keeps it.
struct SubstanceInput
{
    static const char* GetTypeString() { return "SubstanceInput"; }

    // Input flags.
    static constexpr uint32_t kNeverHint = 0x1;
    static constexpr uint32_t kValueChanged = 0x2;
    static constexpr uint32_t kHintAsChanged = 0x4;
    static constexpr uint32_t kToPush = 0x8;
    static constexpr uint32_t kClamp = 0x10;

    // Exposed kinds the material acts on; the others are kept as stored.
    static constexpr int32_t kTypeEnumeration = 7;
    static constexpr int32_t kTypeTexture = 8;

    EngineString name;
    EngineString label;
    EngineString group;
    int32_t type = 1;
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    // The input's UID in the linked data; set by linking, never stored.
    uint32_t linkedUID = 0;
    std::vector<EngineString> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0.0f;
    uint32_t flags = kToPush;
    // Kept sorted without repeats: it is stored as a set.
    std::vector<uint32_t> alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// Components of an engine input type: 1 to 4 floats (0..3), one integer (4), none for images and
// unsupported types, 2 to 4 integers (8..10).
int32_t GetSubstanceInputComponentCount(int32_t internalType);
bool IsSubstanceIntegerType(int32_t internalType);
