#include "Userfunc_draw.h"
