#pragma once

#include "platform/shell.h"

#include <QStringList>

namespace testing_ui {

/// Shell that records the targets it is asked to open and the files it is asked to show in
/// the browser; `hasBrowser` off plays a desktop without one.
class RecordingShell : public platform::Shell
{
public:
    QStringList opened;
    QStringList browsed;
    bool hasBrowser = true;
    void open(const QString &target) override { opened << target; }
    bool showInBrowser(const QString &path) override
    {
        browsed << path;
        return hasBrowser;
    }
};

} // namespace testing_ui
