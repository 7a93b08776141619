#pragma once

#include <QString>

#include <ostream>

// Readable QString values in assertion failures (gtest finds it by lookup in
// QString's namespace, the global one).
void PrintTo(const QString& text, std::ostream* os);
