#pragma once

// The stencil and colour-write property names the UI shaders declare, shared by the canvas
// renderer's mask copies and the script-side stencil and mask materials so that shaders and
// materials agree.
namespace UIStencilProperties
{
// The reference value a masked graphic tests and a mask graphic writes.
inline constexpr const char* kStencil = "_Stencil";
// The comparison; masked copies set it to 3 (equal).
inline constexpr const char* kStencilComp = "_StencilComp";
inline constexpr const char* kStencilOp = "_StencilOp";
inline constexpr const char* kStencilReadMask = "_StencilReadMask";
inline constexpr const char* kStencilWriteMask = "_StencilWriteMask";
// Which colour channels are written: 15 all four, 0 none.
inline constexpr const char* kColorMask = "_ColorMask";

// The comparison value "equal".
inline constexpr int kStencilCompEqual = 3;
// Every colour channel written.
inline constexpr int kColorMaskAll = 15;
} // namespace UIStencilProperties
