/*
 * Turns menu choices and the page's selection into product requests. quickAction handles one
 * product and bulkAction the selection: both confirm first, post to "/products/bulk" through the
 * page's actions, update the selection on success and report in the snack bar. setStatus,
 * archiveSelected and deleteSelected just word the confirmation for bulkAction. changePrices
 * instead repeats its dialog until a job is queued, then polls that job, clears the selection and
 * reloads. The page supplies the selection, the session and the busy flag to them all.
 */
#include "features/catalog/product_bulk_actions.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/routes.h"
#include "core/widgets/snack_bar_host.h"
#include "features/catalog/bulk_price_sheet.h"
#include "features/catalog/catalog_job.h"
#include "features/catalog/product_record.h"
#include "features/catalog/products_page.h"

#include <QColor>
#include <QMenu>

namespace orvanta::catalog {

namespace {

// Falls back to 0 when there is no whole number to read, so an answer without "failed" counts as
// having no failures.
qint64 whole(const Json& object, const char* key)
{
    return json::wholePart(json::field(object, key)).value_or(0);
}

Json idList(const QList<qint64>& ids)
{
    Json list = Json::array();
    for (qint64 id : ids)
        list.push_back(id);
    return list;
}

// Queues a price change; an answer without the job's id is no queued change.
QCoro::Task<Json> queuePriceChange(ApiClient& api, Json body)
{
    // The body is a by-value parameter, so it lives in this coroutine's frame while the request
    // runs. The id read below is dropped; changePrices reads it again from the returned answer.
    const Json answer = co_await api.post(QStringLiteral("/variants/bulk-prices"), body);
    catalog_job::idFrom(answer);
    co_return answer;
}

} // namespace

ProductBulkActions::ProductBulkActions(ProductsPage& page)
    : QObject(&page)
    , m_page(page)
{
}

void ProductBulkActions::snack(const QString& text, std::chrono::milliseconds duration, bool replace)
{
    if (SnackBarHost* host = SnackBarHost::of(&m_page))
        replace ? host->replace(text, duration) : host->show(text, duration);
}

QString ProductBulkActions::bulkReport(const Json& answer)
{
    const Json& data = json::field(answer, "data");
    // "updated" wins whenever it is present, even as 0; "deleted" is read when "updated" is
    // missing or null. So {"deleted": 5} reports 5, and {"updated": 0, "deleted": 5} reports 0.
    const qint64 done = json::field(data, "updated").is_null() ? whole(data, "deleted") : whole(data, "updated");
    const qint64 failed = whole(data, "failed");
    if (failed == 0)
        return AppFormatters::integer(done) + QStringLiteral(" محصول انجام شد.");
    QString text = AppFormatters::integer(done) + QStringLiteral(" موفق، ") + AppFormatters::integer(failed)
                   + QStringLiteral(" ناموفق.");
    const Json& errors = json::field(data, "errors");
    // Quotes the first error and leaves out the rest, so the report stays short however many
    // products failed.
    if (errors.is_array() && !errors.empty())
        text += QStringLiteral(" (") + json::text(errors.front()) + QLatin1Char(')');
    return text;
}

// True when the dialog ends as Accepted; any other way of closing it counts as a no. The dialog
// lives in this coroutine's frame until the answer arrives.
OwnedTask<bool> ProductBulkActions::confirm(const QString& title, const QString& message, const QString& confirmLabel)
{
    ScopedDialog<AppDialog> dialog(new AppDialog(&m_page, QStringLiteral("bulkConfirm"), title));
    dialog->addText(message);
    AppDialogActions* actions = dialog->addConfirmActions(confirmLabel);
    // The destructive style hangs on the exact label text. quickAction and deleteSelected pass
    // this same word for deletion; rewording it there without changing it here would lose the
    // style.
    actions->setDestructive(confirmLabel == QLatin1String("حذف"));
    co_return co_await dialog.exec() == QDialog::Accepted;
}

void ProductBulkActions::fillQuickActions(QMenu& menu, const Json& product)
{
    // The connected lambda keeps its own copies of the product and the value, because the action
    // fires after this function has returned. Having this object as context ends the connection
    // when it is destroyed.
    auto add = [&menu, this, product](const QString& text, const QString& value, const QIcon& icon = {}) {
        QAction* action = menu.addAction(icon, text);
        action->setObjectName(value);
        connect(action, &QAction::triggered, this, [this, product, value] { launch(this, quickAction(product, value)); });
    };
    // The separator is added inside the branch, so a menu without the composer doesn't start with
    // a stray line.
    if (Routes::has(RouteId::composeChannelPost)) {
        add(QStringLiteral("ارسال به کانال\u200cها"), QStringLiteral("channel_post"), AppAssets::icon(QStringLiteral("campaign")));
        menu.addSeparator();
    }
    add(QStringLiteral("فعال\u200cسازی"), QStringLiteral("active"));
    add(QStringLiteral("پیش\u200cنویس"), QStringLiteral("draft"));
    menu.addSeparator();
    add(QStringLiteral("بایگانی"), QStringLiteral("archive"));
    const QColor error = AppContext::of(&m_page).colors().error;
    // Has to be the last item added, because constLast() below picks the item to be coloured.
    add(QStringLiteral("حذف دائمی"), QStringLiteral("delete"),
        AppAssets::icon(QStringLiteral("delete_forever"), AppAssets::IconStyle::Outlined, error));
    // Its text in the error colour too: the menu's one default item is the
    // only item a style sheet can tell apart (and the style sets it in bold).
    menu.setDefaultAction(menu.actions().constLast());
    menu.setStyleSheet(QStringLiteral("QMenu::item:default { color: %1; }").arg(error.name()));
}

OwnedTask<> ProductBulkActions::openChannelPost(qint64 productId)
{
    RouteArgs args;
    args.session = &m_page.session();
    args.context = &m_page;
    args.id = productId;
    co_await Routes::open(RouteId::composeChannelPost, args);
}

// Product and action are taken by value, since the coroutine goes on after the menu's handler has
// returned. A product without an id is ignored, as is an action not handled below.
OwnedTask<> ProductBulkActions::quickAction(Json product, QString action)
{
    if (m_page.isBulkBusy())
        co_return;
    const std::optional<qint64> id = product_record::idOf(product);
    if (!id)
        co_return;
    if (action == QLatin1String("channel_post")) {
        // Checked again although the menu hides the item without a composer, because this method
        // accepts whatever action string it is given.
        if (Routes::has(RouteId::composeChannelPost))
            co_await openChannelPost(*id);
        co_return;
    }
    // A missing or null name is replaced by the general word for a product, so the confirmation
    // still reads as a sentence.
    const Json& nameValue = json::field(product, "name");
    const QString name = nameValue.is_null() ? QStringLiteral("محصول") : json::text(nameValue);
    QString title, message, confirmLabel, wire;
    // Filled for the two status changes and left empty for archive and delete, which then send no
    // "status" key.
    std::optional<QString> status;
    if (action == QLatin1String("active") || action == QLatin1String("draft")) {
        const QString label = AppLabels::productStatus(action);
        title = label + QStringLiteral(" کردن");
        message = QStringLiteral("«") + name + QStringLiteral("» به وضعیت «") + label + QStringLiteral("» تغییر می\u200cکند.");
        confirmLabel = QStringLiteral("تأیید");
        wire = QStringLiteral("set_status");
        status = action;
    } else if (action == QLatin1String("archive")) {
        title = QStringLiteral("بایگانی محصول");
        message = QStringLiteral("«") + name + QStringLiteral("» بایگانی می\u200cشود.");
        confirmLabel = QStringLiteral("بایگانی");
        wire = QStringLiteral("archive");
    } else if (action == QLatin1String("delete")) {
        title = QStringLiteral("حذف دائمی");
        message = QStringLiteral("«") + name + QStringLiteral("» برای همیشه حذف می\u200cشود.");
        confirmLabel = QStringLiteral("حذف");
        wire = QStringLiteral("delete");
    } else {
        co_return;
    }
    if (!co_await confirm(title, message, confirmLabel))
        co_return;
    // Activating product 42 sends {"ids": [42], "action": "set_status", "status": "active"};
    // archiving it sends {"ids": [42], "action": "archive"}.
    Json body{{"ids", Json::array({*id})}, {"action", wire.toStdString()}};
    if (status)
        body["status"] = status->toStdString();
    // On success this one id leaves the selection and the other ticked products stay, unlike
    // bulkAction, which clears the whole selection.
    const std::optional<Json> answer = co_await m_page.actions().run(
        {.request = [this, body] { return m_page.session().api().post(QStringLiteral("/products/bulk"), body); },
         .onSuccess = [this, id = *id](const Json&) { m_page.removeFromSelection(id); }});
    if (!answer)
        co_return;
    const Json& data = json::field(*answer, "data");
    const Json& errors = json::field(data, "errors");
    // A request can succeed and still have the product refused inside it, so the count in the
    // answer decides the message. The backend's first error is preferred over the general text.
    if (whole(data, "failed") != 0) {
        const bool hasError = errors.is_array() && !errors.empty();
        snack(hasError ? json::text(errors.front()) : QStringLiteral("عملیات ناموفق بود."), SnackBarHost::defaultDuration);
    } else {
        snack(QStringLiteral("انجام شد."), SnackBarHost::defaultDuration);
    }
}

OwnedTask<> ProductBulkActions::bulkAction(QString action, QString message, QString confirmLabel, QString title,
                                           std::optional<QString> status)
{
    // A copy taken before the confirmation opens: the ids sent are those the user was asked about,
    // even if the selection changes meanwhile.
    const QList<qint64> ids = m_page.selection();
    if (ids.isEmpty() || m_page.isBulkBusy())
        co_return;
    if (!co_await confirm(title, message, confirmLabel))
        co_return;
    Json body{{"ids", idList(ids)}, {"action", action.toStdString()}};
    if (status)
        body["status"] = status->toStdString();
    const std::optional<Json> answer = co_await m_page.actions().run(
        {.request = [this, body] { return m_page.session().api().post(QStringLiteral("/products/bulk"), body); },
         .onSuccess = [this](const Json&) { m_page.clearSelection(); }});
    // No answer means there are no counts to report, so nothing is shown from here.
    if (answer)
        snack(bulkReport(*answer), SnackBarHost::defaultDuration);
}

OwnedTask<> ProductBulkActions::setStatus(QString status)
{
    // The status is sent unchanged as the wire value; the translated label is for the title and
    // the message.
    const QString label = AppLabels::productStatus(status);
    const QString count = AppFormatters::integer(qint64(m_page.selection().size()));
    co_await bulkAction(QStringLiteral("set_status"),
                        QStringLiteral("وضعیت ") + count + QStringLiteral(" محصول انتخاب\u200cشده به «") + label
                            + QStringLiteral("» تغییر می\u200cکند."),
                        QStringLiteral("تأیید"), label + QStringLiteral(" کردن"), status);
}

OwnedTask<> ProductBulkActions::archiveSelected()
{
    // Counted right before bulkAction copies the selection, so the number in the message matches
    // the ids sent.
    const QString count = AppFormatters::integer(qint64(m_page.selection().size()));
    co_await bulkAction(QStringLiteral("archive"), count + QStringLiteral(" محصول انتخاب\u200cشده بایگانی می\u200cشوند."),
                        QStringLiteral("بایگانی"), QStringLiteral("بایگانی محصولات"));
}

OwnedTask<> ProductBulkActions::deleteSelected()
{
    const QString count = AppFormatters::integer(qint64(m_page.selection().size()));
    co_await bulkAction(QStringLiteral("delete"),
                        count + QStringLiteral(" محصول برای همیشه حذف می\u200cشوند. محصولاتی که در سفارش\u200cها هستند حذف نمی\u200cشوند."),
                        QStringLiteral("حذف"), QStringLiteral("حذف دائمی"));
}

OwnedTask<> ProductBulkActions::changePrices()
{
    using namespace std::chrono_literals;
    // Copied once for the whole method, so a change that is refused and tried again concerns the
    // same products.
    const QList<qint64> ids = m_page.selection();
    if (ids.isEmpty() || m_page.isBulkBusy())
        co_return;
    // Set when at least one of the page's products is both selected and from WordPress. The dialog
    // receives it along with the page's push setting.
    bool hasWordpress = false;
    for (const Json& product : m_page.products()) {
        const std::optional<qint64> id = product_record::idOf(product);
        if (id && ids.contains(*id) && product_record::isFromWordpress(product))
            hasWordpress = true;
    }
    // A refused change opens the sheet again with what was typed and why.
    std::optional<BulkPriceSheet::Restore> restore;
    std::optional<qint64> jobId;
    // Declared outside the loop so that the hold taken in the successful round outlives it and
    // covers the poll and the reload.
    BusyScope busy;
    while (!jobId) {
        const std::optional<BulkPriceDialogResult> chosen =
            co_await showBulkPriceDialog(&m_page, hasWordpress, int(ids.size()), m_page.pushPricesEnabled(), restore);
        if (!chosen)
            co_return;
        // Taken after the dialog closes, not while it is open. Another action may hold the page by
        // then, and the change is dropped.
        busy = m_page.actions().hold();
        if (!busy)
            co_return;
        // A choice without a value is sent as an explicit null, so the "value" key is present in
        // both cases.
        const Json body{{"product_ids", idList(ids)},
                        {"mode", bulkPriceModeValue(chosen->mode).toStdString()},
                        {"target", bulkPriceTargetValue(chosen->target).toStdString()},
                        {"value", chosen->value ? Json(*chosen->value) : Json()}};
        // Written by onFailure through a reference, which holds because run() is awaited within
        // the same round. It starts empty each time, so an earlier refusal can't be mistaken for a
        // new one.
        std::optional<ApiException> refusal;
        const std::optional<Json> answer = co_await m_page.actions().run(
            {.request = [this, body] { return queuePriceChange(m_page.session().api(), body); },
             .reload = false,
             .onFailure = [&refusal](const ApiException& failure) { refusal = failure; }},
            busy);
        if (answer) {
            jobId = catalog_job::idFrom(*answer);
            break;
        }
        // Let go before the sheet opens again; otherwise the page would stay busy behind it and
        // the next hold() would meet this one.
        busy.release();
        // Status 422 means the backend rejected the values, which the user can correct: the sheet
        // reopens with them and the message. Another failure, such as a 500, ends the method.
        if (!refusal || refusal->statusCode() != 422)
            co_return;
        restore = BulkPriceSheet::Restore{*chosen, refusal->message()};
    }
    snack(QStringLiteral("تغییر قیمت در صف پردازش است…"), 60s, true);
    try {
        const Json job = co_await catalog_job::poll(this, m_page.session().api(), *jobId);
        // Reached once the poll returns, whether the job succeeded or failed; a poll that throws
        // leaves the selection as it was. The reload is awaited before the report, so the message
        // appears over the fresh list.
        m_page.clearSelection();
        co_await m_page.reloadAndWait(LoadMode::quiet);
        snack(catalog_job::failed(job) ? catalog_job::errorMessage(job, QStringLiteral("تغییر قیمت ناموفق بود."))
                                       : catalog_job::priceChangeReport(job),
              SnackBarHost::defaultDuration, true);
    } catch (const ApiException& e) {
        snack(e.message(), SnackBarHost::defaultDuration, true);
    }
}

} // namespace orvanta::catalog
