#include "features/channels/widgets/keyword_form_parts.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/reveal.h"
#include "core/widgets/ui.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>


namespace orvanta::channels {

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

QString lengthCounter(qsizetype used, qsizetype limit)
{
    return AppFormatters::plainNumber(used) + QLatin1Char('/') + AppFormatters::plainNumber(limit);
}

namespace {

// The section's header row: its title where a form's section titles stand and
// the open/close chevron at the end. It draws no button face (a pressed tool
// button reads as a grey bar among plain headings), only its focus.
class ExpansionHeader final : public QToolButton
{
public:
    explicit ExpansionHeader(QWidget* parent)
        : QToolButton(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        // A tint rather than an outline: an outline would cross the title,
        // which starts at the very edge like the other titles of the form.
        QColor tint = palette().color(QPalette::Highlight);
        tint.setAlphaF(0.14f);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

} // namespace

ExpansionSection::ExpansionSection(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
    , m_header(new ExpansionHeader(this))
    , m_subtitle(ui::mutedLabel(subtitle, ui::TextStyle::bodySmall, this))
    , m_body(new QWidget(this))
    , m_bodyLayout(new QVBoxLayout(m_body))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    m_header->setObjectName(QStringLiteral("expansionHeader"));
    m_header->setAccessibleName(title);
    m_header->setCheckable(true);
    m_header->setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves no focus mark on a heading.
    m_header->setFocusPolicy(Qt::TabFocus);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_title = ui::label(title, ui::TextStyle::titleSmall, m_header);
    m_title->setObjectName(QStringLiteral("expansionTitle"));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_title, 1);
    m_more = new AppIconView(QStringLiteral("expand_more"), 22, {}, AppAssets::IconStyle::Outlined, m_header);
    m_less = new AppIconView(QStringLiteral("expand_less"), 22, {}, AppAssets::IconStyle::Outlined, m_header);
    m_less->hide();
    row->addWidget(m_more);
    row->addWidget(m_less);
    // As tall as the title's line and a little air, like the form's other titles.
    m_title->ensurePolished();
    m_header->setFixedHeight(qMax(32, m_title->fontMetrics().height() + 12));
    column->addWidget(m_header);
    m_subtitle->setWordWrap(true);
    m_subtitle->setVisible(!subtitle.isEmpty());
    column->addWidget(m_subtitle);
    m_bodyLayout->setContentsMargins(0, 6, 0, 0);
    m_bodyLayout->setSpacing(8);
    column->addWidget(m_body);
    m_body->setVisible(false);
    connect(m_header, &QToolButton::clicked, this, [this] {
        setExpanded(!m_expanded);
        if (m_expanded)
            reveal();
    });
}

void ExpansionSection::reveal()
{
    // Opened by hand: bring what opened into view, its header first when it is
    // taller than the view.
    ui::revealWhenLaidOut(this, {.margin = 0});
}

void ExpansionSection::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString ExpansionSection::subtitle() const
{
    return m_subtitle->text();
}

void ExpansionSection::setExpanded(bool expanded)
{
    m_header->setChecked(expanded);
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_more->setVisible(!expanded);
    m_less->setVisible(expanded);
    m_body->setVisible(expanded);
    emit expandedChanged(expanded);
}

} // namespace orvanta::channels
