/*
 * Builds the widgets of the page's three cards and keeps the filter controls in step with
 * m_filters. The builders run once and leave pointers in members, which the refresh functions here
 * and in the page's other source then write to. A user's choice goes to changeFilters, which
 * alters m_filters, and refreshControls copies the result back, so the controls mirror the filters
 * and do not hold them. refreshOptions rebuilds the parts that depend on loaded lists and ends in
 * refreshControls. All three builders must have run, and m_bottomSend must exist, before either
 * refresh is called.
 */
#include "features/bots/telegram_broadcast_page.h"

#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/page/page_state.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/routes.h"
#include "core/widgets/telegram_html.h"
#include "core/widgets/ui.h"
#include "features/bots/audience_row_delegate.h"
#include "features/bots/bot_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

// The broadcast page's cards: the filters with their controls, the audience
// and the status of the last broadcast.
namespace orvanta::bots {

namespace {

// Shown on both send buttons while the page is busy; refreshControls swaps it for the usual text
// afterwards.
const QString sendingLabel = QStringLiteral("در صف…");

// A combo box refilled with (value, label) items, showing `current` (the
// first item when it is none of them), without telling anyone.
void refill(QComboBox* box, const QList<std::pair<QString, QString>>& items, const QString& current)
{
    // clear and the first addItem each move the current index, so the block starts before them and
    // lasts until the function returns.
    const QSignalBlocker quiet(box);
    box->clear();
    for (const auto& [value, label] : items)
        box->addItem(label, value);
    // findData gives -1 for a value that is not in the box; qMax turns that into index 0.
    box->setCurrentIndex(qMax(0, box->findData(current)));
}

// Makes a titled card and hands its parts back through the two reference parameters: status is the
// card's first row, and what the caller adds to content lands beneath it. The label is named after
// the card, so "filtersCard" gives "filtersCardStatus". A caller that passes a member as status
// can rewrite the line later; filtersCard passes a local, as its text is fixed.
QWidget* panelCard(const QString& title, QLabel*& status, const QString& objectName, QVBoxLayout*& content, QWidget* parent)
{
    const form_ui::Card card = form_ui::card(title, {}, objectName, parent);
    status = form_ui::muted({}, card.widget);
    status->setObjectName(objectName + QStringLiteral("Status"));
    card.content->addWidget(status);
    content = card.content;
    return card.widget;
}

} // namespace

// The card is made without a parent: arrange adds it to a column, and that layout gives it one.
// Rows appear in the order they are added. The city and tier boxes get no items here, since theirs
// come from the server and refreshOptions fills them.
QWidget* TelegramBroadcastPage::filtersCard()
{
    QLabel* status = nullptr;
    QVBoxLayout* content = nullptr;
    QWidget* card = panelCard(QStringLiteral("فیلتر مخاطب"), status, QStringLiteral("filtersCard"), content, nullptr);
    status->setText(QStringLiteral("شهر، دسته و رفتار خرید را محدود کنید"));

    // Adds the field to the card and guards its box in one step, so a combo made through this
    // lambda cannot miss either. The whole field is returned because the tier needs its
    // surrounding widget as well as its box.
    const auto combo = [&](const QString& caption, const QString& name) {
        const form_ui::ComboField field = form_ui::comboField(caption, name, card);
        content->addWidget(field.widget);
        actions().guard(field.box);
        return field;
    };
    m_segment = combo(QStringLiteral("بخش"), QStringLiteral("segment")).box;
    refill(m_segment,
           {{QStringLiteral("all"), m_bale ? QStringLiteral("همه مشتریان بله") : QStringLiteral("همه مشتریان تلگرام")},
            {QStringLiteral("buyers"), QStringLiteral("فقط خریداران")},
            {QStringLiteral("non_buyers"), QStringLiteral("بدون خرید")}},
           m_filters.segment);
    // activated is emitted for a user's choice and not for setCurrentIndex. refreshControls can
    // therefore set the index freely; with currentIndexChanged it would call changeFilters again
    // and start another load.
    connect(m_segment, &QComboBox::activated, this, [this] {
        const QString value = m_segment->currentData().toString();
        changeFilters([value](BroadcastFilters& f) { f.segment = value; });
    });
    m_lastOrder = combo(QStringLiteral("آخرین سفارش"), QStringLiteral("lastOrder")).box;
    refill(m_lastOrder,
           {{QStringLiteral("any"), QStringLiteral("همه زمان\u200Cها")},
            {QStringLiteral("7"), QStringLiteral("۷ روز اخیر")},
            {QStringLiteral("30"), QStringLiteral("۳۰ روز اخیر")},
            {QStringLiteral("90"), QStringLiteral("۹۰ روز اخیر")}},
           m_filters.orderedWithinDays);
    connect(m_lastOrder, &QComboBox::activated, this, [this] {
        const QString value = m_lastOrder->currentData().toString();
        changeFilters([value](BroadcastFilters& f) { f.orderedWithinDays = value; });
    });
    m_city = combo(QStringLiteral("شهر (از آدرس)"), QStringLiteral("city")).box;
    connect(m_city, &QComboBox::activated, this, [this] {
        const QString value = m_city->currentData().toString();
        changeFilters([value](BroadcastFilters& f) { f.city = value; });
    });
    m_noCities = form_ui::muted(QStringLiteral("هنوز شهری از آدرس\u200Cها تشخیص داده نشده."), card);
    m_noCities->setObjectName(QStringLiteral("noCities"));
    content->addWidget(m_noCities);
    const form_ui::ComboField tier = combo(QStringLiteral("سطح باشگاه مشتریان"), QStringLiteral("tier"));
    m_tier = tier.box;
    // Kept beside the box so that refreshOptions can hide the caption and the box together when
    // there are no tiers.
    m_tierBlock = tier.widget;
    connect(m_tier, &QComboBox::activated, this, [this] {
        const QString value = m_tier->currentData().toString();
        changeFilters([value](BroadcastFilters& f) { f.loyaltyTier = value; });
    });

    content->addWidget(ui::fieldLabel(QStringLiteral("دسته کالایی خریداری\u200Cشده"), card));
    m_chips = new QWidget(card);
    m_chips->setObjectName(QStringLiteral("categoryChips"));
    // The layout installs itself on m_chips, which owns it; refreshOptions reaches it again
    // through m_chips->layout().
    new FlowLayout(m_chips);
    content->addWidget(m_chips);
    m_noCategories = form_ui::muted(QStringLiteral("دسته\u200Cای تعریف نشده."), card);
    m_noCategories->setObjectName(QStringLiteral("noCategories"));
    content->addWidget(m_noCategories);

    const form_ui::SwitchRow abandoned
        = form_ui::switchRow(QStringLiteral("فقط سبد رهاشده"), QStringLiteral("سبد غیرخالی الان"), QStringLiteral("abandonedCart"), card);
    m_abandoned = abandoned.check;
    content->addWidget(abandoned.widget);
    actions().guard(m_abandoned);
    // clicked, like activated on the boxes, comes from the user and not from setChecked, so
    // refreshControls does not set off a filter change.
    connect(m_abandoned, &QCheckBox::clicked, this, [this](bool on) { changeFilters([on](BroadcastFilters& f) { f.abandonedCart = on; }); });
    const form_ui::SwitchRow wallet
        = form_ui::switchRow(QStringLiteral("موجودی کیف پول"), QStringLiteral("فقط با موجودی مثبت"), QStringLiteral("hasWallet"), card);
    m_wallet = wallet.check;
    content->addWidget(wallet.widget);
    actions().guard(m_wallet);
    connect(m_wallet, &QCheckBox::clicked, this, [this](bool on) { changeFilters([on](BroadcastFilters& f) { f.hasWallet = on; }); });

    content->addWidget(ui::divider(card));
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new AppIconView(QStringLiteral("groups"), 20, {}, AppAssets::IconStyle::Outlined, card));
    m_count = ui::label({}, ui::TextStyle::titleSmall, card);
    m_count->setObjectName(QStringLiteral("audienceCount"));
    countRow->addWidget(m_count, 1);
    content->addLayout(countRow);

