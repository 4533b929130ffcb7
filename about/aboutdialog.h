#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace platform {
class ClickLabel;
class Shell;
} // namespace platform

namespace about {

/// The about box (object name "AboutBox"): product name, version, author line, status and three
/// link labels whose clicks hand their targets to the desktop shell (the result is not examined).
/// Created for one showing and destroyed after it; keeps no state and touches no settings.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(platform::Shell &shell, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void openGospel();
    void mailTo();
    void openChurch();

private:
    platform::Shell &m_shell;
    QFrame *m_panAbout;
    QLabel *m_programIcon;
    QLabel *m_productName;
    QLabel *m_version;
    QLabel *m_author;
    platform::ClickLabel *m_gospel;
    QLabel *m_mail;
    platform::ClickLabel *m_email;
    QLabel *m_status;
    QLabel *m_freeware;
    platform::ClickLabel *m_church;
    QPushButton *m_btnOKabout;
};

} // namespace about
