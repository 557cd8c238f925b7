#include "PaintTestEnv.h"
