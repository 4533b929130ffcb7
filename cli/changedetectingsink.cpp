/*
 * Compares output with the original as it arrives and keeps only its length, since bytes in common
 * can be replayed from the original once a difference or finish() releases them.
 */
#include "changedetectingsink.h"

namespace cli {

void ChangeDetectingSink::write(std::string_view bytes)
{
    // substr stops at the original's end, so output that outgrows it compares unequal here.
    if (!m_passedOn && m_original.substr(m_size, bytes.size()) != bytes) {
        m_changed = true;
        passOn();
    }
    if (m_passedOn)
        pass(bytes);
    m_size += bytes.size();
}

void ChangeDetectingSink::restart()
{
    if (m_passedOn)
        m_target.restart();
    m_passedOn = false;
    m_changed = false;
    m_size = 0;
    m_lines = LineTally();
}

void ChangeDetectingSink::finish(bool evenUnchanged)
{
    if (!m_passedOn && m_size != m_original.size())
        m_changed = true;
    if (!m_passedOn && (m_changed || evenUnchanged))
        passOn();
}

// The output so far is the original's beginning: that goes first.
void ChangeDetectingSink::passOn()
{
    m_passedOn = true;
    if (m_size > 0)
        pass(m_original.substr(0, m_size));
}

void ChangeDetectingSink::pass(std::string_view bytes)
{
    m_target.write(bytes);
    if (m_countsLines)
        m_lines.add(bytes);
}

} // namespace cli
