#pragma once

class b2ContactFilter;

// The world's contact filter: which fixture pairs may touch at all. A pair needs a dynamic body or a
// sensor on one side and two enabled colliders, and is refused when the layer collision matrix or
// the manager's ignored pairs say so. Installed into every world the module makes.
b2ContactFilter& GetPhysics2DContactFilter();
