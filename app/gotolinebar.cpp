/*
 * Moves the editor's caret to a line typed by number. The bar offers the caret's own line, brings
 * the typed number into the document's range, and then either closes or stays open with a message.
 * Numbers shown to the user start at 1 while the document's blocks start at 0, so 1 is added or
 * taken away wherever one becomes the other.
 */
#include "gotolinebar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>

namespace app {

namespace {

// A block's length counts its separator, so an empty last block has length 1. The text "a", break,
// "b", break has three blocks and counts as 2 lines; an empty document keeps its one block, so the
// result is at least 1.
int lineCountOf(const QTextDocument &document)
{
    const int blocks = document.blockCount();
    return blocks > 1 && document.lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

} // namespace

GoToLineBar::GoToLineBar(QPlainTextEdit &editor, QWidget *parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("goToLineBar"));
    auto *label = new QLabel(QStringLiteral("Перейти к строке:"), this);
    label->setObjectName(QStringLiteral("labGoToLine"));
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("editLineNumber"));
    m_number->setMaxLength(10);
    label->setBuddy(m_number);
    m_go = new QPushButton(QStringLiteral("Перейти"), this);
    m_go->setObjectName(QStringLiteral("btnGoToLine"));
    m_go->setAutoDefault(false);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("labGoToLineResult"));
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("btnGoToLineClose"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Закрыть"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label);
    layout->addWidget(m_number);
    layout->addWidget(m_go);
    layout->addWidget(m_message, 1);
    layout->addWidget(m_close);

    connect(m_number, &QLineEdit::returnPressed, this, &GoToLineBar::go);
    connect(m_go, &QPushButton::clicked, this, &GoToLineBar::go);
    connect(m_close, &QToolButton::clicked, this, &GoToLineBar::close);
    hide();
}

void GoToLineBar::open()
{
    m_number->setText(QString::number(m_editor.textCursor().blockNumber() + 1));
    m_message->clear();
    show();
    m_number->setFocus();
    m_number->selectAll();
}

void GoToLineBar::go()
{
    bool isNumber = false;
    // The input takes ten characters, and 9999999999 would not fit a 32-bit int; the value is
    // narrowed only after clamping. Empty text fails the conversion as letters do.
    const qlonglong wanted = m_number->text().trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        m_message->setText(QStringLiteral("Введите номер строки"));
        m_number->setFocus();
        return;
    }
    const int lines = lineCountOf(*m_editor.document());
    // With 50 lines, 0 becomes 1 and 80 becomes 50, which is block 49, so the block looked up
    // below exists.
    const int line = static_cast<int>(std::clamp<qlonglong>(wanted, 1, lines));
    m_editor.setTextCursor(QTextCursor(m_editor.document()->findBlockByNumber(line - 1)));
    m_editor.centerCursor();
    // The number typed is compared, not the clamped one, which never exceeds the count.
    if (wanted > lines) {
        m_message->setText(QStringLiteral("Строк в документе: ") + QString::number(lines));
        m_number->setText(QString::number(line));
        m_number->selectAll();
        return;
    }
    close();
}

void GoToLineBar::close()
{
    hide();
    m_editor.setFocus();
}

QString GoToLineBar::message() const
{
    return m_message->text();
}

void GoToLineBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace app
