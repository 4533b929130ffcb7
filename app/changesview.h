#pragma once

#include "runchanges.h"

#include "engine/textencoding.h"

#include <QAbstractScrollArea>

#include <functional>
#include <string>

namespace app {

/// A run's changes side by side: the text before the run on the left, after it on the right,
/// changed rows tinted and the changed bytes within a row marked. Only the rows in sight are
/// read and drawn, so a page of any size opens at once. F7 and Shift+F7 go to the next and the
/// previous change.
class ChangesView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    /// The bytes of a line after the run, by its index.
    using AfterLine = std::function<std::string(std::uint64_t)>;

    ChangesView(RunChanges changes, std::vector<std::string_view> beforeLines, AfterLine afterLine,
                engine::TextEncoding encoding, QWidget *parent = nullptr);

    const RunChanges &changes() const { return m_changes; }
    /// The current row, marked at the view's edge; F7 and Shift+F7 move it.
    std::size_t currentRow() const { return m_current; }
    /// Makes `row` current and scrolls it into sight.
    void showRow(std::size_t row);

    void goToNextChange();
    void goToPreviousChange();

    /// The texts of a row as drawn, for a reader of the view (and its tests).
    QString beforeText(std::size_t row) const;
    QString afterText(std::size_t row) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::size_t topRow() const;
    int rowHeight() const;
    int visibleRows() const;
    void updateScrollRange();
    void drawLine(QPainter &painter, int x, int y, int width, std::string_view bytes,
                  std::size_t from, const std::vector<bool> *marks, const QColor &mark);

    RunChanges m_changes;
    std::vector<std::string_view> m_beforeLines;
    AfterLine m_afterLine;
    engine::TextEncoding m_encoding;
    std::size_t m_current = 0;
};

} // namespace app
