#include "Envdata.h"
