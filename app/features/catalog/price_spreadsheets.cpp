/*
 * Moves prices out of and into the catalog as files, on behalf of a products page. Export turns
 * the page's filters and selection into a query, downloads the bytes and saves them. Import picks
 * a file, uploads it, polls the queued job, reloads the page and shows the job's report in a
 * dialog. Both take the page's busy hold and give up when they don't get it; progress and failures
 * go to the page's snack bar.
 */
#include "features/catalog/price_spreadsheets.h"
#include "core/widgets/page_scroll_area.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/session/session_state.h"
#include "core/utils/pick_upload_file.h"
#include "core/utils/platform_plugins.h"
#include "core/utils/save_download.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/catalog/catalog_job.h"
#include "features/catalog/product_list_query.h"
#include "features/catalog/products_page.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvanta::catalog {

namespace {

// The upload is read whole before it is sent; a price sheet is never this big.
constexpr qint64 maxUploadBytes = 20LL * 1024 * 1024;

} // namespace

PriceSpreadsheets::PriceSpreadsheets(ProductsPage& page)
    : QObject(&page)
    , m_page(page)
{
}

QString PriceSpreadsheets::fileName(QDate day)
{
    return QStringLiteral("orvanta-prices-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xlsx");
}

// Without a snack bar host the message is dropped silently. With replace, the text takes the place
// of the one showing, which is how an outcome ends a long progress message.
void PriceSpreadsheets::snack(const QString& text, std::chrono::milliseconds duration, bool replace)
{
    if (SnackBarHost* host = SnackBarHost::of(&m_page))
        replace ? host->replace(text, duration) : host->show(text, duration);
}

OwnedTask<> PriceSpreadsheets::exportPrices(bool selectedOnly)
{
    using namespace std::chrono_literals;
    // Taken before the first co_await and kept in the coroutine frame, so it covers the download
    // and the save and is released on each way out.
    const BusyScope busy = m_page.actions().hold();
    if (!busy)
        co_return;
    snack(QStringLiteral("در حال آماده\u200cسازی دانلود اکسل…"), 30s, true);
    // Built before the request suspends, so filters or ticks changed during the download don't
    // alter it. An empty query is passed on as no query.
    const Query query = priceExportQuery(m_page.filters(), m_page.selection(), selectedOnly);
    const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
    try {
        const QByteArray bytes = co_await m_page.session().api().getBytes(QStringLiteral("/products/prices/export"),
                                                                           query.isEmpty() ? std::nullopt : std::optional(query));
        const SaveDownloadResult saved = co_await saveBytesToDownloads(bytes, fileName(today));
        snack(QStringLiteral("فایل در ") + saved.folderLabel + QStringLiteral(" ذخیره شد."), SnackBarHost::defaultDuration, true);
    } catch (const ApiException& e) {
        snack(e.message(), SnackBarHost::defaultDuration, true);
    } catch (const std::exception& e) {
        snack(QStringLiteral("دانلود اکسل ناموفق بود: ") + QString::fromUtf8(e.what()), SnackBarHost::defaultDuration, true);
    }
}

OwnedTask<> PriceSpreadsheets::importPrices()
{
    using namespace std::chrono_literals;
    // Looks at the flag without taking it, so the page stays usable while the file picker is open.
    if (m_page.isBulkBusy())
        co_return;
    std::optional<PickedFile> file;
    try {
        file = co_await pickUploadFile(QStringLiteral("فایل اکسل یا CSV"), {QStringLiteral("xlsx"), QStringLiteral("csv")}, maxUploadBytes);
    } catch (const std::exception& e) {
        // A message the plugin layer can word itself is shown as it is; other errors get the
        // general prefix and what().
        const std::optional<QString> platform = pluginFailureMessage(e);
        snack(platform.value_or(QStringLiteral("خواندن فایل ناموفق بود: ") + QString::fromUtf8(e.what())), SnackBarHost::defaultDuration, false);
        co_return;
    }
    if (!file)
        co_return;
    // Something else may have started while the picker was open, so the hold can fail here even
    // though the check above passed.
    const BusyScope busy = m_page.actions().hold();
    if (!busy)
        co_return;
    MultipartOptions options;
    options.bytes = file->bytes;
    options.filename = file->name;
    // The lambda holds its own copy of the options. No reload here: the answer means the sheet is
    // queued, and prices are reloaded after the poll.
    const std::optional<Json> answer = co_await m_page.actions().run(
        {.request = [this, options] {
             return m_page.session().api().postMultipart(QStringLiteral("/products/prices/import"), QStringLiteral("file"), options);
         },
         .reload = false},
        busy);
    if (!answer)
        co_return;
    snack(QStringLiteral("فایل در صف پردازش است…"), 120s, true);
    try {
        const Json job = co_await catalog_job::poll(this, m_page.session().api(), catalog_job::idFrom(*answer));
        // Reloads before looking at the outcome, so the list is refreshed for a failed job too.
        co_await m_page.reloadKeepingPlace();
        // Takes down the 120-second progress message; the result dialog would not replace it.
        if (SnackBarHost* host = SnackBarHost::of(&m_page))
            host->hideCurrent();
        if (catalog_job::failed(job))
            snack(catalog_job::errorMessage(job, QStringLiteral("پردازش اکسل ناموفق بود.")), SnackBarHost::defaultDuration, true);
        else
            co_await showResult(job);
    } catch (const ApiException& e) {
        snack(e.message(), SnackBarHost::defaultDuration, true);
    }
}

// Takes job by reference, so the caller must keep it alive until the task ends, as importPrices
// does by awaiting it.
OwnedTask<> PriceSpreadsheets::showResult(const Json& job)
{
    const catalog_job::ImportReport report = catalog_job::importReport(job);
    ScopedDialog<AppDialog> dialog(new AppDialog(&m_page, QStringLiteral("importResult"), QStringLiteral("نتیجه آپلود اکسل")));
    auto* scroll = new PageScrollArea(dialog.get());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* lines = new QWidget(scroll);
    lines->setObjectName(QStringLiteral("importLines"));
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const QString& line : report.counts)
        column->addWidget(ui::label(line, ui::TextStyle::bodyMedium, lines));
    if (!report.wordpress.isEmpty()) {
        column->addSpacing(8);
        for (const QString& line : report.wordpress)
            column->addWidget(ui::label(line, ui::TextStyle::bodyMedium, lines));
    }
    if (!report.errors.isEmpty()) {
        column->addSpacing(12);
        column->addWidget(ui::label(QStringLiteral("نمونه خطاها:"), ui::TextStyle::labelLarge, lines));
        for (const QString& line : report.errors)
            column->addWidget(ui::label(line, ui::TextStyle::bodySmall, lines));
    }
    column->addStretch(1);
    scroll->setWidget(lines);
    // The height follows the lines up to 360: a report needing 200 gets 200, one needing 900 gets
    // 360 and scrolls.
    scroll->setMinimumHeight(qMin(lines->sizeHint().height(), 360));
    dialog->body()->addWidget(scroll);
    dialog->addButton(QStringLiteral("باشه"), ui::ButtonKind::filled, QDialog::Accepted, QStringLiteral("okButton"));
    dialog->finishButtons();
    co_await dialog.exec();
}

} // namespace orvanta::catalog
