#include "Game/SpriteBatch/Shell/MKLevelEditor.h"

namespace Game
{
int32_t MKLevelEditor::ListSPorMP = 0;
std::u16string MKLevelEditor::IllegalChars;
} // namespace Game
