#pragma once

#include <QString>

namespace platform {

/// The desktop's "open with the default action" request. Its outcome is not reported.
class Shell
{
public:
    virtual ~Shell() = default;

    /// Opens a local file path or a URL ("http://...", "mailto:...") with the desktop's
    /// default handler.
    virtual void open(const QString &target) = 0;
};

/// Shell through QDesktopServices.
class DesktopShell : public Shell
{
public:
    void open(const QString &target) override;
};

} // namespace platform
