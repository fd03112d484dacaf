// The process's standard input and output as streams, for an archive read
// from or written to a pipe. Both carry bytes as they are (binary mode on
// Windows) and move only forward: they are not Seekable, and the position
// each tells is the count of bytes it moved.
#ifndef VASTOR_PLATFORM_STANDARD_STREAMS_H_
#define VASTOR_PLATFORM_STANDARD_STREAMS_H_

#include <memory>
#include <string>

#include "platform/stream.h"

namespace platform {

// Standard input, read in large pieces; the end of input ends the stream.
std::unique_ptr<Stream> NewStandardInputStream();
// Standard output, written straight through. A reader that has gone (a
// closed pipe) fails the write with the host's reason instead of ending the
// process with a signal.
std::unique_ptr<Stream> NewStandardOutputStream();
// The host path (UTF-8) of the file that standard output writes into, so
// that an archive written there does not take in itself; empty when it is
// no file on a disk (a pipe, a terminal) or the host cannot tell.
std::string StandardOutputFile();

}  // namespace platform

#endif  // VASTOR_PLATFORM_STANDARD_STREAMS_H_
