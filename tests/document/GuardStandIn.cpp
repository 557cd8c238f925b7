// Stand-in for the handler guard, linked into these tests only while the platform library
// has no implementation of it yet.
#include "Errors.h"
#include "Guard.h"

bool RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}