    // Not put under the guard: whether it can be pressed also depends on the audience count, so
    // refreshControls decides its state and text.
    m_send = ui::button(QStringLiteral("نوشتن و ارسال"), ui::ButtonKind::filled, QStringLiteral("campaign"), card);
    m_send->setObjectName(QStringLiteral("send"));
    connect(m_send, &QPushButton::clicked, this, [this] { composeAndSend(); });
    content->addWidget(m_send);
    QPushButton* sms = ui::button(QStringLiteral("کمپین بازاریابی پیامک و سفیر بله"), ui::ButtonKind::outlined, {}, card);
    sms->setObjectName(QStringLiteral("smsMarketing"));
    // Asked once, when the card is built: without a registered route the button stays hidden.
    sms->setVisible(Routes::has(RouteId::smsMarketing));
    connect(sms, &QPushButton::clicked, this, [this] {
        RouteArgs args;
        args.session = &m_session;
        args.context = this;
        launch(this, Routes::open(RouteId::smsMarketing, std::move(args)), {.context = QStringLiteral("open SMS marketing")});
    });
    content->addWidget(sms);
    return card;
}

// Makes the parts of the audience list but leaves their text and visibility to refreshAudience.
// m_audienceLine is the card's status label, rewritten there as the load goes on.
QWidget* TelegramBroadcastPage::audienceCard()
{
    QVBoxLayout* content = nullptr;
    QWidget* card = panelCard(QStringLiteral("لیست مخاطبان"), m_audienceLine, QStringLiteral("audienceCard"), content, nullptr);
    m_error = ui::errorLabel({}, card);
    m_error->setObjectName(QStringLiteral("audienceError"));
    m_error->hide();
    content->addWidget(m_error);
    m_list = embeddedRecordList(new AudienceRowDelegate, card);
    m_list->setObjectName(QStringLiteral("audienceList"));
    // The model is told that no record here has an id, whatever fields the record carries.
    m_list->records()->setIdReader([](const Json&) -> std::optional<qint64> { return std::nullopt; });
    content->addWidget(m_list);
    m_empty = form_ui::muted(QStringLiteral("مخاطبی با این فیلتر نیست."), card);
    m_empty->setObjectName(QStringLiteral("noAudience"));
    content->addWidget(m_empty);
    m_more = ui::button(QStringLiteral("نمایش بیشتر"), ui::ButtonKind::outlined, {}, card);
    m_more->setObjectName(QStringLiteral("more"));
    connect(m_more, &QPushButton::clicked, this, [this] { loadMore(); });
    content->addWidget(m_more, 0, Qt::AlignHCenter);
    return card;
}

