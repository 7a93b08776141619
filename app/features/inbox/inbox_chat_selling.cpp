// The chat's selling tools: the quick-action bar (catalog, showcase,
// payment, the store's other channels, canned replies), the payment review
// bar and receipts.
#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/inbox_catalog_picker.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/ui.h"
#include "features/inbox/chat_message_delegate.h"
#include "features/inbox/inbox_chat_panel.h"
#include "features/inbox/inbox_models.h"
#include "core/widgets/inbox_quick_replies_sheet.h"
#include "features/inbox/inbox_selling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace orvanta::inbox {

namespace {

// Wraps a row of chips in a strip that scrolls sideways only. setWidget() takes over the row,
// which is why the callers create it without a parent. The height is fixed from what the row holds
// at the time of the call, so a row filled later, like the canned replies, needs its strip's
// height set again.
QScrollArea* chipStrip(QWidget* row, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(row);
    // Room for the scroll bar is kept even while it is not shown; the vertical one is off, so
    // without that room a bar that appears would cut into the chips. A row 32 px high with a 14 px
    // scroll bar gives a strip of 48 px.
    scroll->setFixedHeight(row->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height() + 2);
    // The second selector reaches the viewport's child, the row itself, so that the colour of the
    // bar behind shows through the strip.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    return scroll;
}

// Reads data.order.id from a write's answer: an answer with {"data": {"order": {"id": 17}}} gives
// 17. When order is not an object there is no id, and the callers then leave the review bar as it
// was.
std::optional<qint64> orderIdOf(const Json& answer)
{
    const Json& data = json::field(answer, "data");
    const Json& order = json::field(data, "order");
    if (!order.is_object())
        return std::nullopt;
    return json::integer(json::field(order, "id"));
}

// The payment request the server put into the chat, read back after the
// request's answer was lost: a message carries nothing that names it a
// payment request, so none sent after the last one known means it did not
// arrive, and any other outbound one may be it or not.
QCoro::Task<std::optional<Json>> findPaymentRequest(ApiClient& api, QString path, std::optional<qint64> lastKnown)
{
    // The predicate answers nullopt for every message, so none is ever taken for the request with
    // certainty. The path is a parameter by value because the coroutine keeps its own copy across
    // suspensions; the client is a reference and has to outlive the lookup.
    co_return co_await findSentMessage(api, std::move(path), lastKnown, [](const Json&) -> std::optional<bool> { return std::nullopt; });
}

// A product card or showcase the server put into the chat: the same as a
// payment request, its message names neither.
QCoro::Task<std::optional<Json>> findCard(ApiClient& api, QString path, std::optional<qint64> lastKnown)
{
    co_return co_await findPaymentRequest(api, std::move(path), lastKnown);
}

} // namespace

