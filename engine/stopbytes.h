#pragma once

#include <cstddef>
#include <cstdint>

#include "bytetext.h"

namespace engine {

/// The bytes of a line at which the scanner's walk may have to stop, sixty-four at a time:
/// bit i of each mask stands for the byte at text[at + i]. Each class is told by the byte
/// itself and the bytes around it; a byte past the text's end counts as 0.
struct StopMasks
{
    /// '<' that may begin a tag whose block a walk tracks: "<sc", "<st", "<te" and "<pr", and
    /// the same after "</" (capitals folded).
    std::uint64_t blockTag = 0;
    std::uint64_t pTag = 0;    ///< '<' before p or P
    std::uint64_t fontTag = 0; ///< '<' before f or F
    std::uint64_t markup = 0;  ///< '<' before '!'
    std::uint64_t closing = 0; ///< '>'
    std::uint64_t doubled = 0; ///< a blank after a blank
    std::uint64_t ya = 0;      ///< byte 255
    /// '=' before '"', after a letter that ends a layout attribute's name (capitals folded).
    std::uint64_t quotedValue = 0;
    /// '=' after the letter that ends "face" (capitals folded).
    std::uint64_t faceValue = 0;

    bool operator==(const StopMasks &) const = default;
};

/// The classes of a '<' told by the three bytes after it, 0 standing for a byte past the
/// text's end: StopMasks' blockTag, pTag, fontTag and markup.
struct OpeningClasses
{
    bool blockTag, pTag, fontTag, markup;
};

constexpr OpeningClasses openingClassesOf(unsigned char after, unsigned char second,
                                          unsigned char third)
{
    // A block's name by its first two letters, folded: "sc", "st", "te" or "pr".
    const auto blockName = [](unsigned char first, unsigned char next) {
        const char a = searchFold(static_cast<char>(first));
        const char b = searchFold(static_cast<char>(next));
        return (a == 's' && (b == 'c' || b == 't')) || (a == 't' && b == 'e') ||
               (a == 'p' && b == 'r');
    };
    const char folded = searchFold(static_cast<char>(after));
    return {blockName(after, second) || (after == '/' && blockName(second, third)), folded == 'p',
            folded == 'f', after == '!'};
}

/// How many bytes one StopMasks covers: a 64-byte vector read from the byte before them, less
/// the three after them that tell the last ones apart.
inline constexpr std::size_t kStopWindow = 60;

/// The classes of the byte text[at] of a text of `size` bytes, as the bit 0 of each mask. The
/// byte before it is read; at 0 it counts as 0.
StopMasks stopClassesOf(const char *text, std::size_t at, std::size_t size);

/// The masks of the kStopWindow bytes from text[at] on, of a text of `size` bytes (`at` at least
/// 1 and less than `size`); bits past the text's end are clear. With vector instructions where
/// the build has them.
StopMasks stopMasksAt(const char *text, std::size_t at, std::size_t size);

/// The same, a byte at a time: the form that the vector one must agree with.
StopMasks stopMasksAtScalar(const char *text, std::size_t at, std::size_t size);

/// The classes of StopMasks that a walk stops at, each as a mask of all bits or none: blockTag
/// and doubled are always among them, these under the switches and the walk's state.
struct StopChoice
{
    std::uint64_t pTag = 0, fontTag = 0, markup = 0, quotedValue = 0, faceValue = 0, closing = 0,
                  ya = 0;
};

/// The bits of the chosen classes, in one mask.
inline std::uint64_t choose(const StopMasks &m, const StopChoice &choice)
{
    return m.blockTag | m.doubled | (m.pTag & choice.pTag) | (m.fontTag & choice.fontTag) |
           (m.markup & choice.markup) | (m.quotedValue & choice.quotedValue) |
           (m.faceValue & choice.faceValue) | (m.closing & choice.closing) | (m.ya & choice.ya);
}

/// choose(stopMasksAt(text, at, size), choice), in one step that never stores the classes one by
/// one.
std::uint64_t windowStopsAt(const char *text, std::size_t at, std::size_t size,
                            const StopChoice &choice);

/// The ways stopMasksAt() can work: it takes the widest one that the build and the processor
/// have.
enum class StopForm { Scalar, Sse2, Avx2, Avx512 };

/// True when `form` can run here: built in and, for the vector ones, had by the processor.
bool stopFormRuns(StopForm form);

/// stopMasksAt() in the given form, which must run here.
StopMasks stopMasksIn(StopForm form, const char *text, std::size_t at, std::size_t size);

/// windowStopsAt() in the given form, which must run here.
std::uint64_t windowStopsIn(StopForm form, const char *text, std::size_t at, std::size_t size,
                            const StopChoice &choice);

/// True when this build finds stop bytes with vector instructions; false in a build made with
/// QUORVEL_VECTOR_SCAN off, which takes the byte-at-a-time form everywhere.
bool stopSearchIsVectorized();

} // namespace engine
