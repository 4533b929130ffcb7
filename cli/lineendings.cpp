#include "lineendings.h"

#include <algorithm>

namespace cli {

namespace {

// Appends `bytes` to `out` with each CR LF as LF; a CR that ends `bytes` is left out and
// `heldCr` set, since an LF may follow in the next piece. A CR held from before comes first.
void appendLfBreaks(std::string_view bytes, std::string &out, bool &heldCr)
{
    if (heldCr && !bytes.starts_with('\n'))
        out += '\r';
    heldCr = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t cr = std::min(bytes.find('\r', at), bytes.size());
        out.append(bytes, at, cr - at);
        if (cr == bytes.size())
            break;
        if (cr + 1 == bytes.size()) {
            heldCr = true;
            break;
        }
        if (bytes[cr + 1] != '\n')
            out += '\r';
        at = cr + 1;
    }
}

} // namespace

bool keepsLfBreaks(std::string_view bytes)
{
    return bytes.find('\r') == std::string_view::npos;
}

void writeLfBreaks(std::string &text)
{
    std::string converted;
    converted.reserve(text.size());
    bool heldCr = false;
    appendLfBreaks(text, converted, heldCr);
    if (heldCr)
        converted += '\r';
    text.swap(converted);
}

void LfSink::write(std::string_view bytes)
{
    m_piece.clear();
    appendLfBreaks(bytes, m_piece, m_heldCr);
    if (!m_piece.empty())
        m_target.write(m_piece);
}

void LfSink::restart()
{
    m_heldCr = false;
    m_target.restart();
}

void LfSink::finish()
{
    if (m_heldCr)
        m_target.write("\r");
    m_heldCr = false;
}

} // namespace cli
