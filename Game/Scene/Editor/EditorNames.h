#pragma once

// The level editor's own texts: object names, notices and log lines.
namespace Game::Scene::EditorNames
{
inline constexpr const char* kContainer = "Editor Level";
// A palette prefab whose name holds this is an elevator; a level has at most one.
inline constexpr const char* kElevatorFragment = "Elevator";
inline constexpr const char* kOneElevatorWarning = "A level can only have one elevator.";
inline constexpr const char* kTooManyWarning = "Too many objects: delete some before adding more.";
inline constexpr const char* kSaveNotice = "Level saved ";
inline constexpr const char* kMissingObjectLog = "LevelEditor2.AssignUniqueID: the object has no LevelObject2";
inline constexpr const char* kButtonPressLog = "LevelEditor2: resolving a button press at ";
inline constexpr const char* kPanelCloseLog = "LevelEditor2: closing the edit panel at ";
inline constexpr const char* kPaletteSkipLog = "LevelEditor2.PrepObjects: left out of the palette, no ";
inline constexpr const char* kSnapWarning = "LevelEditor2.Snap16: a coordinate that is not finite snaps to 0";
inline constexpr const char* kRefusedNameLog = "LevelEditor2: refused level name: ";
inline constexpr const char* kLoadFailedLog = "LevelEditor2.LoadLevel: could not read the level file ";
inline constexpr const char* kRenamedLog = "LevelEditor2.LoadLevel: the file's stored name differs, using its own: ";
inline constexpr const char* kObjectFailedLog = "LevelEditor2.LoadLevel: an object could not be placed";
inline constexpr const char* kSavedLog = "LevelEditor2.Save: saved ";
inline constexpr const char* kSaveFailedWarning = "The level could not be saved.";
// The edit panel's commands and the log line of each edit.
inline constexpr const char* kToggleCommand = "Toggle";
inline constexpr const char* kRotateCommand = "Rotate";
inline constexpr const char* kColorCommand = "Color";
inline constexpr const char* kLinkCommand = "Link";
inline constexpr const char* kEditLog = "LevelEditor2.EditObject at ";
inline constexpr const char* kEditCommandLog = ": ";
// Link mode's notices.
inline constexpr const char* kLinkHint = "Tap the button that switches this object.";
inline constexpr const char* kLinkedNotice = "Linked.";
inline constexpr const char* kLinkRemovedNotice = "Link removed.";
inline constexpr const char* kLinkCancelledNotice = "Linking cancelled.";
// The pointer's motion axes; either reading non-zero means the dragged object moves.
inline constexpr const char* kMouseAxisX = "Mouse X";
inline constexpr const char* kMouseAxisY = "Mouse Y";
} // namespace Game::Scene::EditorNames
