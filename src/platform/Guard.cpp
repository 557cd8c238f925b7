#include "Guard.h"
// Implemented with the canvas.
