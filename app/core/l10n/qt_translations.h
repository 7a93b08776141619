#pragma once

namespace orvanta {

// Qt's own texts (the file, print and colour dialogs, a line edit's menu) in
// the app's language: Persian from the system's Qt translations when they
// are installed, else Qt's English.
void applyQtTranslations(bool persian);

} // namespace orvanta
