/*
 * Runs two actions for the product list: one asks the backend to generate barcodes after the user
 * confirms, the other collects the label lines of the selected products and opens the print sheet
 * with them. Both work through the page's session and its actions object. printSelected keeps that
 * object held while it reads, and gives it back before the sheet opens.
 */
#include "features/catalog/barcode_tools.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/catalog/barcode_print_sheet.h"
#include "features/catalog/products_page.h"

#include <QUrl>

namespace orvanta::catalog {

namespace {

void snack(QWidget* page, const QString& text, std::chrono::milliseconds duration = SnackBarHost::defaultDuration)
{
    if (SnackBarHost* host = SnackBarHost::of(page))
        host->show(text, duration);
}

} // namespace

// The page is also the QObject parent, so it deletes this object and the reference is not left
// behind.
BarcodeTools::BarcodeTools(ProductsPage& page)
    : QObject(&page)
    , m_page(page)
{
}

OwnedTask<> BarcodeTools::generateBarcodes()
{
    ScopedDialog<AppDialog> dialog(new AppDialog(&m_page, QStringLiteral("generateBarcodes"), QStringLiteral("تولید خودکار بارکد")));
    dialog->addText(QStringLiteral("برای تمام تنوع\u200cهایی از محصولات که فاقد بارکد هستند، بارکد استاندارد ۱۳ رقمی یکتا "
                                   "تولید خواهد شد. ادامه می\u200cدهید؟"));
    dialog->addButton(QStringLiteral("تولید بارکدها"), ui::ButtonKind::filled, QDialog::Accepted, QStringLiteral("confirmButton"));
    dialog->addButton(QStringLiteral("انصراف"), ui::ButtonKind::text, QDialog::Rejected, QStringLiteral("cancelButton"));
    dialog->finishButtons();
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    co_await m_page.actions().run(
        {.request = [this] { return m_page.session().api().post(QStringLiteral("/products/barcodes/bulk-generate")); },
         .successText = QStringLiteral("بارکدها تولید شدند."),
         .preferAnswerMessage = true});
}

OwnedTask<> BarcodeTools::printSelected()
{
    // A copy of the ids, so a selection changed during the awaits does not affect the loop.
    const QList<qint64> ids = m_page.selection();
    if (ids.isEmpty())
        co_return;
    BusyScope busy = m_page.actions().hold();
    if (!busy)
        co_return;
    QList<BarcodePrintItem> items;
    // One failed read gives up the whole run: lines already collected are dropped and no sheet
    // opens. An answer whose data is not an object merely adds nothing.
    try {
        for (qint64 id : ids) {
            const QString path = QStringLiteral("/products/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(id)));
            const Json answer = co_await m_page.session().api().get(path);
            const Json& detail = json::field(answer, "data");
            if (detail.is_object())
                items.append(barcodeItemsFromProduct(detail));
        }
    } catch (const ApiException& e) {
        snack(&m_page, e.message());
        co_return;
    } catch (const std::exception& e) {
        snack(&m_page, QStringLiteral("خطا در دریافت اطلاعات: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // Released by hand because the scope would otherwise last to the end of the function, past the
    // messages and the launch below.
    busy.release();
    if (items.isEmpty()) {
        snack(&m_page, QStringLiteral("هیچ تنوع فعالی برای محصولات انتخاب\u200cشده پیدا نشد."), std::chrono::seconds(4));
        co_return;
    }
    launch(&m_page, BarcodePrintSheet::show(&m_page, std::move(items), m_page.session()));
}

} // namespace orvanta::catalog