QWidget* TelegramBroadcastPage::statusCardWidget()
{
    QVBoxLayout* content = nullptr;
    QWidget* card = panelCard(QStringLiteral("وضعیت ارسال"), m_statusLine, QStringLiteral("statusCard"), content, nullptr);
    m_progress = new QProgressBar(card);
    m_progress->setObjectName(QStringLiteral("progress"));
    // A thousand steps show tenths of a percent: refreshStatus scales the 0 to 1 share from
    // progressOf, so 0.175 becomes 175.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    content->addWidget(m_progress);
    m_progressLine = ui::label({}, ui::TextStyle::bodyMedium, card);
    m_progressLine->setObjectName(QStringLiteral("progressLine"));
    content->addWidget(m_progressLine);
    m_bodyHeading = ui::label(QStringLiteral("متن"), ui::TextStyle::titleSmall, card);
    content->addWidget(m_bodyHeading);
    m_body = new TelegramTextView({}, card);
    m_body->setObjectName(QStringLiteral("broadcastBody"));
    content->addWidget(m_body);
    return card;
}

// Rebuilds the cities, tiers and category chips from the lists loadOptions stored. It touches no
// filter: the selection is read from m_filters, so it outlives the rebuild.
void TelegramBroadcastPage::refreshOptions()
{
    // The "any" item comes first because refill falls back to index 0, which then means no
    // restriction.
    QList<std::pair<QString, QString>> cities{{QStringLiteral("any"), QStringLiteral("همه شهرها")}};
    for (const Json& city : m_cities)
        cities.append({json::text(city, "name"), cityLabel(city)});
    refill(m_city, cities, m_filters.city);
    m_noCities->setVisible(m_cities.empty());

    const QList<BroadcastTier> tiers = usableTiers(m_tiers);
    QList<std::pair<QString, QString>> tierItems{{QStringLiteral("any"), QStringLiteral("همه سطوح باشگاه")}};
    for (const BroadcastTier& tier : tiers)
        tierItems.append({tier.key, tier.label});
    refill(m_tier, tierItems, m_filters.loyaltyTier);
    m_tierBlock->setVisible(!tiers.isEmpty());

    auto* flow = m_chips->layout();
    // takeAt hands the item over and a layout item does not own its widget, so both are deleted.
    // The widgets go at once and not through deleteLater, since refreshControls below finds chips
    // by object name and would still meet the old ones.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Json& category : m_categories) {
        // A category without a readable id gets no chip, as the id is what toggleCategory stores
        // and what refreshControls compares.
        const std::optional<qint64> id = json::readId(json::field(category, "id"));
        if (!id)
            continue;
        auto* chip = ui::button(json::text(category, "name"), ui::ButtonKind::outlined, {}, m_chips);
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setCheckable(true);
        chip->setProperty("categoryId", *id);
        actions().guard(chip);
        // The id is captured by value, so the handler depends neither on the loop variable nor on
        // m_categories, which the next load replaces.
        connect(chip, &QPushButton::clicked, this, [this, id = *id](bool on) {
            changeFilters([id, on](BroadcastFilters& f) { f.toggleCategory(id, on); });
        });
        flow->addWidget(chip);
    }
    m_noCategories->setVisible(m_categories.empty());
    // New chips start unchecked; this marks those whose category is in m_filters.
    refreshControls();
}