// Builds the bar as two strips: the fixed chips, then a row for canned replies that stays empty
// until rebuildQuickReplies() fills it. Which chips show and which are enabled is left to
// refreshSelling(). m_chat is the parent, so it has to exist before.
QWidget* InboxChatPanel::buildQuickActions()
{
    const AppContext& context = AppContext::of(this);
    const AppLocalizations& l10n = context.l10n();
    m_quickBar = new QFrame(m_chat);
    m_quickBar->setObjectName(QStringLiteral("quickActionBar"));
    m_quickBar->setStyleSheet(QStringLiteral("QFrame#quickActionBar { background: %1; }").arg(context.colors().surfaceContainerLow.name()));
    auto* column = new QVBoxLayout(m_quickBar);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    m_chipRow = new QWidget;
    auto* row = new QHBoxLayout(m_chipRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The key ties a chip to the rest: it is its entry in m_chips, part of its object name, and
    // what the connections below and refreshSelling() look it up by. Those lookups use operator[],
    // which puts in a null button for an unknown key, so a key renamed here must be renamed there
    // too.
    struct Chip
    {
        const char* key;
        QString text;
        const char* icon;
    };
    const QList<Chip> chips{
        {"catalog", l10n.pick(QStringLiteral("کاتالوگ"), QStringLiteral("Catalog")), "storefront"},
        {"vitrine", l10n.pick(QStringLiteral("ویترین"), QStringLiteral("Showcase")), "view_carousel"},
        {"payment", l10n.pick(QStringLiteral("پرداخت"), QStringLiteral("Payment")), "payments"},
        {"telegram", AppLabels::orderChannel("telegram"), "send"},
        {"bale", AppLabels::orderChannel("bale"), "chat_bubble"},
        {"website", l10n.pick(QStringLiteral("سایت"), QStringLiteral("Website")), "language"},
        {"canned", l10n.pick(QStringLiteral("پاسخ\u200Cهای آماده"), QStringLiteral("Canned replies")), "edit"},
    };
    for (const Chip& chip : chips) {
        QPushButton* button = ui::actionChip(chip.text, QString::fromLatin1(chip.icon), m_chipRow);
        const QString key = QString::fromLatin1(chip.key);
        button->setObjectName(QStringLiteral("quickChip_") + key);
        // The strip scrolls; a chip keeps its whole label (icon, gap and padding beside it).
        // (The theme's chips take no minimum width of their own.)
        button->setStyleSheet(QStringLiteral("min-width: %1px;").arg(button->fontMetrics().horizontalAdvance(chip.text) + 36));
        m_chips.insert(key, button);
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addWidget(chipStrip(m_chipRow, m_quickBar));
    m_replyRow = new QWidget;
    m_replyRow->setObjectName(QStringLiteral("quickReplyRow"));
    auto* replies = new QHBoxLayout(m_replyRow);
    replies->setContentsMargins(0, 0, 0, 0);
    replies->setSpacing(6);
    // This stretch stays the last item: rebuildQuickReplies() inserts its chips in front of it,
    // which keeps them together at the leading edge.
    replies->addStretch(1);
    QScrollArea* replyStrip = chipStrip(m_replyRow, m_quickBar);
    // rebuildQuickReplies() finds the strip by this name to set its height and to show or hide it.
    replyStrip->setObjectName(QStringLiteral("quickReplyStrip"));
    column->addWidget(replyStrip);

    // The click handlers hold a copy of this lambda, since the local one is gone by the time a
    // chip is clicked. The text only names the task for launch().
    const auto start = [this](OwnedTask<> task, const char* what) { launch(this, std::move(task), {.context = QString::fromLatin1(what)}); };
    connect(m_chips[QStringLiteral("catalog")], &QPushButton::clicked, this, [this, start] { start(handleCatalogPick(), "catalog pick"); });
    connect(m_chips[QStringLiteral("vitrine")], &QPushButton::clicked, this, [this, start] { start(handleVitrinePick(), "showcase pick"); });
    connect(m_chips[QStringLiteral("payment")], &QPushButton::clicked, this, [this, start] { start(startPaymentFlow(), "payment request"); });
    // The link is read at the click, not when the bar is built, so settings that arrive or change
    // later count. Without settings it is nullopt, which sendChannelLink() answers with a notice
    // in place of a message.
    connect(m_chips[QStringLiteral("telegram")], &QPushButton::clicked, this, [this, start] {
        start(sendChannelLink(QStringLiteral("فروشگاه تلگرام"), settings() ? settings()->links.telegramShop : std::nullopt), "channel link");
    });
    connect(m_chips[QStringLiteral("bale")], &QPushButton::clicked, this, [this, start] {
        start(sendChannelLink(QStringLiteral("فروشگاه بله"), settings() ? settings()->links.baleShop : std::nullopt), "channel link");
    });
    connect(m_chips[QStringLiteral("website")], &QPushButton::clicked, this, [this, start] {
        start(sendChannelLink(QStringLiteral("وبسایت"), settings() ? settings()->links.website : std::nullopt), "channel link");
    });
    connect(m_chips[QStringLiteral("canned")], &QPushButton::clicked, this, [this, start] { start(editQuickReplies(), "canned replies"); });
    return m_quickBar;
}

// Builds the bar that asks for a decision on one order's payment. It starts hidden and without
// text; setReview() gives it an order, and refreshSelling() then shows it. Both buttons lead to
// reviewPayment() and differ only in the flag.
QWidget* InboxChatPanel::buildReviewBar()
{
    const AppContext& context = AppContext::of(this);
    const AppLocalizations& l10n = context.l10n();
    m_reviewBar = new QFrame(m_chat);
    m_reviewBar->setObjectName(QStringLiteral("paymentReviewBar"));
    m_reviewBar->setStyleSheet(QStringLiteral("QFrame#paymentReviewBar { background: %1; }").arg(context.colors().secondaryContainer.name()));
    auto* row = new QHBoxLayout(m_reviewBar);
    row->setContentsMargins(16, 6, 8, 6);
    m_reviewText = ui::label({}, ui::TextStyle::bodyMedium, m_reviewBar);
    m_reviewText->setObjectName(QStringLiteral("paymentReviewLabel"));
    m_reviewText->setStyleSheet(QStringLiteral("color: %1;").arg(context.colors().onSecondaryContainer.name()));
    m_reject = ui::button(l10n.pick(QStringLiteral("رد"), QStringLiteral("Reject")), ui::ButtonKind::text, {}, m_reviewBar);
    m_reject->setObjectName(QStringLiteral("rejectPaymentButton"));
    m_approve = ui::button(l10n.pick(QStringLiteral("تأیید"), QStringLiteral("Approve")), ui::ButtonKind::filled, {}, m_reviewBar);
    m_approve->setObjectName(QStringLiteral("approvePaymentButton"));
    row->addWidget(m_reviewText, 1);
    row->addWidget(m_reject);
    row->addWidget(m_approve);
    connect(m_reject, &QPushButton::clicked, this, [this] { launch(this, reviewPayment(false), {.context = QStringLiteral("reject a payment")}); });
    connect(m_approve, &QPushButton::clicked, this, [this] { launch(this, reviewPayment(true), {.context = QStringLiteral("approve a payment")}); });
    m_reviewBar->hide();
    return m_reviewBar;
}

// Gives nullptr for an unknown key; value() adds no entry, unlike the operator[] used inside the
// class.
QPushButton* InboxChatPanel::quickChip(const QString& key) const
{
    return m_chips.value(key);
}

// The widgets themselves are the only record of the canned-reply chips: they are found by object
// name among the direct children of the reply row, so a chip has to carry that name and sit right
// in the row to be enabled, disabled or replaced with the others.
QList<QPushButton*> InboxChatPanel::quickReplyChips() const
{
    return m_replyRow->findChildren<QPushButton*>(QStringLiteral("quickReplyChip"), Qt::FindDirectChildrenOnly);
}

// Replaces the canned-reply chips with those of the current settings; without settings, or with an
// empty list, the strip is hidden. New chips start out enabled whether or not a write is running,
// so refreshSelling() has to follow.
void InboxChatPanel::rebuildQuickReplies()
{
    // Deleted at once and not later, so that the old chips have left the layout, and
    // quickReplyChips() no longer returns them, before new ones go in. The loop runs over a list
    // of its own, which the deletions do not change.
    for (QPushButton* chip : quickReplyChips())
        delete chip;
    // The cast holds because buildQuickActions() gives this row a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(m_replyRow->layout());
    const QList<InboxQuickReply> replies = m_settings ? m_settings->quickReplies : QList<InboxQuickReply>();
    int at = 0;
    int chipHeight = 0;
    for (const InboxQuickReply& reply : replies) {
        QPushButton* chip = ui::actionChip(reply.label, {}, m_replyRow);
        chip->setObjectName(QStringLiteral("quickReplyChip"));
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Qt shows a tooltip that looks like rich text as markup; the escaping keeps tags typed
        // into a reply from being taken for formatting.
        chip->setToolTip(reply.body.toHtmlEscaped());
        // The body is copied into the handler, since the list it comes from ends with this method.
        // sendText() is called without its reply-box flag, so a draft being typed stays where it
        // is.
        connect(chip, &QPushButton::clicked, this,
                [this, body = reply.body] { launch(this, sendText(body), {.context = QStringLiteral("canned reply")}); });
        // Counting up from 0 keeps the order of the settings and the stretch at the end: three
        // replies take places 0, 1 and 2, and the stretch moves to 3.
        row->insertWidget(at++, chip);
        chipHeight = qMax(chipHeight, chip->sizeHint().height());
    }
    // The strip is as tall as its chips. (Read from the chips: new chips of a
    // shown row show only later, and until then the row's own hint leaves them out.)
    auto* strip = m_quickBar->findChild<QScrollArea*>(QStringLiteral("quickReplyStrip"));
    // The tallest chip decides: chips of 30 and 34 px with a 14 px scroll bar give 34 + 14 + 2 =
    // 50 px.
    strip->setFixedHeight(chipHeight + strip->horizontalScrollBar()->sizeHint().height() + 2);
    strip->setVisible(!replies.isEmpty());
}

// Brings all selling controls in line with the conversation, the settings, the order under review
// and whether a write is running. It works everything out from the current state and can be called
// again at no harm; code that changes one of these has to call it for the change to show.
void InboxChatPanel::refreshSelling()
{
    // Before the quick bar is built there is nothing to refresh. Only this one pointer is tested,
    // so the review bar, the message list and its delegate must exist too by the first call that
    // gets past here.
    if (!m_quickBar)
        return;
    // Neither a null value nor an empty object counts as a loaded conversation.
    const bool loaded = m_conversation.is_object() && !m_conversation.empty();
    const bool busy = m_actions->isBusy();
    m_quickBar->setVisible(loaded && canReply());
    const InboxChannelLinks& links = m_settings ? m_settings->links : InboxChannelLinks::empty();
    // A chip shows as soon as its link is set, even to an empty text; sendChannelLink() turns an
    // empty one down with a notice.
    m_chips[QStringLiteral("telegram")]->setVisible(links.telegramShop.has_value());
    m_chips[QStringLiteral("bale")]->setVisible(links.baleShop.has_value());
    m_chips[QStringLiteral("website")]->setVisible(links.website.has_value());
    m_chips[QStringLiteral("canned")]->setVisible(AppBreakpoints::isDesktop(window()));
    // The canned chip is left out on purpose of this list: editQuickReplies() does not go through
    // m_actions, so a running write does not hold it back.
    for (const char* key : {"catalog", "vitrine", "payment", "telegram", "bale", "website"})
        m_chips[QString::fromLatin1(key)]->setEnabled(!busy);
    for (QPushButton* chip : quickReplyChips())
        chip->setEnabled(!busy);
    // The button may not exist, hence the test. Without settings editQuickReplies() would return
    // at once, so the button is disabled until there are some.
    if (m_canned)
        m_canned->setEnabled(m_settings.has_value());
    m_reviewBar->setVisible(m_reviewOrderId.has_value());
    // An order without a label of its own is named by its number, so order 17 reads "سفارش #17".
    // With no order and no label the text is simply empty, and the bar is hidden.
    m_reviewText->setText(m_reviewLabel.isEmpty() && m_reviewOrderId ? QStringLiteral("سفارش #") + QString::number(*m_reviewOrderId)
                                                                      : m_reviewLabel);
    m_approve->setEnabled(!busy);
    m_reject->setEnabled(!busy);
    m_bubbles->setReceiptsEnabled(!busy);
    // The delegate paints the bubbles and is no widget that could repaint itself, so the list has
    // to be redrawn for the receipt state to show.
    m_list->viewport()->update();
}

// Sets the order and its label together, so that the bar never shows one order's label while
// deciding on another. No order and an empty label close the review.
void InboxChatPanel::setReview(std::optional<qint64> orderId, QString label)
{
    m_reviewOrderId = orderId;
    m_reviewLabel = std::move(label);
    refreshSelling();
}

// The current store's slug for website links, or the plain word "store" when it has none. It is
// read anew on each call and so follows the session's store.
QString InboxChatPanel::storeSlug() const
{
    const QString slug = json::text(m_session.currentStore(), "slug");
    return slug.isEmpty() ? QStringLiteral("store") : slug;
}

// The store's own base address for product pages, trimmed. Settings that are not an object and a
// value of nothing but spaces both give nullopt, so the link builder never gets a blank base.
std::optional<QString> InboxChatPanel::publicProductBaseUrl() const
{
    const Json& settings = json::field(m_session.currentStore(), "settings");
    if (!settings.is_object())
        return std::nullopt;
    const QString base = json::text(settings, "public_product_base_url").trimmed();
    return base.isEmpty() ? std::nullopt : std::optional<QString>(base);
}

// Opens the catalog and sends what was picked: a category as text, a product as a card made by the
// server or as text with a link to it in one of the store's channels.
OwnedTask<> InboxChatPanel::handleCatalogPick()
{
    // Compared with true itself, so a missing or null can_reply, or one of another type, counts as
    // no.
    if (json::field(m_conversation, "can_reply") != true)
        co_return;
    const std::optional<InboxCatalogPickResult> picked = co_await showInboxCatalogPicker(this, m_session);
    if (!picked)
        co_return;
    if (picked->category) {
        co_await sendCategoryMessage(*picked->category);
        co_return;
    }
    if (!picked->product)
        co_return;
    // A reference into the pick, which lives in the coroutine's frame until the end and so stays
    // valid across the awaits below.
    const Json& product = *picked->product;
    const std::optional<qint64> id = json::wholePart(json::field(product, "id"));
    if (!id)
        co_return;
    // A product without a name gets the general word for "product", so the link text still reads
    // as a sentence. A null permalink stays nullopt, so that the website builder can tell it from
    // a text.
    const QString name = json::field(product, "name").is_null() ? QStringLiteral("محصول") : json::text(product, "name");
    const Json& permalink = json::field(product, "permalink");
    const std::optional<QString> link = permalink.is_null() ? std::nullopt : std::optional<QString>(json::text(permalink));
    const InboxChannelLinks& links = m_settings ? m_settings->links : InboxChannelLinks::empty();
    // The Telegram and Bale links need the username of the store's bot; without one the builder
    // gives nothing, and a notice takes the place of the message. The website link has no such
    // case. Other kinds send nothing.
    switch (picked->kind) {
    case InboxCatalogPickKind::productCard:
        co_await sendProduct(*id);
        break;
    case InboxCatalogPickKind::productTelegram:
        if (const auto url = InboxLinkBuilder::telegramProduct(links.telegramBotUsername(), *id))
            co_await sendText(selling::productLinkText(selling::LinkKind::telegram, name, *url));
        else
            tell(QStringLiteral("ربات تلگرام متصل نیست"));
        break;
    case InboxCatalogPickKind::productBale:
        if (const auto url = InboxLinkBuilder::baleProduct(links.baleBotUsername(), *id))
            co_await sendText(selling::productLinkText(selling::LinkKind::bale, name, *url));
        else
            tell(QStringLiteral("ربات بله متصل نیست"));
        break;
    case InboxCatalogPickKind::productWebsite:
        co_await sendText(selling::productLinkText(selling::LinkKind::website, name,
                                                   InboxLinkBuilder::websiteProduct(link, storeSlug(), *id, publicProductBaseUrl())));
        break;
    default:
        break;
    }
}

// Has the server put a product card into the chat, then reads the chat back, since the answer
// itself is not used to show the card.
OwnedTask<> InboxChatPanel::sendProduct(qint64 productId)
{
    ApiClient* api = &m_session.api();
    const Json body{{"product_id", productId}};
    // The poll cursor is taken while these arguments are built, before the request goes out; taken
    // later it could already count the new card as known, and the lookup would miss it. The
    // request and the lookup hold copies and the client's pointer, not the panel.
    const std::optional<Json> answer = co_await m_actions->run(
        {.request = [api, path = path(QStringLiteral("/products")), body] { return api->post(path, body); },
         .reload = false,
         .lookup = [api, messagesPath = path(QStringLiteral("/messages")), lastKnown = pollCursor(messages())] {
             return findCard(*api, messagesPath, lastKnown);
         },
         .writeKey = QStringLiteral("productCard"),
         .sent = body});
    if (!answer)
        co_return;
    tell(QStringLiteral("کارت محصول ارسال شد"));
    // The chat is read back first, so that changed() comes when the panel already had its chance
    // to take in the card.
    co_await load(LoadMode::quiet);
    changed();
}

// A category has no request of its own: it becomes a text with the channel links known now, none
// of them without settings, and takes the same way as any typed message.
OwnedTask<> InboxChatPanel::sendCategoryMessage(Json category)
{
    co_await sendText(selling::categoryText(category, m_settings ? m_settings->links : InboxChannelLinks::empty()));
}

OwnedTask<> InboxChatPanel::handleVitrinePick()
{
    if (json::field(m_conversation, "can_reply") != true)
        co_return;
    const std::optional<InboxCatalogPickResult> picked = co_await showInboxVitrinePicker(this, m_session);
    if (!picked || !picked->products || picked->products->isEmpty())
        co_return;
    QList<qint64> ids;
    // Products without a usable id are passed over, so three picked with one lacking its id make a
    // showcase of two. When none is left, sendVitrine() returns without sending.
    for (const Json& product : *picked->products) {
        if (const std::optional<qint64> id = selling::showcaseId(product))
            ids << *id;
    }
    co_await sendVitrine(ids);
}

OwnedTask<> InboxChatPanel::sendVitrine(QList<qint64> productIds)
{
    if (productIds.isEmpty())
        co_return;
    Json ids = Json::array();
    for (const qint64 id : productIds)
        ids.push_back(id);
    ApiClient* api = &m_session.api();
    const Json body{{"product_ids", ids}};
    // Runs as in sendProduct(): the cursor is taken before the request, and a lost answer is
    // looked for among the messages after it.
    const std::optional<Json> answer = co_await m_actions->run(
        {.request = [api, path = path(QStringLiteral("/vitrine")), body] { return api->post(path, body); },
         .reload = false,
         .lookup = [api, messagesPath = path(QStringLiteral("/messages")), lastKnown = pollCursor(messages())] {
             return findCard(*api, messagesPath, lastKnown);
         },
         .writeKey = QStringLiteral("showcase"),
         .sent = body});
    if (!answer)
        co_return;
    // Counts the ids that were sent, which can be fewer than the products picked.
    tell(QStringLiteral("ویترین ") + AppFormatters::integer(qint64(productIds.size())) + QStringLiteral(" محصول ارسال شد"));
    co_await load(LoadMode::quiet);
    changed();
}

OwnedTask<> InboxChatPanel::sendChannelLink(QString label, std::optional<QString> link)
{
    if (!link || link->isEmpty()) {
        tell(QStringLiteral("ربات ") + label + QStringLiteral(" متصل نیست"));
        co_return;
    }
    co_await sendText(selling::channelLinkText(label, *link));
}

// Asks for the method in a bottom sheet, then for the amount and the order in a dialog, and hands
// all three to requestPayment(). Closing either one ends the flow with nothing sent.
OwnedTask<> InboxChatPanel::startPaymentFlow()
{
    if (m_actions->isBusy() || !m_conversation.is_object() || m_conversation.empty())
        co_return;
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    // The method, then the amount and the order.
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("paymentMethodSheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 8, 16, 16);
    // The first text of each entry is more than a name for the tile: it comes back as the sheet's
    // result and ends the request's path in requestPayment(), where "card" also decides whether a
    // review opens. "zarinpal" changes the wording of the dialog below.
    const QList<std::tuple<const char*, QString, const char*>> methods{
        {"zarinpal", QStringLiteral("لینک زرین\u200Cپال"), "link"},
        {"shetab", QStringLiteral("شتاب / کارت\u200Cبه\u200Cکارت خودکار"), "account_balance"},
        {"card", QStringLiteral("کارت\u200Cبه\u200Cکارت + رسید"), "credit_card"},
    };
    for (const auto& [key, text, icon] : methods) {
        QPushButton* tile = ui::button(text, ui::ButtonKind::text, QString::fromLatin1(icon), sheet);
        tile->setObjectName(QStringLiteral("paymentMethod_") + QString::fromLatin1(key));
        connect(tile, &QPushButton::clicked, sheet, [tile, method = QString::fromLatin1(key)] { closeSheet(tile, method); });
        column->addWidget(tile);
    }
    const QString method = (co_await showBottomSheet(this, sheet, BottomSheet::Options{.dragHandle = true})).toString();
    if (method.isEmpty())
        co_return;

    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("paymentRequestDialog"), QStringLiteral("ارسال درخواست پرداخت")));
    const bool zarinpal = method == QLatin1String("zarinpal");
    dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("مبلغ (تومان)"), dialog.get()));
    auto* amountField = new QLineEdit(dialog.get());
    amountField->setObjectName(QStringLiteral("paymentAmount"));
    amountField->setPlaceholderText(QStringLiteral("مثلاً ۵۰۰۰۰"));
    amountField->setInputMethodHints(Qt::ImhDigitsOnly);
    dialog->body()->addWidget(amountField);
    QLabel* amountError = ui::errorLabel({}, dialog.get());
    amountError->setObjectName(QStringLiteral("paymentAmountError"));
    amountError->hide();
    dialog->body()->addWidget(amountError);
    // The note says that without an order id the amount is added to the customer's wallet.
    if (zarinpal)
        dialog->body()->addWidget(ui::mutedLabel(QStringLiteral("بدون شناسه سفارش: مبلغ به کیف پول مشتری اضافه می\u200Cشود"), ui::TextStyle::bodySmall,
                                                 dialog.get()));
    dialog->body()->addWidget(ui::fieldLabel(zarinpal ? QStringLiteral("شناسه سفارش (اختیاری — فقط برای پرداخت سفارش)")
                                                      : QStringLiteral("شناسه سفارش (اختیاری)"),
                                             dialog.get()));
    auto* orderField = new QLineEdit(dialog.get());
    orderField->setObjectName(QStringLiteral("paymentOrderId"));
    orderField->setPlaceholderText(QStringLiteral("اگر سفارش از قبل دارید"));
    orderField->setInputMethodHints(Qt::ImhDigitsOnly);
    dialog->body()->addWidget(orderField);
    QLabel* orderError = ui::errorLabel({}, dialog.get());
    orderError->setObjectName(QStringLiteral("paymentOrderError"));
    orderError->hide();
    dialog->body()->addWidget(orderError);
    // textEdited comes only from the user's typing, so a message goes away as soon as its own
    // field is corrected, and the other field's stays.
    connect(amountField, &QLineEdit::textEdited, amountError, &QWidget::hide);
    connect(orderField, &QLineEdit::textEdited, orderError, &QWidget::hide);
    // Declared outside the confirm handler, which fills them by reference; they live in the
    // coroutine's frame while the dialog is open and are read only once it was accepted.
    std::optional<qint64> amount;
    std::optional<qint64> orderId;
    // A fraction is told under its field; neither a positive amount nor an order is told at once.
    dialog->addConfirmActions(l10n.pick(QStringLiteral("ارسال"), QStringLiteral("Send")), [&, amountField, orderField, amountError, orderError] {
        const selling::NumberField a = selling::readNumberField(amountField->text());
        const selling::NumberField o = selling::readNumberField(orderField->text());
        // Both fields are checked before returning, so two wrong entries are marked in one go.
        bool ok = true;
        if (a.decimal) {
            amountError->setText(QStringLiteral("مبلغ به تومان عدد صحیح است؛ بدون اعشار وارد کنید."));
            amountError->show();
            ok = false;
        }
        if (o.decimal) {
            orderError->setText(QStringLiteral("شناسه سفارش عدد صحیح است."));
            orderError->show();
            ok = false;
        }
        amount = a.value;
        orderId = o.value;
        return ok;
    });
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    // One of the two is enough. An amount of 0 with no order ends here with the notice; an amount
    // of 0 with order 12 goes on.
    if (!(amount && *amount > 0) && !orderId) {
        tell(QStringLiteral("مبلغ یا شناسه سفارش را وارد کنید"));
        co_return;
    }
    // An amount that is not positive is left out, not sent as 0: 0 with order 12 makes a request
    // that carries only order_id 12.
    co_await requestPayment(method, amount && *amount > 0 ? amount : std::nullopt, orderId);
}

