/*
 * Keeps the live state of keys, mouse, joysticks and axes, and answers queries by key code or axis
 * name. Platform writes set the held bits and the frame's down and up bits. ProcessInput then
 * combines the joysticks and updates the axes, and InputEndFrame drops the down and up bits and
 * the mouse deltas, so scripts must query between those two calls. The axis list starts from a
 * table of defaults and is the state that the transfer functions carry.
 */
#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <cmath>

namespace
{
// One row of the table below. Rows are filled by position, so the field order here and the column
// order there must change together.
struct DefaultAxis
{
    const char* name;
    int32_t type;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    int32_t axis;
    bool invert;
};

// Keys by name; "" is no key.
constexpr DefaultAxis kDefaultAxes[] = {
    {"Horizontal", 0, "right", "left", "d", "a", 3.0f, 0.001f, 3.0f, true, 0, false},
    {"Vertical", 0, "up", "down", "w", "s", 3.0f, 0.001f, 3.0f, true, 0, false},
    {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000.0f, 0.001f, 1000.0f, false, 0, false},
    {"Fire2", 0, "left alt", "", "mouse 1", "", 1000.0f, 0.001f, 1000.0f, false, 0, false},
    {"Fire3", 0, "left cmd", "", "mouse 2", "", 1000.0f, 0.001f, 1000.0f, false, 0, false},
    {"Jump", 0, "space", "", "", "", 1000.0f, 0.001f, 1000.0f, false, 0, false},
    {"Mouse X", 1, "", "", "", "", 0.0f, 0.0f, 0.1f, false, 0, false},
    {"Mouse Y", 1, "", "", "", "", 0.0f, 0.0f, 0.1f, false, 1, false},
    {"Mouse ScrollWheel", 1, "", "", "", "", 0.0f, 0.0f, 0.1f, false, 2, false},
    {"Horizontal", 2, "", "", "", "", 0.0f, 0.19f, 1.0f, false, 0, false},
    {"Vertical", 2, "", "", "", "", 0.0f, 0.19f, 1.0f, false, 1, true},
    {"Fire1", 0, "joystick button 0", "", "", "", 1000.0f, 0.001f, 1000.0f, false, 0, false},
    {"Fire2", 0, "joystick button 1", "", "", "", 1000.0f, 0.001f, 1000.0f, false, 0, false},
    {"Fire3", 0, "joystick button 2", "", "", "", 1000.0f, 0.001f, 1000.0f, false, 0, false},
    {"Jump", 0, "joystick button 3", "", "", "", 1000.0f, 0.001f, 1000.0f, false, 0, false},
    {"Submit", 0, "return", "", "joystick button 0", "", 1000.0f, 0.001f, 1000.0f, false, 0, false},
    {"Submit", 0, "enter", "", "space", "", 1000.0f, 0.001f, 1000.0f, false, 0, false},
    {"Cancel", 0, "escape", "", "joystick button 1", "", 1000.0f, 0.001f, 1000.0f, false, 0, false},
};

// Rows 0 to 14 come before the first "Submit" row; rows 15 to 17 are what AddSubmitCancelAxes
// appends. Inserting a row earlier must raise this number, and a row added at the end would also
// reach upgraded version 1 data.
constexpr size_t kFirstSubmitCancelAxis = 15;

// Appends without clearing or looking for duplicates. Fields that have no column, such as joyNum
// and the descriptive names, keep the defaults of InputAxis.
void AppendDefaultAxes(InputManager::AxisList& axes, size_t first)
{
    for (size_t i = first; i < std::size(kDefaultAxes); ++i)
    {
        const DefaultAxis& row = kDefaultAxes[i];
        InputAxis& axis = axes.emplace_back();
        axis.m_Name = row.name;
        axis.type = row.type;
        axis.positiveButton = StringToKey(row.positive);
        axis.negativeButton = StringToKey(row.negative);
        axis.altPositiveButton = StringToKey(row.altPositive);
        axis.altNegativeButton = StringToKey(row.altNegative);
        axis.gravity = row.gravity;
        axis.dead = row.dead;
        axis.sensitivity = row.sensitivity;
        axis.snap = row.snap;
        axis.axis = row.axis;
        axis.invert = row.invert;
    }
}

// The constant exists so that its initialiser registers the class during static initialisation. A
// manager made before the key-name hook has run still gets its keys, because StringToKey builds
// the table on demand.
const bool g_InputManagerProvided = []
{
    RegisterClassImplementation(InputManager::kClassID,
                                ClassImplementation{&ProduceObject<InputManager>, int32_t(sizeof(InputManager)),
                                                    &BuildKeyNameTable, nullptr, &FreeKeyNameTable});
    return true;
}();
} // namespace

// Reads whole words, so 570 codes take at most 18 tests.
bool KeyBitSet::Any() const
{
    for (uint32_t word : m_Words)
    {
        if (word != 0)
        {
            return true;
        }
    }
    return false;
}

InputManager::InputManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
{
    MakeDefaultAxes();
}

void InputManager::Reset()
{
    GlobalGameManager::Reset();
    // MakeDefaultAxes only appends, so without this the old axes would stay in front of the 18 new
    // ones.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultAxes();
}

void InputManager::MakeDefaultAxes()
{
    AppendDefaultAxes(m_Axes, 0);
}

