#include "Userfunc_text.h"
