#pragma once

// What one camera's culling produces and its render reads. The render manager makes one around
// each camera it draws; the culling and the render loops fill it in.
struct CullResults
{
    CullResults() = default;
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;
};
