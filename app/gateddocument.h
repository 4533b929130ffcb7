#pragma once

#include "engine/documentlines.h"

#include <functional>

namespace app {

/// A document seen through a gate: reading goes straight through, and the first change made
/// through it opens the gate first. Opening runs `opening`; should that throw, the change is
/// not made and the gate stays shut, so the next change tries again.
class GatedDocument : public engine::DocumentLines
{
public:
    GatedDocument(engine::DocumentLines &document, std::function<void()> opening)
        : m_document(document), m_opening(std::move(opening))
    {}

    /// Opens the gate unless it is open already.
    void open()
    {
        if (m_open)
            return;
        m_opening();
        m_open = true;
    }

    int count() const override { return m_document.count(); }
    std::string line(int index) const override { return m_document.line(index); }
    std::vector<std::string> blocks() const override { return m_document.blocks(); }
    std::vector<std::string> copyLines() const override { return m_document.copyLines(); }
    std::string text() const override { return m_document.text(); }
    std::uint64_t wholeTextLength() const override { return m_document.wholeTextLength(); }

    void put(int index, std::string_view text) override
    {
        open();
        m_document.put(index, text);
    }
    void remove(int index) override
    {
        open();
        m_document.remove(index);
    }
    void replaceAll(std::vector<std::string> lines) override
    {
        open();
        m_document.replaceAll(std::move(lines));
    }
    void setBlocks(std::vector<std::string> blocks) override
    {
        open();
        m_document.setBlocks(std::move(blocks));
    }

private:
    engine::DocumentLines &m_document;
    std::function<void()> m_opening;
    bool m_open = false;
};

} // namespace app
