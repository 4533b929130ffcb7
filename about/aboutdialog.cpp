/*
 * Lays out a small window of fixed size by absolute coordinates, with no layout object, so moving
 * one widget shifts no other. The constructor makes a framed panel, fills it with labels through
 * the helpers below and puts the OK button under it; Qt's parent links own these widgets. A click
 * on a link label reaches a slot that reads the label's text at that moment and passes it to the
 * shell, so the text shown is also the target opened. The window is centred anew at each showing.
 */
#include "aboutdialog.h"

#include "platform/clicklabel.h"
#include "platform/shell.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace about {

namespace {

// A label of fixed size, in its place.
QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &place)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    result->setGeometry(place);
    return result;
}

// A label that takes the size of its text, at its place's top left, so that no font cuts the
// text short.
QLabel *autoSizeLabel(QWidget *parent, const char *name, const QString &text, const QPoint &at)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    result->move(at);
    // Comes after the text is set, since the text decides the size; the corner set by move() stays
    // where it is.
    result->adjustSize();
    return result;
}

// A link label: blue, underlined, the pointing hand over it.
platform::ClickLabel *linkLabel(QWidget *parent, const char *name, const QRect &place)
{
    auto *result = new platform::ClickLabel(parent);
    result->setObjectName(QLatin1String(name));
    result->setGeometry(place);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    result->setPalette(palette);
    QFont font = result->font();
    font.setUnderline(true);
    result->setFont(font);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}

} // namespace

// The shell is kept by reference, so it must outlive the dialog.
AboutDialog::AboutDialog(platform::Shell &shell, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_shell(shell)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral(" О программе"));
    // Set before the labels are made: they take this font from their parent, and autoSizeLabel()
    // measures its text just once, on creation.
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(292, 212);

    m_panAbout = new QFrame(this);
    m_panAbout->setObjectName(QStringLiteral("panAbout"));
    // The panel ends at x 288 and y 177, which leaves 4 pixels at the right and room below for the
    // button, from y 184 to 209. The labels' places count from the panel's corner, not the
    // window's.
    m_panAbout->setGeometry(4, 8, 284, 169);
    // A lowered outer and a raised inner bevel.
    m_panAbout->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_panAbout->setLineWidth(1);

    m_programIcon = label(m_panAbout, "ProgramIcon", QString(), QRect(16, 8, 65, 57));
    m_programIcon->setPixmap(QPixmap(QStringLiteral(":/quorvel/quorvel.png")));
    // The picture is scaled to the label's 65 by 57 pixels, whatever its own size.
    m_programIcon->setScaledContents(true);

    m_productName =
        label(m_panAbout, "ProductName", QStringLiteral("Quorvel"), QRect(96, 16, 161, 17));
    m_version =
        autoSizeLabel(m_panAbout, "Version",
                      QStringLiteral("версия " QUORVEL_VERSION " от 11 Марта 2000г"), {96, 40});
    m_author = label(m_panAbout, "AuthorLine", QStringLiteral("Разработчики Quorvel"),
                     QRect(12, 70, 213, 19));
    m_author->setWordWrap(true);

    // The link texts are empty: a label without text shows nothing.
    m_gospel = linkLabel(m_panAbout, "Gospel", QRect(12, 100, 101, 19));
    m_mail = autoSizeLabel(m_panAbout, "mail", QStringLiteral("e-mail:"), {12, 118});
    m_email = linkLabel(m_panAbout, "Email", QRect(53, 118, 68, 19));
    m_status = autoSizeLabel(m_panAbout, "Status", QStringLiteral("Статус программы:"), {12, 136});
    m_freeware = autoSizeLabel(m_panAbout, "freeware", QStringLiteral("freeware"), {12, 150});
    QPalette fuchsia = m_freeware->palette();
    fuchsia.setColor(QPalette::WindowText, QColor(255, 0, 255));
    m_freeware->setPalette(fuchsia);
    m_church = linkLabel(m_panAbout, "Church", QRect(170, 140, 101, 21));
    m_church->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_btnOKabout = new QPushButton(QStringLiteral("OK"), this);
    m_btnOKabout->setObjectName(QStringLiteral("btnOKabout"));
    m_btnOKabout->setGeometry(112, 184, 75, 25);
    m_btnOKabout->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_btnOKabout->setDefault(true);

    connect(m_btnOKabout, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_gospel, &platform::ClickLabel::clicked, this, &AboutDialog::openGospel);
    connect(m_email, &platform::ClickLabel::clicked, this, &AboutDialog::mailTo);
    connect(m_church, &platform::ClickLabel::clicked, this, &AboutDialog::openChurch);
}

void AboutDialog::showEvent(QShowEvent *event)
{
    // On a free area of 1920 by 1040 at the origin, the centre (959, 519) less the window's own
    // (145, 105) puts the corner at (814, 414). Without a screen the window stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void AboutDialog::openGospel()
{
    m_shell.open(m_gospel->text());
}

void AboutDialog::mailTo()
{
    m_shell.open(QStringLiteral("mailto:") + m_email->text());
}

void AboutDialog::openChurch()
{
    m_shell.open(m_church->text());
}

} // namespace about
