#pragma once

#include <QString>

#include <string_view>

/// `ProgramFolder`: the folder of the executable at `executablePath` with its trailing "/",
/// that is the path up to and including its last "/".
QString programFolderOf(std::string_view executablePath);
