#pragma once

class Material;

namespace UI
{
// The materials UI graphics draw with when they name none: made on the first request from the
// built-in shaders "UI/Default" and "UI/Default Font" and kept for the rest of the run. None while
// the shader cannot be found; a later request tries again.
Material* GetDefaultCanvasMaterial();
Material* GetDefaultCanvasTextMaterial();
} // namespace UI
