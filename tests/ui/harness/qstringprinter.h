#pragma once

#include <QString>

#include <ostream>

/// Lets gtest show a QString (and a QStringList, element by element) as readable text in
/// failure messages instead of its raw bytes. Found by argument-dependent lookup, so it lives
/// in QString's namespace.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
