#include "Usr_wic.h"
