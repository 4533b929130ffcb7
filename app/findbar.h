#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace app {

/// The find and replace bar under the editor (object name "findBar"), hidden until asked for.
/// Searching starts at the editor's selection and goes round the text once; a match is
/// selected in the editor. The bar's own line says when the pattern is empty, when nothing was
/// found, when the search went round, and how many occurrences Replace all replaced. Replacing
/// is an edit of the user's, which the editor's undo takes back.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(QPlainTextEdit &editor, QWidget *parent = nullptr);

    /// Shows the bar for finding (`withReplace` also for replacing) and puts the keyboard focus
    /// into the pattern, which takes the editor's selection when that lies within one line.
    void open(bool withReplace);

    /// Selects the next (previous) occurrence, opening the bar when it is hidden.
    void findNext();
    void findPrevious();

    /// Replaces the selection when it is an occurrence, then selects the next one.
    void replaceOne();
    void replaceAll();

    /// Hides the bar and gives the editor the keyboard focus.
    void close();

    /// What the bar's line says; empty after a plain match.
    QString message() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find(bool forward);
    bool havePattern();
    Qt::CaseSensitivity caseSensitivity() const;
    void say(const QString &text);

    QPlainTextEdit &m_editor;
    QLineEdit *m_pattern;
    QPushButton *m_next;
    QPushButton *m_previous;
    QCheckBox *m_matchCase;
    QLabel *m_message;
    QToolButton *m_close;
    QLabel *m_replaceLabel;
    QWidget *m_replaceRow;
    QLineEdit *m_replacement;
    QPushButton *m_replace;
    QPushButton *m_replaceAll;
};

} // namespace app
