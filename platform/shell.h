#pragma once

#include <QString>

namespace platform {

/// The desktop's programs: the default action for a link, and the user's web browser.
class Shell
{
public:
    virtual ~Shell() = default;

    /// Opens a local file path or a URL ("http://...", "mailto:...") with the desktop's
    /// default handler. Its outcome is not reported.
    virtual void open(const QString &target) = 0;

    /// Shows the local file at the full path `path` in the user's web browser (see
    /// webBrowserCommand). False when no browser is found or it cannot be started.
    virtual bool showInBrowser(const QString &path) = 0;
};

/// Shell through xdg-open (QDesktopServices where that is missing) and the desktop entry of
/// the default web browser. The programs it starts get the user's environment
/// (userEnvironment()).
class DesktopShell : public Shell
{
public:
    void open(const QString &target) override;
    bool showInBrowser(const QString &path) override;
};

} // namespace platform