void InputManager::AddSubmitCancelAxes()
{
    AppendDefaultAxes(m_Axes, kFirstSubmitCancelAxis);
}

void InputManager::SetKeyState(int32_t key, bool down)
{
    // KeyBitSet's Set and Clear do no range check of their own, so this test keeps their word
    // index valid. It also keeps bit 0 unset, which GetButtonDown relies on for unassigned keys.
    if (key <= 0 || key >= kKeyCodeCount)
    {
        return;
    }
    if (down)
    {
        // Only a change from up to down counts as a key-down, so repeated down reports for a held
        // key add no new event. A press and release within one frame leaves both the down and the
        // up bit set.
        if (!m_CurrentKeyState.Test(key))
        {
            m_KeyDown.Set(key);
        }
        m_CurrentKeyState.Set(key);
    }
    else
    {
        if (m_CurrentKeyState.Test(key))
        {
            m_KeyUp.Set(key);
        }
        m_CurrentKeyState.Clear(key);
    }
}

void InputManager::SetJoystickPosition(int32_t row, int32_t axis, float value)
{
    if (row >= 0 && row < kJoystickRowCount && axis >= 0 && axis < kJoystickAxisCount)
    {
        m_Joysticks[row][axis] = value;
    }
}

float InputManager::GetJoystickPosition(int32_t row, int32_t axis) const
{
    if (row >= 0 && row < kJoystickRowCount && axis >= 0 && axis < kJoystickAxisCount)
    {
        return m_Joysticks[row][axis];
    }
    return 0.0f;
}

void InputManager::ProcessInput(float deltaTime)
{
    // Row 0: per axis index the value of largest magnitude; the lowest joystick wins ties.
    float* combined = m_Joysticks[0];
    for (int32_t k = 0; k < kJoystickAxisCount; ++k)
    {
        // Row 0 is rebuilt each frame; without this a large old value would outlast the stick's
        // return to centre. Anything written to row 0 through SetJoystickPosition is lost here.
        combined[k] = 0.0f;
    }
    for (int32_t row = 1; row < kJoystickRowCount; ++row)
    {
        for (int32_t k = 0; k < kJoystickAxisCount; ++k)
        {
            // Signs survive because only magnitudes are compared: 0.4 and -0.9 give -0.9. The
            // strict comparison lets 0.5 from joystick 1 stand against -0.5 from joystick 2.
            if (std::fabs(m_Joysticks[row][k]) > std::fabs(combined[k]))
            {
                combined[k] = m_Joysticks[row][k];
            }
        }
    }
    // The axes come last because those with joyNum 0 use the combined row.
    for (InputAxis& axis : m_Axes)
    {
        axis.Update(deltaTime, *this);
    }
}

// Held keys, joystick values and the pointer position carry over to the next frame; only the
// one-frame events and deltas end here.
void InputManager::InputEndFrame()
{
    m_KeyDown.ClearAll();
    m_KeyUp.ClearAll();
    m_MouseDelta = Vector2f();
    m_MouseScrollDelta = Vector2f();
}

// A key that is physically held reads as released afterwards. The next down report for it counts
// as a fresh key-down, and a release that comes first gives no key-up.
void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    m_CurrentKeyState.ClearAll();
    m_KeyDown.ClearAll();
    m_KeyUp.ClearAll();
    for (auto& row : m_Joysticks)
    {
        for (float& value : row)
        {
            value = 0.0f;
        }
    }
    m_MouseDelta = Vector2f();
    m_MouseScrollDelta = Vector2f();
}

// Starts from 0, so an unknown name and a name whose axes are all at rest give the same answer.
// Key axes at 0.3 and joystick axes at -0.7 under one name give -0.7.
template <bool Raw>
float InputManager::CombineAxes(std::string_view name) const
{
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (std::string_view(axis.m_Name) != name)
        {
            continue;
        }
        // Mouse and joystick axes offer their processed value even to a raw query, so a joystick's
        // dead zone still applies.
        const float candidate = Raw && axis.type == InputAxis::kKeyOrMouseButton ? axis.rawValue : axis.value;
        if (std::fabs(candidate) > std::fabs(result))
        {
            result = candidate;
        }
    }
    return result;
}

float InputManager::GetAxis(std::string_view name) const
{
    return CombineAxes<false>(name);
}

float InputManager::GetAxisRaw(std::string_view name) const
{
    return CombineAxes<true>(name);
}

// Looks at key events, not axis values, so the answer does not depend on ProcessInput having run.
// The negative keys count too: "left" is a button-down of "Horizontal".
bool InputManager::GetButtonDown(std::string_view name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.type != InputAxis::kKeyOrMouseButton || std::string_view(axis.m_Name) != name)
        {
            continue;
        }
        // An unassigned key has code 0, whose down bit is never set, so it needs no test of its
        // own.
        if (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) || GetKeyDown(axis.altPositiveButton) ||
            GetKeyDown(axis.altNegativeButton))
        {
            return true;
        }
    }
    return false;
}

void InputManager::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void InputManager::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void InputManager::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void InputManager::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // The root field has to be open before Transfer adds the axis list, so that the list becomes
    // its child.
    transfer.BeginField(CommonName::Base(), "InputManager", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void InputManager::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void InputManager::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "InputManager");
}