// Copies m_filters and the audience's state into the controls, never the other way. It runs after
// filter changes, audience changes and busy changes, so it must stay cheap and must not start a
// load.
void TelegramBroadcastPage::refreshControls()
{
    const bool busy = actions().isBusy();
    m_segment->setCurrentIndex(qMax(0, m_segment->findData(m_filters.segment)));
    m_lastOrder->setCurrentIndex(qMax(0, m_lastOrder->findData(m_filters.orderedWithinDays)));
    // This box has a second reason to be off, so busy is tested together with the segment: going
    // by the segment alone would enable it in the middle of a send.
    m_lastOrder->setEnabled(!busy && m_filters.segment != QLatin1String("non_buyers"));
    m_city->setCurrentIndex(qMax(0, m_city->findData(m_filters.city)));
    m_tier->setCurrentIndex(qMax(0, m_tier->findData(m_filters.loyaltyTier)));
    for (auto* chip : m_chips->findChildren<QPushButton*>(QStringLiteral("categoryChip")))
        chip->setChecked(m_filters.categoryIds.contains(chip->property("categoryId").toLongLong()));
    m_abandoned->setChecked(m_filters.abandonedCart);
    m_wallet->setChecked(m_filters.hasWallet);

    // A running debounce counts as loading, since the count at hand then belongs to the filters
    // before the change.
    const bool loading = m_audience->isLoading() || m_debounce->isActive();
    const bool known = m_audience->hasContent() && m_total.has_value();
    // A known total of 0 is shown as a count but cannot be sent to; 1 is the least that enables
    // the buttons.
    const bool canSend = !busy && !loading && known && *m_total >= 1;
    m_send->setEnabled(canSend);
    m_bottomSend->setEnabled(canSend);
    m_send->setText(busy ? sendingLabel : QStringLiteral("نوشتن و ارسال"));
    m_bottomSend->setText(busy ? sendingLabel
                               : QStringLiteral("نوشتن و ارسال به ") + (known ? AppFormatters::integer(*m_total) : QStringLiteral("…"))
                                     + QStringLiteral(" نفر"));
    // Loading is tested first, so an old total is not shown as current while a new one is on its
    // way. A failed load ends in the last text, as the count is then not known.
    m_count->setText(loading  ? QStringLiteral("در حال شمارش…")
                     : known ? AppFormatters::integer(*m_total) + QStringLiteral(" مخاطب")
                             : QStringLiteral("تعداد مخاطب معلوم نیست"));
}

} // namespace orvanta::bots
