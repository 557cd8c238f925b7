#pragma once
// A library of the tests' own, outside the codec probe's object, whose functions commit the faults
// a decoding library commits on a damaged file: the probe's decoder children call them.

#ifdef __cplusplus
extern "C" {
#endif

/** Aborts, as a library's failed assertion does. */
void FaultLibraryAbort(void);
/** Reads from a small address nothing is mapped at. */
unsigned char FaultLibraryWildRead(void);

#ifdef __cplusplus
}
#endif
