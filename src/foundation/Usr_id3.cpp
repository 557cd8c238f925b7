#include "Usr_id3.h"