OwnedTask<> InboxChatPanel::requestPayment(QString method, std::optional<qint64> amount, std::optional<qint64> orderId)
{
    Json body = Json::object();
    if (amount)
        body["amount"] = *amount;
    if (orderId)
        body["order_id"] = *orderId;
    ApiClient* api = &m_session.api();
    // Taken before the request starts, so that the payment message counts as new when a lost
    // answer is looked up.
    const std::optional<qint64> lastKnown = pollCursor(messages());
    const std::optional<Json> answer = co_await m_actions->run(
        {.request = [api, target = path(QStringLiteral("/payments/") + method), body]() -> QCoro::Task<Json> {
             // A payment method the store has not set up: the refusal says where to.
             std::optional<ApiException> refused;
             try {
                 co_return co_await api->post(target, body);
             } catch (const ApiException& e) {
                 // Only kept here and thrown below with the hint added. That line is reached only
                 // from this handler, as success returns and other exceptions pass straight
                 // through, so refused always holds a value there.
                 refused = e;
             }
             throw selling::withPaymentHint(*refused);
         },
         .successText = QStringLiteral("پرداخت ارسال شد"),
         .preferAnswerMessage = true,
         .onSuccess =
             [this, method](const Json& answer) {
                 // Only the card method waits for a receipt that someone has to judge, so only it
                 // opens the review bar, and only when the answer names the order. For order 17
                 // the label reads "سفارش #17 — در انتظار رسید", awaiting a receipt.
                 const std::optional<qint64> order = orderIdOf(answer);
                 if (method == QLatin1String("card") && order)
                     setReview(order, QStringLiteral("سفارش #") + QString::number(*order) + QStringLiteral(" — در انتظار رسید"));
             },
         .reload = false,
         // One whose answer was lost is looked for in the chat.
         .lookup = [api, messagesPath = path(QStringLiteral("/messages")), lastKnown] {
             return findPaymentRequest(*api, messagesPath, lastKnown);
         },
         .writeKey = QStringLiteral("payment:") + method,
         .sent = body});
    // The payment message the server put into the chat shows at once.
    if (answer)
        co_await pollMessages();
}

