// The report cards of the dashboard: revenue by channel, orders by status, insights.
#include "features/dashboard/dashboard_charts.h"

#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/ui.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/dashboard_widgets.h"
#include "features/dashboard/painted_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

using dashboard::numberOf;

QString fa(const char16_t* text)
{
    return QString::fromUtf16(text);
}


QWidget* barRow(const QString& label, const QString& value, double fraction, const QString& caption, QWidget* parent)
{
    return new BarRow(label, value, fraction, caption, parent);
}

} // namespace

// ---- Report cards -----------------------------------------------------------

RoundedPanel* channelRevenueCard(const Json& revenue, QWidget* parent)
{
    RoundedPanel* frame = RoundedPanel::outlined(QStringLiteral("channelRevenueCard"), parent);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    const Json& byChannel = json::field(revenue, "by_channel");
    const Json& totalValue = json::field(revenue, "total");
    const double total = totalValue.is_number() ? totalValue.get<double>() : 0;
    QList<const Json*> channels;
    if (byChannel.is_array()) {
        for (const Json& c : byChannel)
            channels.append(&c);
    }
    if (channels.isEmpty()) {
        column->addWidget(ui::mutedLabel(fa(u"در این بازه فروشی ثبت نشده."), ui::TextStyle::bodyMedium, frame));
        return frame;
    }
    auto revenueOf = [](const Json* c) { return numberOf(json::field(*c, "revenue"), false); };
    // Largest first; equal revenues keep the order of the record.
    QList<int> order;
    for (int i = 0; i < channels.size(); ++i)
        order.append(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const double ra = revenueOf(channels[a]);
        const double rb = revenueOf(channels[b]);
        return ra != rb ? ra > rb : a < b;
    });
    for (int i : order) {
        const double r = revenueOf(channels[i]);
        const double fraction = total > 0 ? std::min(1.0, r / total) : 0;
        column->addWidget(barRow(AppLabels::orderChannel(json::field(*channels[i], "channel")), AppFormatters::money(r),
                                 fraction,
                                 AppFormatters::integer(dashboard::countOf(*channels[i], "orders_count")) + fa(u" سفارش"),
                                 frame));
    }
    return frame;
}

RoundedPanel* orderStatusCard(const Json& orders, QWidget* parent)
{
    RoundedPanel* frame = RoundedPanel::outlined(QStringLiteral("orderStatusCard"), parent);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    const Json& byStatus = json::field(orders, "by_status");
    qint64 total = 0;
    if (byStatus.is_object()) {
        for (auto it = byStatus.begin(); it != byStatus.end(); ++it)
            total += dashboard::countOf(byStatus, it.key().c_str());
    }
    if (total == 0) {
        column->addWidget(ui::mutedLabel(fa(u"سفارشی ثبت نشده."), ui::TextStyle::bodyMedium, frame));
        return frame;
    }
    for (auto it = byStatus.begin(); it != byStatus.end(); ++it) {
        const qint64 count = dashboard::countOf(byStatus, it.key().c_str());
        column->addWidget(barRow(AppLabels::orderStatus(QString::fromStdString(it.key())), AppFormatters::integer(count),
                                 double(count) / double(total), {}, frame));
    }
    QLabel* totals = ui::mutedLabel(fa(u"کل: ") + AppFormatters::integer(total) + fa(u" · بازه: ")
                                        + AppFormatters::integer(dashboard::countOf(orders, "period_count")),
                                    ui::TextStyle::bodySmall, frame);
    totals->setObjectName(QStringLiteral("orderStatusTotals"));
    totals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(totals);
    return frame;
}

// ---- DashboardInsightsCard --------------------------------------------------

DashboardInsightsCard::DashboardInsightsCard(const Json& insights, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("dashboardInsightsCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!insights.is_array() || insights.empty()) {
        setVisible(false);
        return;
    }
    column->addItem(new TextItem(this, fa(u"پیشنهاد برای رشد فروش"), ui::TextStyle::titleMedium));
    const AppColors& colors = AppContext::of(this).colors();
    for (const Json& insight : insights) {
        const QString severity = json::text(insight, "severity");
        QColor background = colors.surfaceContainerHighest;
        QColor foreground = colors.onSurface;
        QString icon = QStringLiteral("info");
        if (severity == u"alert") {
            background = colors.errorContainer;
            foreground = colors.onErrorContainer;
            icon = QStringLiteral("priority_high");
        } else if (severity == u"warning") {
            background = colors.tertiaryContainer;
            foreground = colors.onTertiaryContainer;
            icon = QStringLiteral("lightbulb");
        } else if (severity == u"success") {
            background = colors.primaryContainer;
            foreground = colors.onPrimaryContainer;
            icon = QStringLiteral("trending_up");
        }
        auto* tile = new InsightTile(json::text(insight, "title"), json::text(insight, "message"), icon, background,
                                     foreground, this);
        tile->setProperty("severity", severity == u"alert" || severity == u"warning" || severity == u"success"
                                          ? severity
                                          : QStringLiteral("info"));
        column->addWidget(tile);
        ++m_tiles;
    }
}

void DashboardInsightsCard::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    paintTexts(painter, layout());
}

} // namespace orvanta
