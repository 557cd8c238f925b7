#pragma once
// How a picture decoder's child meets faults: a sanitizer's report, a fatal signal, an exception
// the decoding lets out. Each ends the child; under a sanitizer one in the program's own code ends
// it with OwnFaultExit, so that the program ends loudly, and one in a library it calls is a refused
// picture.

#include "Usr_wic_p.h"

#include <cstddef>
#include <functional>

namespace WicPrivate {

/** How a decoder child ends after a fault of the program's own code under a sanitizer; a decoding itself ends with 0 or 1. */
inline constexpr int OwnFaultExit = 86;

/** Finds what a child needs to judge where a fault lies: by the program, before its first child. */
void PrepareFaultJudge();
/** In the child: takes up the fault signals and, under a sanitizer, the end of its reports. */
void MeetFaultsInChild(bool sanitizer);
/**
 * decode's result, in the child. Nothing it throws gets past: the child's stack holds a copy of
 * the program's frames, whose handlers would go on running the program in the child.
 */
bool DecodeInChild(const std::function<bool(TChildResult&)>& decode, TChildResult& result) noexcept;
/** Writes all of data to fd, allocating nothing; false when it could not. */
bool WriteAll(int fd, const void* data, size_t size);

} // namespace WicPrivate
