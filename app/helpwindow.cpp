/*
 * Shows the manual in a text browser inside a modeless dialog. The page is loaded once, on
 * construction, from the program's own resources.
 */
#include "helpwindow.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace app {

HelpWindow::HelpWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Справка Quorvel"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("helpText"));
    m_text->setOpenLinks(true);
    m_text->setOpenExternalLinks(false);
    m_text->setSource(QUrl(QStringLiteral("qrc:/quorvel/help/manual.html")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    resize(640, 560);
}

// The source is not set again, so the reader comes back to the page last read.
void HelpWindow::showManual()
{
    show();
    raise();
    activateWindow();
}

} // namespace app
