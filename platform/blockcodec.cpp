#include "blockcodec.h"

#include "textcodec.h"

#include "engine/workpool.h"

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

// Below this many characters (or bytes) a part is not worth a thread.
constexpr qsizetype kPartSize = qsizetype(1) << 20;

std::size_t partsFor(qsizetype size)
{
    const auto most = static_cast<qsizetype>(engine::WorkPool::shared().helperCount()) + 1;
    return static_cast<std::size_t>(std::clamp<qsizetype>(size / kPartSize, 1, most));
}

// Puts the blocks of `text` from `block` on, as many as its separators plus one.
void encodeInto(engine::TextEncoding encoding, QStringView text, QChar separator,
                std::string *block)
{
    for (;; ++block) {
        const qsizetype end = text.indexOf(separator);
        *block = encodeText(encoding, text.first(end < 0 ? text.size() : end));
        if (end < 0)
            return;
        text = text.sliced(end + 1);
    }
}

} // namespace

std::vector<std::string> encodeBlocks(engine::TextEncoding encoding, QStringView text,
                                      QChar separator)
{
    const std::size_t parts = partsFor(text.size());
    std::vector<std::string> blocks;
    if (parts == 1) {
        blocks.resize(static_cast<std::size_t>(text.count(separator)) + 1);
        encodeInto(encoding, text, separator, blocks.data());
        return blocks;
    }
    // The parts are cut at separators, so each holds whole blocks: those of "a|b" are those
    // of "a" followed by those of "b".
    std::vector<QStringView> pieces;
    qsizetype begin = 0;
    for (std::size_t i = 1; i < parts; ++i) {
        const qsizetype at =
            text.indexOf(separator, std::max(begin, text.size() / qsizetype(parts) * qsizetype(i)));
        if (at < 0)
            break;
        pieces.push_back(text.sliced(begin, at - begin));
        begin = at + 1;
    }
    pieces.push_back(text.sliced(begin));
    // Each part's blocks go straight to their place, once the parts have counted them.
    std::vector<std::size_t> firsts(pieces.size() + 1, 0);
    engine::workInPieces(pieces.size(), [&](std::size_t i) {
        firsts[i + 1] = static_cast<std::size_t>(pieces[i].count(separator)) + 1;
    });
    for (std::size_t i = 0; i < pieces.size(); ++i)
        firsts[i + 1] += firsts[i];
    blocks.resize(firsts.back());
    engine::workInPieces(pieces.size(), [&](std::size_t i) {
        encodeInto(encoding, pieces[i], separator, &blocks[firsts[i]]);
    });
    return blocks;
}

QString decodeBlocks(engine::TextEncoding encoding, const std::vector<std::string> &blocks,
                     std::size_t skipFirst, QChar separator)
{
    std::size_t size = 0;
    for (const std::string &block : blocks)
        size += block.size() + 1;
    // Parts of about as many blocks each, decoded on their own and joined in order.
    const std::size_t parts =
        std::min(partsFor(static_cast<qsizetype>(size)), std::max<std::size_t>(blocks.size(), 1));
    std::vector<QString> decoded(parts);
    engine::workInPieces(parts, [&](std::size_t part) {
        const std::size_t from = blocks.size() * part / parts;
        const std::size_t to = blocks.size() * (part + 1) / parts;
        QString &text = decoded[part];
        std::size_t partSize = 0;
        for (std::size_t i = from; i < to; ++i)
            partSize += blocks[i].size() + 1;
        text.reserve(static_cast<qsizetype>(partSize));
        for (std::size_t i = from; i < to; ++i) {
            if (i > from)
                text += separator;
            std::string_view bytes = blocks[i];
            if (i == 0)
                bytes.remove_prefix(std::min(skipFirst, bytes.size()));
            text += decodeText(encoding, bytes);
        }
    });
    if (parts == 1)
        return std::move(decoded.front());
    QString text;
    text.reserve(static_cast<qsizetype>(size));
    for (std::size_t part = 0; part < parts; ++part) {
        if (part > 0)
            text += separator;
        text += decoded[part];
    }
    return text;
}

} // namespace platform
