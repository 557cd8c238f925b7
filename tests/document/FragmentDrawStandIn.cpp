// Temporary: fragment drawing is built on another branch. Until it is merged the sheet painter
// links against this no-op, which leaves every fragment undrawn. Remove with that merge.
#include "Fragment.h"

__attribute__((weak)) void TFragment::Draw()
{
}
