// The line cursor against a plain model of it: the text before p and the text from p on, each
// a string, on many generated runs of its verbs over lines that stand after other text.

#include "engine/linecursor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

using namespace engine;

namespace {

// What a cursor holds, written the obvious way.
struct CursorModel
{
    std::string head, tail;

    // Offset 0 is the first byte of the tail and -1 the last byte of the head. With head "ab" and
    // tail "cd", at(-2) is 'a' and at(1) is 'd', while at(-3) and at(2) fall outside and give -1.
    // Bytes are widened as unsigned, so 0xFF gives 255 and cannot be taken for that -1.
    int at(std::ptrdiff_t offset) const
    {
        if (offset < 0) {
            const auto back = static_cast<std::size_t>(-offset);
            return back <= head.size() ? static_cast<unsigned char>(head[head.size() - back]) : -1;
        }
        const auto ahead = static_cast<std::size_t>(offset);
        return ahead < tail.size() ? static_cast<unsigned char>(tail[ahead]) : -1;
    }
};

std::string describe(const CursorModel &model, const std::string &verbs)
{
    return "verbs [" + verbs + "] head [" + model.head + "] tail [" + model.tail + "]";
}

} // namespace

// Each step applies one random verb to the cursor and to the model, then compares what both
// report. The seed is fixed, so a failing round comes back on the next run, and its verb log shows
// the steps that led to it.
TEST(LineCursor, AgreesWithAPlainModelOnGeneratedVerbs)
{
    std::mt19937 random(11);
    // n must not be 0, which is why the verbs that pick an offset in the tail leave early when it
    // is empty.
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int round = 0; round < 4000; ++round) {
        // Often nothing stands before the line, so the cursor also starts at the very beginning of
        // the buffer.
        const std::string before(pick(3) == 0 ? 0 : pick(40), 'b');
        std::string line(pick(120), '\0');
        for (char &c : line)
            c = static_cast<char>('a' + pick(26));
        std::string text = before + line;
        LineCursor cursor(text, before.size());
        CursorModel model{"", line};
        std::string verbs;
        // The bytes of the line's buffer as they were when the cursor last forgot its rewrites:
        // those from p on that it does not name as rewritten must still be so.
        std::string unread = text.substr(before.size());
        for (int step = 0; step < 60; ++step) {
            // Capitals stand out from the lower-case line in a failure message, showing which
            // bytes the cursor wrote.
            const char c = static_cast<char>('A' + pick(26));
            switch (pick(11)) {
            case 0:
                // A verb that cannot apply is left out of the log, but the checks after the switch
                // still run.
                if (model.tail.empty())
                    break;
                verbs += 'a';
                cursor.advance();
                model.head += model.tail[0];
                model.tail.erase(0, 1);
                break;
            case 1: {
                // The range includes the whole tail, so the cursor can land on the line's end, and
                // 0, which must change nothing.
                const std::size_t count = pick(model.tail.size() + 1);
                verbs += "A" + std::to_string(count);
                cursor.advanceBy(count);
                model.head += model.tail.substr(0, count);
                model.tail.erase(0, count);
                break;
            }
            case 2:
                if (model.head.empty())
                    break;
                verbs += 'k';
                cursor.back();
                model.tail.insert(0, 1, model.head.back());
                model.head.pop_back();
                break;
            case 3: {
                // The count may exceed what is left of the line: erasing 5 from a tail of 2 must
                // just empty it.
                const std::size_t count = pick(6);
                verbs += "e" + std::to_string(count);
                cursor.erase(count);
                model.tail.erase(0, std::min(count, model.tail.size()));
                break;
            }
            case 4: {
                if (model.tail.empty())
                    break;
                const std::size_t offset = pick(std::min<std::size_t>(model.tail.size(), 12));
                verbs += "E" + std::to_string(offset);
                cursor.eraseAt(offset);
                model.tail.erase(offset, 1);
                break;
            }
            case 5:
                if (model.head.empty())
                    break;
                verbs += 'B';
                cursor.eraseBefore();
                model.head.pop_back();
                break;
            case 6:
                verbs += std::string("i") + c;
                cursor.insertBefore(c);
                model.head += c;
                break;
            case 7: {
                if (model.tail.empty())
                    break;
                const std::size_t offset = pick(model.tail.size());
                verbs += "s" + std::to_string(offset) + c;
                cursor.set(offset, c);
                model.tail[offset] = c;
                break;
            }
            case 8:
                verbs += 'f';
                cursor.forgetRewrites();
                // Taken from the raw buffer, not from the model, since the two may differ until
                // finish().
                unread = text.substr(before.size());
                break;
            case 9:
                // The head's bytes are compared only when this verb is drawn; the checks after the
                // switch look at its size and last byte.
                ASSERT_EQ(cursor.head(), model.head) << describe(model, verbs);
                break;
            default:
                for (std::ptrdiff_t offset = -4; offset <= 4; ++offset)
                    ASSERT_EQ(cursor.at(offset), model.at(offset))
                        << "at " << offset << ", " << describe(model, verbs);
                break;
            }
            ASSERT_EQ(cursor.tail(), model.tail) << describe(model, verbs);
            ASSERT_EQ(cursor.headSize(), model.head.size()) << describe(model, verbs);
            // Positions count from 1: with an empty head the cursor stands at 1.
            ASSERT_EQ(cursor.position(), model.head.size() + 1) << describe(model, verbs);
            ASSERT_EQ(cursor.length(), model.head.size() + model.tail.size())
                << describe(model, verbs);
            ASSERT_EQ(cursor.at(-1), model.at(-1)) << describe(model, verbs);
            // Both values are offsets from the line's start in the buffer. Bytes from the larger
            // one on must equal the snapshot; when rewrittenTo() is the largest size_t, nothing is
            // compared.
            const std::size_t from = std::max(cursor.rewrittenTo(), cursor.bufferBefore());
            if (cursor.rewrittenTo() != static_cast<std::size_t>(-1) && from < unread.size()) {
                ASSERT_EQ(std::string_view(text).substr(before.size() + from, unread.size() - from),
                          std::string_view(unread).substr(from))
                    << "unnamed rewrite ahead, " << describe(model, verbs);
            }
        }
        // Only from here on is the text expected to read as head and tail joined, with the bytes
        // before the line untouched.
        cursor.finish();
        ASSERT_EQ(text, before + model.head + model.tail) << describe(model, verbs);
    }
}
