#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Input/InputTransferTraits.h"
#include "Runtime/Input/KeyCodes.h"

#include <cstdint>

class InputManager;

// One named input axis. Several axes may share a name; queries combine them. Keys are stored as
// codes and written to data files by name.
class InputAxis
{
public:
    enum AxisType : int32_t
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis() = default;
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;
    virtual ~InputAxis() = default;

    // Advances value and raw value by one frame of `deltaTime` seconds from the manager's state.
    virtual void Update(float deltaTime, const InputManager& input);

    static const char* GetTypeString() { return "InputAxis"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    EngineString m_Name;
    EngineString descriptiveName;
    EngineString descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0; // 0 all joysticks combined, 1 to 11 one joystick
    int32_t type = kKeyOrMouseButton;
    float value = 0.0f;    // run time only
    float rawValue = 0.0f; // run time only
    int32_t axis = 0;      // source index of mouse and joystick axes
    float gravity = 0.0f;  // units per second back to 0 while no key is held
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

private:
    template <class TransferFunction>
    static void TransferKey(TransferFunction& transfer, int32_t& key, const char* name);
};

template <class TransferFunction>
void InputAxis::TransferKey(TransferFunction& transfer, int32_t& key, const char* name)
{
    EngineString keyName = KeyToString(key);
    transfer.Transfer(keyName, name, kInputSettingMetaFlag);
    if constexpr (kTransferReadsStoredData<TransferFunction>)
    {
        // Unknown and empty names give no key.
        key = StringToKey(keyName);
    }
}

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.DeclareVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKey(transfer, negativeButton, "negativeButton");
    TransferKey(transfer, positiveButton, "positiveButton");
    TransferKey(transfer, altNegativeButton, "altNegativeButton");
    TransferKey(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", kInputSettingMetaFlag);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", kInputSettingMetaFlag);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}
