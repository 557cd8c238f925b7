#include "FileSizeLimit.h"

#include <csignal>

namespace {

void IgnoreSignal(int) {}

} // namespace

void TurnFileSizeLimitIntoWriteError()
{
    // A handler that does nothing rather than SIG_IGN: an ignored signal stays ignored in the
    // programs started from here, a handled one is reset to its default when they start.
    struct sigaction action = {};
    action.sa_handler = IgnoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}
