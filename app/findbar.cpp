/*
 * Builds the find and replace bar and drives the search in the editor. A command first checks that
 * there is a pattern, then hands the document, the pattern and the case setting to the search
 * functions and reports the outcome on the bar's line. The editor's text cursor is the only search
 * position: a match becomes the selection, the next search starts from it, and a single
 * replacement acts on it.
 */
#include "findbar.h"

#include "textsearch.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>

namespace app {

namespace {

// Returns the widget with its own type, so that creating and naming it fit in one expression.
template <typename Widget> Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton *barButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    // With TabFocus a click leaves the keyboard focus where it was, in the pattern or the editor;
    // Tab still reaches the button.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

FindBar::FindBar(QPlainTextEdit &editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("findBar"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(2);

    auto *findLabel = named(new QLabel(QStringLiteral("Найти:"), this), "labFind");
    m_pattern = named(new QLineEdit(this), "editFind");
    findLabel->setBuddy(m_pattern);
    m_next = barButton("btnFindNext", QStringLiteral("Далее"), this);
    m_previous = barButton("btnFindPrevious", QStringLiteral("Назад"), this);
    m_matchCase = named(new QCheckBox(QStringLiteral("Учитывать регистр"), this), "chkMatchCase");
    m_message = named(new QLabel(this), "labFindResult");
    // The ignored width lets a long message be cut off instead of widening the bar and its window.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_close = named(new QToolButton(this), "btnFindClose");
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Закрыть"));

    auto *findRow = named(new QWidget(this), "findRow");
    auto *findLayout = new QHBoxLayout(findRow);
    findLayout->setContentsMargins(0, 0, 0, 0);
    findLayout->addWidget(m_next);
    findLayout->addWidget(m_previous);
    findLayout->addWidget(m_matchCase);
    findLayout->addWidget(m_message, 1);
    findLayout->addWidget(m_close);

    // This row holds both replace buttons, so hiding it hides them too; the label and the input
    // sit in the grid and open() has to switch them separately.
    m_replaceRow = named(new QWidget(this), "replaceRow");
    m_replaceLabel = named(new QLabel(QStringLiteral("Заменить на:"), this), "labReplace");
    m_replacement = named(new QLineEdit(this), "editReplace");
    m_replaceLabel->setBuddy(m_replacement);
    m_replace = barButton("btnReplace", QStringLiteral("Заменить"), m_replaceRow);
    m_replaceAll = barButton("btnReplaceAll", QStringLiteral("Заменить все"), m_replaceRow);
    auto *replaceLayout = new QHBoxLayout(m_replaceRow);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->addWidget(m_replace);
    replaceLayout->addWidget(m_replaceAll);
    replaceLayout->addStretch(1);

    layout->addWidget(findLabel, 0, 0);
    layout->addWidget(m_pattern, 0, 1);
    layout->addWidget(findRow, 0, 2);
    layout->addWidget(m_replaceLabel, 1, 0);
    layout->addWidget(m_replacement, 1, 1);
    layout->addWidget(m_replaceRow, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);

    connect(m_next, &QPushButton::clicked, this, &FindBar::findNext);
    connect(m_previous, &QPushButton::clicked, this, &FindBar::findPrevious);
    connect(m_replace, &QPushButton::clicked, this, &FindBar::replaceOne);
    connect(m_replaceAll, &QPushButton::clicked, this, &FindBar::replaceAll);
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);
    connect(m_replacement, &QLineEdit::returnPressed, this, &FindBar::replaceOne);
    // Tab goes from the pattern to the replacement, then to the buttons.
    setTabOrder(m_pattern, m_replacement);
    setTabOrder(m_replacement, m_next);
    // Enter finds the next occurrence, Shift+Enter the previous one.
    m_pattern->installEventFilter(this);

    // An explicit hide keeps the bar from appearing together with its parent.
    hide();
}

void FindBar::open(bool withReplace)
{
    const QTextCursor selection = m_editor.textCursor();
    // Both ends must lie in the block of the cursor. A block at position 10 with 5 characters
    // contains 10 to 15, so a selection from 10 to 15 is taken, while one from 10 to 16 includes
    // the line break and leaves the former pattern in place.
    if (selection.hasSelection() && selection.block().contains(selection.selectionStart()) &&
        selection.block().contains(selection.selectionEnd()))
        m_pattern->setText(selection.selectedText());
    for (QWidget *part :
         std::initializer_list<QWidget *>{m_replaceLabel, m_replacement, m_replaceRow})
        part->setVisible(withReplace);
    say({});
    show();
    m_pattern->setFocus();
    m_pattern->selectAll();
}

void FindBar::findNext()
{
    find(true);
}

void FindBar::findPrevious()
{
    find(false);
}

void FindBar::close()
{
    hide();
    m_editor.setFocus();
}

QString FindBar::message() const
{
    return m_message->text();
}

void FindBar::find(bool forward)
{
    // Shown before the pattern is checked, so that the request to type one can be seen.
    if (!isVisible())
        show();
    if (!havePattern())
        return;
    const SearchResult result =
        findText(*m_editor.document(), m_pattern->text(), m_editor.textCursor(),
                 forward ? SearchDirection::Forward : SearchDirection::Backward, caseSensitivity());
    // A null cursor means no match; the editor's selection then stays as it was.
    if (result.match.isNull()) {
        say(QStringLiteral("Не найдено"));
        return;
    }
    // The selected match is where the next call starts, so repeated calls step from one occurrence
    // to the next.
    m_editor.setTextCursor(result.match);
    m_editor.ensureCursorVisible();
    if (!result.wrapped)
        say({});
    else if (forward)
        say(QStringLiteral("Достигнут конец, поиск продолжен с начала"));
    else
        say(QStringLiteral("Достигнуто начало, поиск продолжен с конца"));
}

// With "cat" to be replaced and nothing selected, the first call only selects the next "cat"; the
// second replaces it and selects the one after, so the user sees each occurrence before it
// changes.
void FindBar::replaceOne()
{
    if (!havePattern())
        return;
    QTextCursor cursor = m_editor.textCursor();
    if (selectionMatches(cursor, m_pattern->text(), caseSensitivity())) {
        cursor.insertText(m_replacement->text());
        // The cursor now stands behind the inserted text, so findNext goes on after it: replacing
        // "a" with "aa" does not meet the new text at once.
        m_editor.setTextCursor(cursor);
    }
    findNext();
}

void FindBar::replaceAll()
{
    if (!havePattern())
        return;
    // The qualifier is needed, as the plain name would find this member function first.
    const int count = app::replaceAll(*m_editor.document(), m_pattern->text(),
                                      m_replacement->text(), caseSensitivity());
    say(count == 0 ? QStringLiteral("Не найдено")
                   : QStringLiteral("Заменено: ") + QString::number(count));
}

// Guards the search and replace commands: an empty pattern puts the request and the focus into the
// bar, and the caller must then return without touching the text.
bool FindBar::havePattern()
{
    if (!m_pattern->text().isEmpty())
        return true;
    say(QStringLiteral("Введите текст для поиска"));
    m_pattern->setFocus();
    return false;
}

Qt::CaseSensitivity FindBar::caseSensitivity() const
{
    return m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

void FindBar::say(const QString &text)
{
    m_message->setText(text);
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    // Keys that a focused child does not take travel up to here, so Escape typed in either line
    // edit closes the bar.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pattern && event->type() == QEvent::KeyPress) {
        // The key itself is read because returnPressed does not tell whether Shift was held.
        // Key_Return is the main key and Key_Enter the keypad's; returning true keeps both from
        // the line edit.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app
