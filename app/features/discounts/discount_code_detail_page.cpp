/*
 * Shows one stored discount code and offers two actions on it: copying an invitation text and
 * opening the edit form. The constructor builds an empty column and asks for a reload; load()
 * reads the record into m_code, and render() rebuilds the column's widgets from it. Both actions
 * read m_code and give up while it is empty, so their buttons stay disabled until a record is
 * held. After a saved edit the page loads again, so it shows the terms the server answers with and
 * not those typed in the form.
 */
#include "features/discounts/discount_code_detail_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/discounts/discount_code_form_page.h"
#include "features/discounts/discount_record.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::discounts {

namespace {

// A value that does not read as a number gives a dash, so an unset cap or minimum is not mistaken
// for an amount of zero.
QString moneyOrDash(const Json& value)
{
    const std::optional<double> number = json::number(value);
    return number ? AppFormatters::money(*number) : QStringLiteral("-");
}

// The moments of use are asked for with the time, the start and end of the code as days.
QString dateOrDash(const Json& value, bool withTime)
{
    const std::optional<QDateTime> when = AppFormatters::tryParseDate(value);
    if (!when)
        return QStringLiteral("-");
    return withTime ? AppFormatters::jalaliDateTime(when) : AppFormatters::jalaliDate(when);
}

} // namespace

DiscountCodeDetailPage::DiscountCodeDetailPage(SessionState& session, qint64 id, QWidget* parent)
    : AppPage(QStringLiteral("جزئیات کد"), parent)
    , m_session(session)
    , m_id(id)
{
    setObjectName(QStringLiteral("discountCodeDetail"));
    m_copy = ui::iconButton(QStringLiteral("content_copy"), QStringLiteral("کپی دعوت"));
    m_copy->setObjectName(QStringLiteral("detailCopyInvite"));
    m_edit = ui::iconButton(QStringLiteral("edit"), QStringLiteral("ویرایش"));
    m_edit->setObjectName(QStringLiteral("detailEdit"));
    // Disabled until load() has a record for them to act on.
    m_copy->setEnabled(false);
    m_edit->setEnabled(false);
    connect(m_copy, &QToolButton::clicked, this, &DiscountCodeDetailPage::copyInvite);
    connect(m_edit, &QToolButton::clicked, this, [this] { launch(this, edit()); });
    if (AppBar* bar = appBar()) {
        bar->addActionWidget(m_copy);
        bar->addActionWidget(m_edit);
    }
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("discountDetailBody"));
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(16, 16, 16, 24);
    setContent(scrollingBody(m_body));
    // Comes last: load() and render() use the buttons, the body and the column made above.
    reload();
}

DiscountCodeDetailPage::~DiscountCodeDetailPage() = default;

OwnedTask<> DiscountCodeDetailPage::load(LoadMode mode)
{
    // The request holds the session and the finished path, not the page. The second function
    // reduces the answer to its data object, or to an empty object if there is none; m_code then
    // still has a value, and the money and date rows show dashes.
    co_await state().load(
        mode, [session = &m_session, path = QStringLiteral("/discount-codes/") + QString::number(m_id)] { return session->api().get(path); },
        [](const Json& answer) {
            const Json& data = json::field(answer, "data");
            return data.is_object() ? data : Json::object();
        },
        [this](Json&& code) { m_code = std::move(code); });
    // A code held from before keeps both actions working after a failed reload.
    if (m_code) {
        const QString code = json::text(*m_code, "code");
        setTitle(code.isEmpty() ? QStringLiteral("جزئیات کد") : code);
    }
    m_copy->setEnabled(m_code.has_value());
    m_edit->setEnabled(m_code.has_value());
}

