// The masks of the bytes that tell a window's stop classes (ByteMasks), one comparison for each
// byte value, in vector instructions of one width: the form of the processors without a byte
// lookup. Included by stopbytes.cpp alone, inside a namespace that defines:
//   kLanes            the bytes of one vector;
//   Vector, Mask      a vector of bytes and the mask of a comparison;
//   load(p, end)      the kLanes bytes from p, those from `end` on read as zeros where the form
//                     can leave them unread (else the caller pads the text to whole vectors);
//   folded(v)         v with bit 5 set in every byte (capitals of letters become small);
//   is(v, c)          the lanes of v that hold c;
//   either(a, b)
//   bits(m)           the mask as one bit a lane, lane 0 lowest.

// The masks of the kByteMaskLanes bytes from `from`, those from `end` on as zeros. A vector that
// would hold only such bytes is not compared.
[[gnu::always_inline]] inline ByteMasks byteMasksOf(const unsigned char *from,
                                                    const unsigned char *end)
{
    ByteMasks m;
    for (std::size_t part = 0; part < kByteMaskLanes && from + part < end; part += kLanes) {
        const Vector v = load(from + part, end);
        const Vector f = folded(v);
        m.opening |= bits(is(v, '<')) << part;
        m.closing |= bits(is(v, '>')) << part;
        m.equals |= bits(is(v, '=')) << part;
        m.blank |= bits(is(v, ' ')) << part;
        m.ya |= bits(is(v, static_cast<char>(0xFF))) << part;
        m.quote |= bits(is(v, '"')) << part;
        m.bang |= bits(is(v, '!')) << part;
        m.slash |= bits(is(v, '/')) << part;
        m.s |= bits(is(f, 's')) << part;
        m.t |= bits(is(f, 't')) << part;
        m.p |= bits(is(f, 'p')) << part;
        m.e |= bits(is(f, 'e')) << part;
        m.c |= bits(is(f, 'c')) << part;
        m.r |= bits(is(f, 'r')) << part;
        m.f |= bits(is(f, 'f')) << part;
        Mask nameEnd = is(f, kLayoutNameEnds.letters[0]);
#pragma GCC unroll 16
        for (std::size_t i = 1; i < kLayoutNameEnds.count; ++i)
            nameEnd = either(nameEnd, is(f, kLayoutNameEnds.letters[i]));
        m.nameEnd |= bits(nameEnd) << part;
    }
    return m;
}

// The window's stop masks from the bytes at `from` (the one before the window) on, in one
// function, so that the masks of its bytes stay in registers.
inline StopMasks masksOf(const unsigned char *from, const unsigned char *end)
{
    return classesOf(byteMasksOf(from, end));
}

// The same under a choice of classes, in one function, so that the classes left out are never
// stored.
inline std::uint64_t stopsOf(const unsigned char *from, const unsigned char *end,
                             const StopChoice &choice)
{
    return choose(classesOf(byteMasksOf(from, end)), choice);
}
