#include "Userfunc_ui.h"
