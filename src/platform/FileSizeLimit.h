#pragma once

/**
 * Makes a write beyond the file-size limit of the process (ulimit -f, an administrator's limit)
 * fail as a full disk does, with the error "File too large", instead of ending the program by
 * the signal the system sends then. Call it first thing in main, before any thread starts.
 * Programs the process starts get the signal's usual action back.
 */
void TurnFileSizeLimitIntoWriteError();
