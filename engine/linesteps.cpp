#include "linesteps.h"

#include "bytetext.h"
#include "inlinescanner.h"
#include "lineoptimizer.h"
#include "linestore.h"
#include "runrules.h"
#include "tagpasses.h"
#include "textlimit.h"

#include <algorithm>

namespace engine {

LineSteps::LineSteps(const RunRules &rules, std::uint64_t sizeLimit)
    : m_rules(rules), m_sizeLimit(sizeLimit), m_removeBlank(rules.isOn(Switch::ES))
{}

void LineSteps::step(LineStore &store, std::string_view source, bool tail,
                     const WorkedOutLine *ahead)
{
    ++m_lines;
    if (isBlank(source)) {
        if (m_removeBlank) {
            m_changed = true;
            store.drop();
            return;
        }
        store.keepAsRead(source);
        m_lastKept = {tail, tail && source.empty()};
        return;
    }

    std::string &work = m_work;
    if (m_state.pendingTag) {
        // The line continues a tag deleted on the line before: what follows the tag's '>' is
        // appended to the line above, which is then worked out again as a whole. With no line
        // above, the rest stays as the line itself.
        const std::string_view rest = continuedTagRest(source, m_state);
        if (store.takeLast(work)) {
            work += rest;
            tail = false;
        } else {
            work.assign(rest);
        }
        m_changed = true;
        ahead = nullptr; // worked out without what is joined now
    } else {
        if (ahead && !isClear(m_state))
            ahead = nullptr; // worked out from another state
        if (!ahead)
            work.assign(source);
    }

    LineRoom room;
    room.maxSize = roomIn(store);
    if (ahead) {
        // Worked out with more room than the line may have: the line is then worked out here,
        // to find where it stops.
        if (ahead->peakSize <= room.maxSize) {
            m_state = ahead->endState;
            m_changed = m_changed || ahead->result != source;
            keep(store, ahead->result, nullptr, tail);
            return;
        }
        work.assign(source);
    }
    if (!optimizeLine(work, m_state, m_rules, room))
        throw TextTooLargeError(m_lines, static_cast<std::int64_t>(room.stoppedRow) + 1,
                                m_sizeLimit);
    m_changed = m_changed || work != source;
    keep(store, work, &work, tail);
}

void LineSteps::skip(std::int64_t lines, const ScanState &state, const LastKept *last)
{
    m_lines += lines;
    m_state = state;
    if (last)
        m_lastKept = *last;
}

// A line that the passes emptied is removed under chkES; any other is kept, the bytes of
// `taking` (which holds the line) taken when there are any.
void LineSteps::keep(LineStore &store, std::string_view line, std::string *taking, bool tail)
{
    if (line.empty() && m_removeBlank) {
        store.drop();
        return;
    }
    m_lastKept = {tail, tail && line.empty()};
    if (taking)
        store.keepTaking(*taking);
    else
        store.keep(line);
}

// What the size limit leaves the current line, once the lines around it are counted.
std::size_t LineSteps::roomIn(const LineStore &store) const
{
    if (m_sizeLimit == kNoLimit)
        return LineRoom().maxSize;
    const std::uint64_t around = store.bytesAround();
    const std::uint64_t room = around < m_sizeLimit ? m_sizeLimit - around : 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(room, LineRoom().maxSize));
}

} // namespace engine
