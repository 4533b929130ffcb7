// The bytes a window of stop masks is made from, in vector instructions of one width. Included
// once for each width, by stopbytes.cpp alone, inside a namespace that defines:
//   kLanes            the bytes of one vector;
//   Vector, Mask      a vector of bytes and the mask of a comparison;
//   load(p, end)      the kLanes bytes from p, those from `end` on read as zeros where the form
//                     can leave them unread (else the caller pads the text);
//   is(v, c)          the lanes of v that hold c;
//   both(a, b), either(a, b)
//   bits(m)           the mask as one bit a lane, lane 0 lowest.
// No include guard: each inclusion compiles the same steps for another width.

// The bytes that the classes of a window start from, kRoughLanes of them from p, without what
// tells them apart: the comparisons of every class would cost more than telling the few '<' and
// '=' of a window apart one by one (refined()).
inline RoughMasks roughMasksOf(const unsigned char *p, const unsigned char *end)
{
    RoughMasks masks;
    for (std::size_t part = 0; part < kRoughLanes; part += kLanes) {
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
