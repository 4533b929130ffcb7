#pragma once

#include "platform/shell.h"

#include <QStringList>

namespace testing_ui {

/// Shell that records the targets it is asked to open.
class RecordingShell : public platform::Shell
{
public:
    QStringList opened;
    void open(const QString &target) override { opened << target; }
};

} // namespace testing_ui
