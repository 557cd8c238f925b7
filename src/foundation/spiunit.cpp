#include "spiunit.h"
