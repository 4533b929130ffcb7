#pragma once

#include <cstddef>

namespace engine {

/// The bytes that end a quiet stretch of a walk: any of four given bytes, and a blank that
/// follows a blank. A byte that should not stop a walk is given as a copy of another one.
struct StopBytes
{
    unsigned char any[4];
    /// The blank whose second one in a row stops; a copy of any[0] where none should.
    unsigned char doubled;
};

/// True when this build looks for stop bytes with vector instructions; false in a build made
/// with QUORVEL_VECTOR_SCAN off, which takes the byte-at-a-time loop everywhere.
bool stopSearchIsVectorized();

/// The first position i in [from, size) at which text[i] is a stop byte, or size when there is
/// none. The doubled-blank test reads text[i - 1], so `from` must be at least 1.
std::size_t findStopByte(const char *text, std::size_t from, std::size_t size,
                         const StopBytes &stops);

/// The same, a byte at a time: the form that the vector search must agree with.
std::size_t findStopByteScalar(const char *text, std::size_t from, std::size_t size,
                               const StopBytes &stops);

} // namespace engine
