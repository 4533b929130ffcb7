#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace app {

/// The go-to-line bar under the editor (object name "goToLineBar"), hidden until asked for.
/// Lines count from 1, and an empty line after a break at the very end is none; a number past
/// the last line goes to the last line and the bar says how many lines there are, a number
/// below 1 goes to the first.
class GoToLineBar : public QWidget
{
    Q_OBJECT

public:
    explicit GoToLineBar(QPlainTextEdit &editor, QWidget *parent = nullptr);

    /// Shows the bar with the caret's line number selected and the keyboard focus in it.
    void open();

    /// Moves the caret to the start of the line typed; closes the bar unless it has something
    /// to say.
    void go();

    /// Hides the bar and gives the editor the keyboard focus.
    void close();

    QString message() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPlainTextEdit &m_editor;
    QLineEdit *m_number;
    QPushButton *m_go;
    QLabel *m_message;
    QToolButton *m_close;
};

} // namespace app
