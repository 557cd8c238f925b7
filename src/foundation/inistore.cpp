#include "inistore.h"
