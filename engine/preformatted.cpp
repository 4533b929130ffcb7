#include "preformatted.h"

#include "bytetext.h"

namespace engine {

namespace {

constexpr std::string_view kPre = "pre";
constexpr std::string_view kTextarea = "textarea";

// `name` stands at text[at] as a whole tag name, capitals folded.
bool nameAt(std::string_view text, std::size_t at, std::string_view name)
{
    if (!matchesFoldedAt(text, at, name))
        return false;
    const std::size_t after = at + name.size();
    return after == text.size() || !isTagNameByte(static_cast<unsigned char>(text[after]));
}

std::string_view nameOf(PreformattedBlock block)
{
    return block == PreformattedBlock::Pre ? kPre : kTextarea;
}

} // namespace

PreformattedBlock blockOpensAt(std::string_view text, std::size_t at)
{
    if (at + 1 >= text.size() || text[at] != '<')
        return PreformattedBlock::None;
    if (nameAt(text, at + 1, kPre))
        return PreformattedBlock::Pre;
    if (nameAt(text, at + 1, kTextarea))
        return PreformattedBlock::Textarea;
    return PreformattedBlock::None;
}

bool blockClosesAt(std::string_view text, std::size_t at, PreformattedBlock block)
{
    if (block == PreformattedBlock::None || at + 2 >= text.size() || text[at] != '<' ||
        text[at + 1] != '/')
        return false;
    return nameAt(text, at + 2, nameOf(block));
}

std::size_t findBlockOpening(std::string_view text, std::size_t from, PreformattedBlock &block)
{
    for (std::size_t at = text.find('<', from); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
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
        return close == std::string_view::npos ? at + 2 + nameOf(block).size() : close + 1;
    }
    return std::string_view::npos;
}

} // namespace engine
