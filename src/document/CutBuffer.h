#pragma once

class TFragBuf;

/**
 * The one paste buffer shared by every document for cut, copy and paste. The main window creates
 * it and frees it; null outside that time, when cut, copy and paste do nothing.
 */
extern TFragBuf* CutBuffer;
