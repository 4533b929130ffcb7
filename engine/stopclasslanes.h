// A window's stops from the classes of its bytes told by their two halves (NibbleClasses), in
// vector instructions of one width. Included once for each width, by stopbytes.cpp alone, inside
// a namespace that defines:
//   Lanes                   the sixty-four bytes from the one before a window, in one vector or
//                           more;
//   load(p, end)            those bytes from p, the ones from `end` on as zeros where the form can
//                           leave them unread (else the caller pads the text);
//   Halves, halvesOf(v)     the low and the high halves of v's bytes, as lookup indices;
//   classesOf(h, t)         the classes of the bytes by the table t;
//   chosenClassesOf(h, t, bits)   the same, the classes among `bits` alone;
//   next(v), previous(v)    v moved by one lane: lane i holds v's lane i + 1 or i - 1, zeros past
//                           the ends;
//   withEither(a, b, bits)  a & (b | bits), bits in every lane;
//   sharedBits(a, b)        the mask of the lanes where a and b share a bit, lane 0 lowest;
//   blockTagsOf(after, nextAfter, names)  the mask of the block tags from the bytes' classes
//                           of kAfterClasses, those moved by a lane, and of kNameClasses;
//   doubledBlanksOf(after)  the mask of the doubled blanks;
//   stopsAmong(masks)       the lanes of all of the masks.
// No include guard: each inclusion compiles the same steps for another width.

// The lane masks of a window's bytes, only the classes among `chosen` (bits of kCurrentClasses)
// in `chosen`.
[[gnu::always_inline]] inline LaneMasks laneMasksOf(const unsigned char *from,
                                                    const unsigned char *end, unsigned chosen)
{
    const Halves halves = halvesOf(load(from, end));
    const Lanes current = chosenClassesOf(halves, kCurrentClasses, chosen);
    const Lanes after = classesOf(halves, kAfterClasses);
    const Lanes nextAfter = next(after);
    LaneMasks masks;
    masks.chosen = sharedBits(withEither(current, nextAfter, kNotToldByAfter),
                              previous(classesOf(halves, kBeforeClasses)));
    masks.blockTag = blockTagsOf(after, nextAfter, classesOf(halves, kNameClasses));
    masks.doubled = doubledBlanksOf(after);
    return masks;
}

// The stops of the window whose first byte is at lane `first` of the bytes from `from`, of the
// classes `choice` takes.
[[gnu::always_inline]] inline std::uint64_t stopsOf(const unsigned char *from,
                                                    const unsigned char *end, unsigned first,
                                                    const StopChoice &choice)
{
    return windowBits(stopsAmong(laneMasksOf(from, end, chosenClasses(choice))), first);
}

// The window's masks one class at a time, for the tests that hold each against its definition.
inline StopMasks masksOf(const unsigned char *from, const unsigned char *end, unsigned first)
{
    const auto only = [&](unsigned bits) {
        const LaneMasks masks = laneMasksOf(from, end, bits);
        return windowBits(masks.chosen, first);
    };
    const LaneMasks none = laneMasksOf(from, end, 0);
    StopMasks masks;
    masks.blockTag = windowBits(none.blockTag, first);
    masks.doubled = windowBits(none.doubled, first);
    masks.pTag = only(kPTag);
    masks.fontTag = only(kFontTag);
    masks.markup = only(kMarkup);
    masks.quotedValue = only(kQuotedAfterLow | kQuotedAfterHigh);
    masks.faceValue = only(kFaceValue);
    masks.closing = only(kClosing);
    masks.ya = only(kYa);
    return masks;
}
