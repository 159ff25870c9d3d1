#include "Runtime/Lighting/Light.h"
