#include "Game/SpriteBatch/Shell/MKLevelEditor.h"

namespace Game
{
int32_t MKLevelEditor::ListSPorMP = 0;
LevelEditorStatus MKLevelEditor::LevelEditorStatus = LevelEditorStatus::Startup;
std::u16string MKLevelEditor::IllegalChars;
} // namespace Game
