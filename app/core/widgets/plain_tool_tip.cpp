#include "core/widgets/plain_tool_tip.h"

#include <QTextDocument>

namespace orvanta::ui {

QString plainToolTip(const QString& text)
{
    // Text Qt takes for plain stays as it is; the rest becomes markup that
    // shows it literally (escaped, its line breaks kept).
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace orvanta::ui
