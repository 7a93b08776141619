/*
 * Stacks a title and, if one was given, a muted subtitle in a column with fixed space above and
 * below.
 */
#include "core/widgets/form_section_title.h"

#include "core/widgets/ui.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvanta {

FormSectionTitle::FormSectionTitle(const QString& title, std::optional<QString> subtitle, QWidget* parent)
    : QWidget(parent)
    , m_title(ui::label(title, ui::TextStyle::titleSmall, this))
{
    setObjectName(QStringLiteral("formSectionTitle"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, spaceAbove, 0, spaceBelow);
    column->setSpacing(0);
    m_title->setObjectName(QStringLiteral("formSectionTitleText"));
    column->addWidget(m_title);
    // This tests for a missing subtitle, not an empty one; the zero-width space below gives an
    // empty text its line.
    if (!subtitle)
        return;
    column->addSpacing(subtitleGap);
    // Rich text only for the line height: the caller's text is escaped, so it
    // still shows as typed.
    m_subtitle = ui::mutedLabel({}, ui::TextStyle::bodySmall, this);
    m_subtitle->setObjectName(QStringLiteral("formSectionSubtitle"));
    m_subtitle->setTextFormat(Qt::RichText);
    // Escaping comes before the line breaks are put in, or the <br> tags would show as text. The
    // subtitle is filled in last, so a "%1" typed in it stays as it is.
    m_subtitle->setText(QStringLiteral("<div style=\"line-height:%1%\">%2&#8203;</div>")
                            .arg(subtitleLineHeightPercent)
                            .arg(subtitle->toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"))));
    m_subtitle->setAccessibleName(*subtitle);
    column->addWidget(m_subtitle);
}

} // namespace orvanta
