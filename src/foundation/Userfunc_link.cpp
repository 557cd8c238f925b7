#include "Userfunc_link.h"
