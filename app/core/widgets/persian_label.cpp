#include "core/widgets/persian_label.h"

#include <QLabel>

namespace orvanta::onboarding {

namespace {

// "@BotFather" inside Persian text would show its "@" on the wrong side: a
// left-to-right mark ties the sign to the name that follows it.
QString forDisplay(QString text)
{
    for (qsizetype i = text.indexOf(QLatin1Char('@')); i >= 0; i = text.indexOf(QLatin1Char('@'), i + 2)) {
        if (i + 1 < text.size() && text.at(i + 1).isLetterOrNumber() && text.at(i + 1).unicode() < 0x80)
            text.insert(i, QChar(0x200E));
        else
            --i;
    }
    return text;
}

} // namespace

QLabel* persianLabel(const QString& text, ui::TextStyle style, Tone tone)
{
    QLabel* label = tone == Tone::muted ? ui::mutedLabel(QString(), style) : ui::label(QString(), style);
    // Qt places a wrapped plain-text line of right-to-left text a space too
    // far left, so a line that nearly fills the label loses the end of its
    // last word at the left edge; the rich-text layout places it right. The
    // text is escaped and still shows as written.
    QString html = forDisplay(text).toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}

} // namespace orvanta::onboarding