void DiscountCodeDetailPage::render()
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        // A layout item does not own its widget, so the widget is deleted on its own. The closing
        // stretch has no widget, and deleting null does nothing.
        delete item->widget();
        if (item->layout())
            delete item->layout();
        delete item;
    }
    // Without a record the column stays empty, already cleared of what it showed before.
    if (!m_code)
        return;
    const Json& code = *m_code;
    const AppColors& colors = AppContext::of(this).colors();
    const QString codeText = json::text(code, "code");
    setTitle(codeText.isEmpty() ? QStringLiteral("جزئیات کد") : codeText);
    m_copy->setEnabled(true);
    m_edit->setEnabled(true);

    const QString title = json::text(code, "title");
    if (!title.isEmpty()) {
        QLabel* heading = ui::label(title, ui::TextStyle::titleLarge, m_body);
        heading->setTextFormat(Qt::PlainText);
        m_column->addWidget(heading);
    }
    auto* chips = new QWidget(m_body);
    chips->setObjectName(QStringLiteral("detailChips"));
    auto* flow = new FlowLayout(chips, 8, 8);
    QStringList chipTexts{discounts::detailStatusLabel(json::field(code, "status")), discounts::typeLabel(json::field(code, "type"))};
    // A code open to all channels gets no channel pill, so two pills mean no limit by channel.
    if (json::text(code, "channel") != QLatin1String("all"))
        chipTexts << discounts::channelLabel(json::field(code, "channel"));
    for (const QString& text : chipTexts)
        flow->addWidget(ui::pill(text, colors.secondaryContainer, colors.onSecondaryContainer, chips));
    m_column->addWidget(chips);

    const auto heading = [&](const QString& text) {
        QLabel* label = ui::label(text, ui::TextStyle::titleMedium, m_body);
        label->setContentsMargins(0, 12, 0, 4);
        m_column->addWidget(label);
    };
    // Adds a line of a muted key and its value. The line takes the given object name and the value
    // label is named "value" in each, so a figure is found by its line first. The value is plain
    // text because hints and notes are free text: markup in them shows as typed.
    const auto row = [&](const QString& label, const QString& value, const char* name) {
        auto* line = new QWidget(m_body);
        line->setObjectName(QString::fromLatin1(name));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 2, 0, 2);
        QLabel* key = ui::mutedLabel(label, ui::TextStyle::bodyMedium, line);
        key->setFixedWidth(120);
        layout->addWidget(key);
        QLabel* shown = ui::label(value, ui::TextStyle::bodyMedium, line);
        shown->setObjectName(QStringLiteral("value"));
        shown->setTextFormat(Qt::PlainText);
        shown->setWordWrap(true);
        layout->addWidget(shown, 1);
        m_column->addWidget(line);
    };

    const Json& stats = json::field(code, "stats");
    if (stats.is_object()) {
        heading(QStringLiteral("آمار"));
        row(QStringLiteral("مصرف"), discounts::usageFigures(stats), "statUsage");
        // Falls back to zero and not to a dash, as does the order count below.
        row(QStringLiteral("مجموع تخفیف داده\u200Cشده"), AppFormatters::money(json::number(json::field(stats, "total_discount_given")).value_or(0)),
            "statDiscount");
        const Json& orders = json::field(stats, "orders_count");
        row(QStringLiteral("تعداد سفارش"), orders.is_null() ? QStringLiteral("0") : json::text(orders), "statOrders");
        row(QStringLiteral("آخرین استفاده"), dateOrDash(json::field(stats, "last_used_at"), true), "statLastUsed");
    }

    heading(QStringLiteral("شرایط"));
    // What the code takes off, and its cap, as the form set them.
    const QString type = json::text(code, "type");
    // The type decides how the same field reads: a value of 20 is a percentage under "percent" and
    // an amount of money under "fixed". The cap is shown for a percentage alone, and another type,
    // such as "free_shipping", gets neither row.
    if (type == QLatin1String("percent")) {
        const std::optional<double> percent = json::number(json::field(code, "value"));
        row(QStringLiteral("مقدار تخفیف"), percent ? AppFormatters::integer(*percent) + QStringLiteral("٪") : QStringLiteral("-"), "infoValue");
        row(QStringLiteral("سقف تخفیف"), moneyOrDash(json::field(code, "max_discount_amount")), "infoCap");
    } else if (type == QLatin1String("fixed")) {
        row(QStringLiteral("مقدار تخفیف"), moneyOrDash(json::field(code, "value")), "infoValue");
    }
    row(QStringLiteral("حداقل سفارش"), moneyOrDash(json::field(code, "min_order_amount")), "infoMinimum");
    row(QStringLiteral("شروع"), dateOrDash(json::field(code, "starts_at"), false), "infoStart");
    row(QStringLiteral("پایان"), dateOrDash(json::field(code, "expires_at"), false), "infoEnd");
    // Null leaves the row out, while an empty string still gets one; the internal note below
    // follows the same rule.
    if (!json::field(code, "conditions_hint").is_null())
        row(QStringLiteral("راهنما"), json::text(code, "conditions_hint"), "infoHint");
    if (!json::field(code, "internal_note").is_null())
        row(QStringLiteral("یادداشت داخلی"), json::text(code, "internal_note"), "infoNote");

    heading(QStringLiteral("استفاده\u200Cهای اخیر"));
    const Json& usages = json::field(code, "recent_usages");
    // A field that is missing or is no list reads as no uses yet.
    if (!usages.is_array() || usages.empty()) {
        QLabel* none = ui::mutedLabel(QStringLiteral("هنوز استفاده\u200Cای ثبت نشده."), ui::TextStyle::bodyMedium, m_body);
        none->setObjectName(QStringLiteral("noUsages"));
        m_column->addWidget(none);
    } else {
        for (const Json& usage : usages) {
            auto* line = new QWidget(m_body);
            line->setObjectName(QStringLiteral("usageRow"));
            auto* layout = new QHBoxLayout(line);
            layout->setContentsMargins(0, 4, 0, 4);
            auto* texts = new QVBoxLayout;
            texts->addWidget(ui::label(AppFormatters::money(json::number(json::field(usage, "discount_amount")).value_or(0)),
                                       ui::TextStyle::bodyLarge, line));
            texts->addWidget(ui::mutedLabel(dateOrDash(json::field(usage, "applied_at"), true), ui::TextStyle::bodySmall, line));
            layout->addLayout(texts, 1);
            // The order number is added where the use names an order; without it the texts take
            // the whole width.
            if (!json::field(usage, "order_id").is_null())
                layout->addWidget(ui::label(QStringLiteral("#") + json::text(usage, "order_id"), ui::TextStyle::labelLarge, line));
            m_column->addWidget(line);
        }
    }
    // Takes the spare height, so that a short record keeps to the top.
    m_column->addStretch(1);
}

// Opens the form on a copy of the record and waits until that page closes. The form answers true
// after a save, and also when it cannot tell whether its save arrived; both load the record again.
// Another result leaves the page as it is.
OwnedTask<> DiscountCodeDetailPage::edit()
{
    Navigator* navigator = Navigator::of(this);
    if (!m_code || !navigator)
        co_return;
    const QVariant saved = co_await navigator->push(new DiscountCodeFormPage(m_session, *m_code));
    if (saved.toBool())
        co_await load(LoadMode::loud);
}

// Works from the loaded record and copies nothing for a code without text. A null channel counts
// as "all", so the invitation still has a channel to be worded for.
void DiscountCodeDetailPage::copyInvite()
{
    if (!m_code)
        return;
    const QString code = json::text(*m_code, "code");
    if (code.isEmpty())
        return;
    const Json& channel = json::field(*m_code, "channel");
    QApplication::clipboard()->setText(discounts::invitationText(code, channel.is_null() ? QStringLiteral("all") : json::text(channel)));
    if (SnackBarHost* host = AppContext::of(this).snackBars())
        host->show(QStringLiteral("متن دعوت کپی شد"), std::chrono::milliseconds(4000));
}

} // namespace orvanta::discounts
