#include "features/channels/widgets/keyword_form_parts.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/ui.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta {

QString keyword_text::pick(const QString& fa, const QString& en)
{
    return AppFormatters::isFa() ? fa : en;
}

KeywordSwitchRow keywordSwitchRow(const QString& title, const QString& line, const QString& objectName, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    auto* check = new QCheckBox(title, widget);
    check->setObjectName(objectName);
    column->addWidget(check);
    QLabel* label = ui::mutedLabel(line, ui::TextStyle::bodySmall, widget);
    label->setObjectName(objectName + QStringLiteral("Line"));
    label->setWordWrap(true);
    label->setVisible(!line.isEmpty());
    column->addWidget(label);
    return {widget, check, label};
}

ExpansionSection::ExpansionSection(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
    , m_header(new QToolButton(this))
    , m_subtitle(ui::mutedLabel(subtitle, ui::TextStyle::bodySmall, this))
    , m_body(new QWidget(this))
    , m_bodyLayout(new QVBoxLayout(m_body))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    m_header->setObjectName(QStringLiteral("expansionHeader"));
    m_header->setText(title);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setAutoRaise(true);
    m_header->setCheckable(true);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_header);
    m_subtitle->setWordWrap(true);
    m_subtitle->setVisible(!subtitle.isEmpty());
    column->addWidget(m_subtitle);
    m_bodyLayout->setContentsMargins(0, 6, 0, 0);
    m_bodyLayout->setSpacing(8);
    column->addWidget(m_body);
    m_body->setVisible(false);
    connect(m_header, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
}

void ExpansionSection::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void ExpansionSection::setExpanded(bool expanded)
{
    m_header->setChecked(expanded);
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_header->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
    m_body->setVisible(expanded);
    emit expandedChanged(expanded);
}

} // namespace orvanta
