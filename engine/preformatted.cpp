/*
 * Recognises where pre and textarea blocks open and close in a byte text, hopping from one '<' to
 * the next. findBlockOpening() reports the kind of block it met, and that value then goes to
 * findBlockEnd(), which looks only for the matching closing tag. No state is kept between calls,
 * and openings nested inside a block are not counted.
 */
#include "preformatted.h"

#include "bytetext.h"

namespace engine {

namespace {

constexpr FoldedLiteral kPreOpening("<pre");
constexpr FoldedLiteral kTextareaOpening("<textarea");
constexpr FoldedLiteral kPreClosing("</pre");
constexpr FoldedLiteral kTextareaClosing("</textarea");

// `tag` stands at text[at], its name whole, capitals folded.
bool tagAt(std::string_view text, std::size_t at, const FoldedLiteral &tag)
{
    if (!tag.matchesAt(text, at))
        return false;
    const std::size_t after = at + tag.text().size();
    // A name that runs on is another tag, so "<pre" must not match in "<prefix>"; the end of the
    // text ends a name too.
    return after == text.size() || !isTagNameByte(static_cast<unsigned char>(text[after]));
}

// The length of the name of `block`.
std::size_t nameLength(PreformattedBlock block)
{
    return (block == PreformattedBlock::Pre ? kPreOpening : kTextareaOpening).text().size() - 1;
}

} // namespace

PreformattedBlock blockOpensAt(std::string_view text, std::size_t at)
{
    if (at + 1 >= text.size() || text[at] != '<')
        return PreformattedBlock::None;
    if (tagAt(text, at, kPreOpening))
        return PreformattedBlock::Pre;
    if (tagAt(text, at, kTextareaOpening))
        return PreformattedBlock::Textarea;
    return PreformattedBlock::None;
}

bool blockClosesAt(std::string_view text, std::size_t at, PreformattedBlock block)
{
    if (block == PreformattedBlock::None)
        return false;
    return tagAt(text, at, block == PreformattedBlock::Pre ? kPreClosing : kTextareaClosing);
}

std::size_t findBlockOpening(std::string_view text, std::size_t from, PreformattedBlock &block)
{
    for (std::size_t at = text.find('<', from); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        // Overwritten at each '<', so it is None after a failed search, but keeps the caller's
        // value when no '<' is found at all.
        block = blockOpensAt(text, at);
        if (block != PreformattedBlock::None)
            return at;
    }
    return std::string_view::npos;
}

std::size_t findBlockEnd(std::string_view text, std::size_t from, PreformattedBlock block)
{
    for (std::size_t at = text.find('<', from); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        if (!blockClosesAt(text, at, block))
            continue;
        const std::size_t close = text.find('>', at);
        // Without a '>' the result is the position after the name, the 2 standing for "</":
        // "</pre" at 10 gives 10 + 2 + 3 = 15.
        return close == std::string_view::npos ? at + 2 + nameLength(block) : close + 1;
    }
    return std::string_view::npos;
}

} // namespace engine
