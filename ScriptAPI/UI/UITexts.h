#pragma once

// The toolkit's fixed message texts, in one place. Formats take their arguments in the order named.
namespace VorlaEngine::UI::Texts
{
// The requested object's text form goes between the two.
inline constexpr const char* kSelectionGuardLead = "Attempting to select ";
inline constexpr const char* kSelectionGuardTail = " while already selecting an object.";

// EventSystem.ToString.
inline constexpr const char* kSelectedLabel = "Selected: ";
inline constexpr const char* kLastSelectedLabel = "Last selected: ";
inline constexpr const char* kNoModule = "No module";

// The element's text form.
inline constexpr const char* kGraphicRebuildDuringRender =
    "Trying to add %s for graphic rebuild while we are already inside a graphic rebuild loop. This is not supported.";
inline constexpr const char* kUnregisterDuringRebuild =
    "Trying to remove %s from rebuild list while we are already inside a rebuild loop. This is not supported.";
inline constexpr const char* kNestedCanvasUpdate =
    "The canvases were asked to update while they were already updating; the request is ignored.";

inline constexpr const char* kIndexedSetInsert =
    "Random Access Insertion is not supported: an indexed set only appends, since its order is not kept.";
inline constexpr const char* kIndexedSetEnumerator = "An indexed set is walked by index, not enumerated.";

inline constexpr const char* kPoolDoubleRelease =
    "Internal error. Trying to release an object to the pool that is already released to the pool.";

// The handler interface's name, then the component's actual type.
inline constexpr const char* kHandlerConversion = "Type %s expected %s received.";
// The event data's actual type, then the type the handler expects.
inline constexpr const char* kWrongEventData = "Invalid type: %s passed to event expecting %s";
inline constexpr const char* kNullResultsParameter = "results";

// PointerEventData.ToString labels, one a line.
inline constexpr const char* kPositionLabel = "<b>Position</b>: ";
inline constexpr const char* kDeltaLabel = "<b>delta</b>: ";
inline constexpr const char* kEligibleForClickLabel = "<b>eligibleForClick</b>: ";
inline constexpr const char* kPointerEnterLabel = "<b>pointerEnter</b>: ";
inline constexpr const char* kPointerPressLabel = "<b>pointerPress</b>: ";
inline constexpr const char* kLastPressLabel = "<b>lastPointerPress</b>: ";
inline constexpr const char* kPointerDragLabel = "<b>pointerDrag</b>: ";
inline constexpr const char* kUseDragThresholdLabel = "<b>Use Drag Threshold</b>: ";

// RaycastResult.ToString labels.
inline constexpr const char* kNameLabel = "Name: ";
inline constexpr const char* kModuleLabel = "module: ";
inline constexpr const char* kDistanceLabel = "distance: ";
inline constexpr const char* kIndexLabel = "index: ";
inline constexpr const char* kDepthLabel = "depth: ";
inline constexpr const char* kSortOrderPriorityLabel = "module.sortOrderPriority: ";
inline constexpr const char* kRenderOrderPriorityLabel = "module.renderOrderPriority: ";
inline constexpr const char* kSortingLayerLabel = "sortingLayer: ";
inline constexpr const char* kSortingOrderLabel = "sortingOrder: ";

// The input modules' text forms: the first line, then a line naming each pointer before its data.
inline constexpr const char* kPointerInputLabel = "<b>Pointer Input Module of type: </b>";
inline constexpr const char* kPointerLabel = "<B>Pointer:</b> ";
inline constexpr const char* kTouchInputFake = "Input: Faked";
inline constexpr const char* kTouchInputTouch = "Input: Touch";

// The stored names of the standalone module, the input manager's default axes and buttons.
inline constexpr const char* kHorizontalAxis = "Horizontal";
inline constexpr const char* kVerticalAxis = "Vertical";
inline constexpr const char* kSubmitButton = "Submit";
inline constexpr const char* kCancelButton = "Cancel";

// LayoutRebuilder.ToString: this, then the root's text.
inline constexpr const char* kLayoutRebuilderPrefix = "(Layout Rebuilder for) ";
// A tween runner asked to start a tween without a live host behaviour.
inline constexpr const char* kTweenRunnerWithoutHost = "A tween runner has no host behaviour to run its tween on.";

// A stencil copy's base material lacks the stencil property: the lead, the material's name, the tail.
inline constexpr const char* kStencilMissingLead = "Material ";
inline constexpr const char* kStencilMissingTail =
    " doesn't have a stencil property; the graphic using it cannot be masked and draws unmasked.";
// A mask graphic's material lacks the colour-write property: the lead, the material, the tail.
inline constexpr const char* kColorMaskMissingLead = "Material ";
inline constexpr const char* kColorMaskMissingTail =
    " doesn't have a colour-write property; the mask graphic is drawn in colour.";

// The names of the run-time material copies: lead, stencil id, middle, base name, tail.
inline constexpr const char* kStencilCopyLead = "Stencil Id:";
inline constexpr const char* kStencilCopyMiddle = ", ";
inline constexpr const char* kStencilCopyTail = " (Clone)";
// A mask graphic's copy: lead, base name, tail.
inline constexpr const char* kMaskCopyLead = "Mask Material ";
inline constexpr const char* kMaskCopyTail = " (Clone)";
// An image's alpha hit test could not read its sprite's texture: lead, the error's message, tail.
inline constexpr const char* kAlphaHitTestLead = "Using the alpha hit test of an image needs a readable texture: ";
inline constexpr const char* kAlphaHitTestTail = " The image is hit over its whole rectangle.";
// A control asked to select itself with no current event system: lead, the control's name, tail.
inline constexpr const char* kNoEventSystemLead = "The control ";
inline constexpr const char* kNoEventSystemTail = " cannot be selected: there is no current event system.";
// ToggleGroup.NotifyToggleOn with a toggle that is not its member: the toggle, then the group.
inline constexpr const char* kToggleNotInGroup = "Toggle %s is not part of ToggleGroup %s";

// Appended to an input field's object name to name its caret object.
inline constexpr const char* kInputCaretSuffix = " Input Caret";
} // namespace VorlaEngine::UI::Texts