OwnedTask<> InboxChatPanel::reviewPayment(bool approve)
{
    if (!m_reviewOrderId || m_actions->isBusy())
        co_return;
    // Copied before the request, because success clears m_reviewOrderId through setReview().
    const qint64 order = *m_reviewOrderId;
    ApiClient* api = &m_session.api();
    // The path starts at the orders, not at this conversation: approving order 17 posts to
    // /orders/17/payment/approve.
    const QString target = QStringLiteral("/orders/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(order)))
                           + (approve ? QStringLiteral("/payment/approve") : QStringLiteral("/payment/reject"));
    // The review closes only on success; after a failure the bar keeps its order, and the decision
    // can be made again.
    const std::optional<Json> answer = co_await m_actions->run(
        {.request = [api, target] { return api->post(target); },
         .successText = approve ? QStringLiteral("تأیید شد") : QStringLiteral("رد شد"),
         .preferAnswerMessage = true,
         .onSuccess = [this](const Json&) { setReview(std::nullopt, {}); },
         .reload = false});
    if (answer)
        co_await pollMessages();
}

OwnedTask<> InboxChatPanel::attachReceiptFromMessage(Json message)
{
    const Json& id = json::field(message, "id");
    // A message without a whole-number id cannot be named to the server, so nothing is sent for
    // it.
    if (!id.is_number_integer() || m_actions->isBusy())
        co_return;
    Json body{{"message_id", id}};
    // With a review open the receipt is meant for that order; otherwise the request names only the
    // message.
    if (m_reviewOrderId)
        body["order_id"] = *m_reviewOrderId;
    ApiClient* api = &m_session.api();
    co_await m_actions->run({.request = [api, target = path(QStringLiteral("/payments/receipt")), body] { return api->post(target, body); },
                             .successText = QStringLiteral("رسید ثبت شد"),
                             .preferAnswerMessage = true,
                             .onSuccess =
                                 [this](const Json& answer) {
                                     // The order in the answer takes over the review bar, so a
                                     // receipt can open a review where none was open. An answer
                                     // without an order leaves the bar unchanged.
                                     if (const std::optional<qint64> order = orderIdOf(answer))
                                         setReview(order, QStringLiteral("سفارش #") + QString::number(*order) + QStringLiteral(" — رسید ثبت شد"));
                                 },
                             .reload = false});
}

OwnedTask<> InboxChatPanel::editQuickReplies()
{
    if (!m_settings)
        co_return;
    const std::optional<QList<InboxQuickReply>> saved = co_await showInboxQuickRepliesSheet(this, m_settings->quickReplies, m_session);
    if (!saved)
        co_return;
    // Applied to the settings as they are once the sheet has closed, not to a copy from before, so
    // that other settings changed meanwhile are kept.
    m_settings = m_settings->withQuickReplies(*saved);
    // Rebuilt before the refresh, which then gives the new chips their enabled state; the signal
    // comes last, when the panel already shows the new replies.
    rebuildQuickReplies();
    refreshSelling();
    emit settingsEdited(*m_settings);
}

} // namespace orvanta::inbox
