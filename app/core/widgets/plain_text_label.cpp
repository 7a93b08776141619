#include "core/widgets/plain_text_label.h"

#include <QLabel>

namespace orvanta {

QLabel* plainTextLabel(const QString& text, const char* textStyle, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    if (textStyle)
        label->setProperty("textStyle", QString::fromLatin1(textStyle));
    return label;
}

} // namespace orvanta
