// The stop masks of one window, in vector instructions of one width. Included once for each
// width, by stopbytes.cpp alone, inside a namespace that defines:
//   kLanes            the bytes of one vector;
//   Vector, Mask      a vector of bytes and the mask of a comparison;
//   load(p, end)      the kLanes bytes from p, those from `end` on read as zeros where the form
//                     can leave them unread (else the caller pads the text);
//   folded(v)         v with bit 5 set in every byte (capitals of letters become small);
//   is(v, c)          the lanes of v that hold c;
//   both(a, b), either(a, b)
//   bits(m)           the mask as one bit a lane, lane 0 lowest.
// No include guard: each inclusion compiles the same steps for another width.

// A block's name by its first two letters, folded: "sc", "st", "te" or "pr".
inline Mask blockName(Vector first, Vector second)
{
    return either(either(both(is(first, 's'), either(is(second, 'c'), is(second, 't'))),
                         both(is(first, 't'), is(second, 'e'))),
                  both(is(first, 'p'), is(second, 'r')));
}

// The masks of the kStopWindow bytes from p; p[-1] to p[kStopWindow + 3] are read, those from
// `end` on as zeros.
inline StopMasks masksOf(const unsigned char *p, const unsigned char *end)
{
    StopMasks masks;
    for (std::size_t part = 0; part < kStopWindow; part += kLanes) {
        const unsigned char *at = p + part;
        const Vector v = load(at, end);
        const Vector before = load(at - 1, end);
        const Vector after = load(at + 1, end);
        const Vector a = folded(after), b = folded(load(at + 2, end));
        const Vector c = folded(load(at + 3, end));
        const Mask opening = is(v, '<');
        const Mask block = either(blockName(a, b), both(is(after, '/'), blockName(b, c)));
        const Vector foldedBefore = folded(before);
        Mask nameEnd = is(foldedBefore, kLayoutNameEnds.letters[0]);
        for (std::size_t i = 1; i < kLayoutNameEnds.count; ++i)
            nameEnd = either(nameEnd, is(foldedBefore, kLayoutNameEnds.letters[i]));
        const Mask equals = is(v, '=');
        masks.blockTag |= bits(both(opening, block)) << part;
        masks.pTag |= bits(both(opening, is(a, 'p'))) << part;
        masks.fontTag |= bits(both(opening, is(a, 'f'))) << part;
        masks.markup |= bits(both(opening, is(after, '!'))) << part;
        masks.closing |= bits(is(v, '>')) << part;
        masks.doubled |= bits(both(is(v, ' '), is(before, ' '))) << part;
        masks.ya |= bits(is(v, static_cast<char>(0xFF))) << part;
        masks.quotedValue |= bits(both(both(equals, is(after, '"')), nameEnd)) << part;
        masks.faceValue |= bits(both(equals, is(foldedBefore, kFaceEnd))) << part;
    }
    return masks;
}

// The bytes that the classes of a window start from, without what tells them apart: for the
// narrower vectors, where the comparisons of every class cost more than telling the few
// '<' and '=' of a window apart one by one (refined()).
inline RoughMasks roughMasksOf(const unsigned char *p, const unsigned char *end)
{
    RoughMasks masks;
    for (std::size_t part = 0; part < kStopWindow; part += kLanes) {
        const unsigned char *at = p + part;
        const Vector v = load(at, end);
        const Vector before = load(at - 1, end);
        masks.opening |= bits(is(v, '<')) << part;
        masks.equals |= bits(is(v, '=')) << part;
        masks.closing |= bits(is(v, '>')) << part;
        masks.doubled |= bits(both(is(v, ' '), is(before, ' '))) << part;
        masks.ya |= bits(is(v, static_cast<char>(0xFF))) << part;
    }
    return masks;
}
