#pragma once

#include <QDialog>

class QTextBrowser;

namespace app {

/// The manual (object name "HelpWindow"): a short Russian guide shipped in the program, shown
/// beside the main window, which it does not block. Its links lead within the manual.
class HelpWindow : public QDialog
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);

    /// Shows the window, or brings it to the front when it is shown already.
    void showManual();

private:
    QTextBrowser *m_text;
};

} // namespace app
