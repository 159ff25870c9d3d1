#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/InputTransferTraits.h"
#include "Runtime/Input/KeyCodes.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// One bit per key code, stored in 32-bit words: bit n in word n / 32 at position n % 32.
class KeyBitSet
{
public:
    static constexpr int32_t kWordCount = (kKeyCodeCount + 31) / 32;

    bool Test(int32_t key) const
    {
        return key >= 0 && key < kKeyCodeCount && (m_Words[key >> 5] & (1u << (key & 31))) != 0;
    }

    void Set(int32_t key) { m_Words[key >> 5] |= 1u << (key & 31); }

    void Clear(int32_t key) { m_Words[key >> 5] &= ~(1u << (key & 31)); }

    void ClearAll() { m_Words.fill(0); }

    bool Any() const;

private:
    std::array<uint32_t, kWordCount> m_Words{};
};

// All keyboard, mouse, joystick and axis input. The platform layer writes key states, joystick
// values and the pointer before each frame; ProcessInput updates the axes; scripts query during
// the frame; InputEndFrame forgets the frame's events. Only the axis list is stored. Main thread
// only. The manager table holds it in project-manager slot kManagerSlot.
class InputManager final : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 13;
    static constexpr int32_t kManagerSlot = 1;
    // Row 0 combines joysticks 1 to 11.
    static constexpr int32_t kJoystickRowCount = kJoystickCount + 1;
    static constexpr int32_t kJoystickAxisCount = 20;

    using AxisList = std::vector<InputAxis, stl_allocator<InputAxis, kMemInput>>;

    explicit InputManager(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CheckConsistency() override { ResetInputAxes(); }

    // Back to exactly the default axes, with no composition text.
    void Reset() override;

    // Run the templated Transfer; the type tree and the checked read enter the root "Base".
    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override;
    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override;
    void Transfer_Remap(RemapTransfer& transfer) override;
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override;
    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override;
    void Transfer_SafeRead(SafeReadTransfer& transfer) override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void MakeDefaultAxes();
    // The two "Submit" axes and "Cancel" that data of version 1 lacks.
    void AddSubmitCancelAxes();

    AxisList& GetAxes() { return m_Axes; }

    const AxisList& GetAxes() const { return m_Axes; }

    // Platform writers. Codes outside 1..569 are ignored.
    void SetKeyState(int32_t key, bool down);
    // Ignored outside 0 <= row < 12, 0 <= axis < 20.
    void SetJoystickPosition(int32_t row, int32_t axis, float value);
    // 0 outside those bounds.
    float GetJoystickPosition(int32_t row, int32_t axis) const;

    // Frame operations; `deltaTime` is the time manager's delta of the frame.
    void ProcessInput(float deltaTime);
    void InputEndFrame();
    // Every axis value, key state, joystick value and the pointer deltas to 0; the position stays.
    void ResetInputAxes();

    // Asks the player loop to reset the axes and keys at the end of the frame; the GUI repaint
    // withdraws the request.
    void SetResetInputAtEndOfFrame(bool reset) { m_ResetInputAtEndOfFrame = reset; }

    bool GetResetInputAtEndOfFrame() const { return m_ResetInputAtEndOfFrame; }

    // Held, or went down this frame (a press and release between frames reads as held).
    bool GetKey(int32_t key) const { return m_CurrentKeyState.Test(key) || m_KeyDown.Test(key); }

    bool GetKeyDown(int32_t key) const { return m_KeyDown.Test(key); }

    bool GetKeyUp(int32_t key) const { return m_KeyUp.Test(key); }

    bool GetMouseButton(int32_t button) const { return GetKey(kMouseButton0 + button); }

    bool GetMouseButtonDown(int32_t button) const { return GetKeyDown(kMouseButton0 + button); }

    bool GetMouseButtonUp(int32_t button) const { return GetKeyUp(kMouseButton0 + button); }

    bool GetAnyKeyDown() const { return m_KeyDown.Any(); }

    // The value of largest magnitude among the axes of exactly this name; the first wins ties.
    float GetAxis(std::string_view name) const;
    // As GetAxis, but key axes give their raw value.
    float GetAxisRaw(std::string_view name) const;
    // True when a key axis of this name has any of its four keys down this frame.
    bool GetButtonDown(std::string_view name) const;

    // Pointer in screen pixels, origin bottom-left, y up.
    const Vector2f& GetMousePosition() const { return m_MousePosition; }

    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }

    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }

    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }

    const Vector2f& GetMouseScrollDelta() const { return m_MouseScrollDelta; }

    void SetMouseScrollDelta(const Vector2f& delta) { m_MouseScrollDelta = delta; }

    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }

    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }

    // The application's quit request; the shell tests it after every frame.
    bool ShouldQuit() const { return m_ShouldQuit; }

    void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }

    // Input-method composition state for the script side; nothing on this platform fills it.
    const EngineString& GetCompositionString() const { return m_CompositionString; }

    void SetCompositionString(std::string_view text) { m_CompositionString.assign(text.data(), text.size()); }

    const Vector2f& GetCompositionCursorPosition() const { return m_CompositionCursorPosition; }

    void SetCompositionCursorPosition(const Vector2f& position) { m_CompositionCursorPosition = position; }

    int32_t GetCompositionMode() const { return m_CompositionMode; }

    void SetCompositionMode(int32_t mode) { m_CompositionMode = mode; }

protected:
    ~InputManager() override = default;

private:
    template <bool Raw>
    float CombineAxes(std::string_view name) const;

    AxisList m_Axes;
    KeyBitSet m_CurrentKeyState;
    KeyBitSet m_KeyDown;
    KeyBitSet m_KeyUp;
    Vector2f m_MouseDelta;
    Vector2f m_MouseScrollDelta;
    Vector2f m_MousePosition;
    float m_Joysticks[kJoystickRowCount][kJoystickAxisCount] = {};
    EngineString m_CompositionString;
    Vector2f m_CompositionCursorPosition;
    int32_t m_CompositionMode = 0;
    bool m_ShouldQuit = false;
    bool m_SimulateMouseWithTouches = true;
    bool m_ResetInputAtEndOfFrame = false;
};

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    transfer.DeclareVersion(2);
    transfer.Transfer(m_Axes, "m_Axes", kInputSettingMetaFlag);
    // Only the type-tree-checked read knows the stored version; the plain reads add nothing.
    if constexpr (ChecksStoredVersion<TransferFunction>)
    {
        if (transfer.FileVersionAtMost(1))
        {
            AddSubmitCancelAxes();
        }
    }
}
