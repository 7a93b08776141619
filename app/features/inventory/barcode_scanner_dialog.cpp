/*
 * Turns a scanned or typed code into a product hit that the user can pick for an invoice, open for
 * editing or send to label printing. submit normalises the code and either starts lookUp or queues
 * it; lookUp leaves its outcome in m_result or m_errorText, and refresh copies these two into the
 * widgets, so code that changes them has to call refresh afterwards. choose hands the hit back by
 * accepting the enclosing dialog or, without one, by popping the page off its navigator. The panel
 * and the print line both take their values from barcodeHitValues, so they agree on name, price
 * and stock.
 */
#include "features/inventory/barcode_scanner_dialog.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/navigator.h"
#include "core/widgets/routes.h"
#include "core/widgets/ui.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::inventory {

namespace {

// The window show() opens the page in.
const QString hostName = QStringLiteral("barcodeScannerHost");

} // namespace

BarcodeHitValues barcodeHitValues(const BarcodeLookupResult& result)
{
    BarcodeHitValues values;
    const QString name = json::text(result.product, "name");
    // A null name gets the generic word; a name that is present is shown as it stands.
    values.name = json::field(result.product, "name").is_null() ? QStringLiteral("کالا") : name;
    values.price = json::number(json::field(result.variant, "price")).value_or(0);
    values.barcode = json::text(result.variant, "barcode");
    values.sku = json::text(result.variant, "sku");
    const Json& stocks = json::field(result.variant, "stocks");
    if (stocks.is_array()) {
        for (const Json& row : stocks) {
            if (!row.is_object())
                continue;
            // Each row is truncated before it is added, so rows of 2.7 and 1.5 give 2 + 1 = 3, not
            // 4. A row whose on_hand is no number adds nothing.
            if (const std::optional<double> onHand = json::number(json::field(row, "on_hand")))
                values.stock += json::truncated(*onHand).value_or(0);
        }
    }
    // The values are joined without their keys: {"color": "red", "size": "XL"} becomes "red - XL".
    // Anything but an object leaves the text empty.
    const Json& attributes = json::field(result.variant, "attributes_json");
    if (attributes.is_object()) {
        QStringList parts;
        for (const auto& [key, value] : attributes.items())
            parts << json::text(value);
        values.attributes = parts.join(QStringLiteral(" - "));
    }
    return values;
}

QString formatCurrency(double amount)
{
    const qint64 whole = json::truncated(amount).value_or(0);
    // The sign comes off here and goes back on at the end, so the grouping counts digits alone:
    // -1500.9 is cut to -1500, grouped as "1,500" and returned with "-" in front.
    const QString digits = QString::number(whole < 0 ? -whole : whole);
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        // The count of digits from this one to the end; a comma goes in front when it is a
        // multiple of 3. For "1234567" it is 6 at i = 1 and 3 at i = 4, which gives "1,234,567".
        // The i > 0 test keeps "123456" from starting with a comma.
        const int right = digits.size() - i;
        if (i > 0 && right % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits[i];
    }
    return (whole < 0 ? QStringLiteral("-") : QString()) + grouped + QStringLiteral(" تومان");
}

Json barcodePrintLine(const BarcodeLookupResult& result)
{
    const BarcodeHitValues values = barcodeHitValues(result);
    const std::optional<double> id = json::number(json::field(result.variant, "id"));
    // A missing or non-numeric id goes out as 0; the line is built all the same.
    const qint64 variantId = id ? json::truncated(*id).value_or(0) : 0;
    // The copies follow the stock: 12 on hand ask for 12 labels, while a stock of 0 or below still
    // asks for one.
    return Json{{"variant_id", variantId},
                {"product_name", values.name.toStdString()},
                {"variant_label", values.attributes.toStdString()},
                {"barcode", values.barcode.toStdString()},
                {"sku", values.sku.toStdString()},
                {"price", values.price},
                {"stock", values.stock},
                {"copies", values.stock > 0 ? values.stock : 1}};
}

QString BarcodeScannerDialog::defaultTitle()
{
    return QStringLiteral("اسکن بارکد کالا");
}

BarcodeScannerDialog::BarcodeScannerDialog(SessionState& session, const QString& title, QWidget* parent)
    : AppPage(title, parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("barcodeScannerDialog"));
    // Made before the signals are connected, because submit asks it through isLooking. The page is
    // its parent and deletes it.
    m_lookup = new PageState(this);
    const AppColors& colors = AppContext::of(this).colors();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Where a camera preview would stand: the page waits for a reader.
    m_ready = new QWidget(body);
    auto* ready = new QVBoxLayout(m_ready);
    ready->setContentsMargins(24, 24, 24, 24);
    ready->setSpacing(12);
    ready->addStretch(1);
    ready->addWidget(new AppIconView(QStringLiteral("qr_code_scanner"), 72, colors.primary, AppAssets::IconStyle::Outlined, m_ready), 0, Qt::AlignHCenter);
    QLabel* readyTitle = ui::label(QStringLiteral("آماده اسکن با دستگاه بارکدخوان"), ui::TextStyle::titleMedium, m_ready);
    readyTitle->setAlignment(Qt::AlignHCenter);
    ready->addWidget(readyTitle);
    QLabel* description = ui::mutedLabel(
        QStringLiteral("دستگاه بارکدخوان فیزیکی (USB یا بی\u200Cسیم) را شلیک کنید، یا بارکد را در کادر زیر تایپ نمایید."),
        ui::TextStyle::bodyMedium, m_ready);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    description->setMaximumWidth(380);
    // Centred in a row rather than by alignment: an aligned label is laid out
    // at its size hint and its last lines are cut.
    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->addStretch(1);
    // The label gets 100 of 102 parts of the row, so it fills a narrow page but stops at its
    // maximum: a 600 pixel row leaves it 380, and the two stretches share the rest, which centres
    // it.
    descriptionRow->addWidget(description, 100);
    descriptionRow->addStretch(1);
    ready->addLayout(descriptionRow);
    QLabel* chip = ui::pill(QStringLiteral("آماده دریافت ورودی از کیبورد و اسکنر بارکد"), colors.secondaryContainer,
                            colors.onSecondaryContainer, m_ready);
    ready->addWidget(chip, 0, Qt::AlignHCenter);
    ready->addStretch(1);
    column->addWidget(m_ready, 2);

    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(16, 8, 16, 8);
    inputRow->addWidget(new AppIconView(QStringLiteral("keyboard"), 22, colors.onSurfaceVariant, AppAssets::IconStyle::Outlined, body));
    m_field = new QLineEdit(body);
    m_field->setObjectName(QStringLiteral("barcodeField"));
    m_field->setPlaceholderText(QStringLiteral("شلیک بارکدخوان فیزیکی یا ورود دستی بارکد..."));
    m_field->setFrame(false);
    inputRow->addWidget(m_field, 1);
    m_search = ui::iconButton(QStringLiteral("arrow_forward"), QStringLiteral("جستجو"), body);
    m_search->setObjectName(QStringLiteral("barcodeSearch"));
    inputRow->addWidget(m_search);
    column->addLayout(inputRow);
    column->addWidget(ui::divider(body));

    m_errorBanner = new QWidget(body);
    m_errorBanner->setObjectName(QStringLiteral("barcodeError"));
    auto* banner = new QHBoxLayout(m_errorBanner);
    banner->setContentsMargins(16, 8, 16, 8);
    banner->addWidget(new AppIconView(QStringLiteral("error"), 22, colors.error, AppAssets::IconStyle::Outlined, m_errorBanner));
    m_error = ui::errorLabel({}, m_errorBanner);
    m_error->setWordWrap(true);
    banner->addWidget(m_error, 1);
    m_retry = ui::button(QStringLiteral("تلاش مجدد"), ui::ButtonKind::text, {}, m_errorBanner);
    m_retry->setObjectName(QStringLiteral("barcodeRetry"));
    banner->addWidget(m_retry);
    column->addWidget(m_errorBanner);

    m_resultPanel = new QWidget(body);
    m_resultPanel->setObjectName(QStringLiteral("barcodeResult"));
    auto* result = new QVBoxLayout(m_resultPanel);
    result->setContentsMargins(16, 16, 16, 16);
    result->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(new AppIconView(QStringLiteral("inventory_2"), 48, colors.primary, AppAssets::IconStyle::Outlined, m_resultPanel), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    m_name = ui::label({}, ui::TextStyle::titleMedium, m_resultPanel);
    m_name->setWordWrap(true);
    // Room for two lines of the wrapped name plus 4 pixels: a line spacing of 20 allows 44. A
    // longer name is cut instead of pushing the buttons down.
    m_name->setMaximumHeight(m_name->fontMetrics().lineSpacing() * 2 + 4);
    m_attributes = ui::label({}, ui::TextStyle::bodyMedium, m_resultPanel);
    m_attributes->setStyleSheet(QStringLiteral("color: %1;").arg(colors.primary.name()));
    m_priceLine = ui::label({}, ui::TextStyle::bodyMedium, m_resultPanel);
    m_barcodeLine = ui::mutedLabel({}, ui::TextStyle::bodySmall, m_resultPanel);
    // QLabel guesses the format by default, so a product name with markup in it would be rendered;
    // as plain text it appears literally.
    for (QLabel* label : {m_name, m_attributes, m_priceLine, m_barcodeLine}) {
        label->setTextFormat(Qt::PlainText);
        texts->addWidget(label);
    }
    head->addLayout(texts, 1);
    result->addLayout(head);
    result->addStretch(1);
    auto* actions = new QHBoxLayout;
    m_choose = ui::button(QStringLiteral("انتخاب برای فاکتور"), ui::ButtonKind::filled, QStringLiteral("check"), m_resultPanel);
    m_choose->setObjectName(QStringLiteral("barcodeChoose"));
    m_edit = ui::button(QStringLiteral("ویرایش"), ui::ButtonKind::outlined, QStringLiteral("edit"), m_resultPanel);
    m_edit->setObjectName(QStringLiteral("barcodeEdit"));
    m_print = ui::iconButton(QStringLiteral("print"), QStringLiteral("چاپ بارکد"), m_resultPanel);
    m_print->setObjectName(QStringLiteral("barcodePrint"));
    m_next = ui::iconButton(QStringLiteral("refresh"), QStringLiteral("اسکن کالای بعدی"), m_resultPanel);
    m_next->setObjectName(QStringLiteral("barcodeNext"));
    actions->addWidget(m_choose, 1);
    actions->addWidget(m_edit);
    actions->addWidget(m_print);
    actions->addWidget(m_next);
    result->addLayout(actions);
    // A hidden widget takes no space in the layout, so the waiting area has the height to itself
    // until a hit shows this panel; then the two share it at about 2 to 3.
    column->addWidget(m_resultPanel, 3);

    // Enter and the search button share one slot, so a code gets the same trimming and queueing
    // either way.
    connect(m_field, &QLineEdit::returnPressed, this, &BarcodeScannerDialog::submit);
    connect(m_search, &QToolButton::clicked, this, &BarcodeScannerDialog::submit);
    connect(m_retry, &QPushButton::clicked, this, &BarcodeScannerDialog::resetScanner);
    connect(m_next, &QToolButton::clicked, this, &BarcodeScannerDialog::resetScanner);
    connect(m_choose, &QPushButton::clicked, this, &BarcodeScannerDialog::choose);
    // editProduct and printLabel are coroutines, so launch runs them with the page as owner
    // instead of the signal calling them directly.
    connect(m_edit, &QPushButton::clicked, this, [this] { launch(this, editProduct()); });
    connect(m_print, &QToolButton::clicked, this, [this] { launch(this, printLabel()); });

    setContent(body);
    state().setContent();
    // Has to come last: the widget pointers have no initial value in the header and refresh uses
    // them. It also hides the error banner and the result panel for the start.
    refresh();
}

BarcodeScannerDialog::~BarcodeScannerDialog() = default;

QCoro::Task<std::optional<BarcodeLookupResult>> BarcodeScannerDialog::show(QWidget* context, SessionState& session,
                                                                         const QString& title)
{
    // A window-modal dialog over the whole window, so it also stands above a
    // sheet that asked for it.
    QWidget* window = context ? context->window() : nullptr;
    // title is a reference and is read only before the co_await below; after that the caller's
    // string may be gone. A later use would need a copy.
    ScopedDialog<QDialog> host(new QDialog(window));
    host->setObjectName(hostName);
    host->setWindowTitle(title);
    host->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The page is a child of host, so it lives as long as the dialog and its result can still be
    // read once exec has ended.
    auto* page = new BarcodeScannerDialog(session, title, host.get());
    layout->addWidget(page);
    if (AppBar* bar = page->appBar())
        bar->showBackButton([page] { page->goBack(); });
    // As large as the window it covers; without a context the dialog keeps its own size.
    if (window)
        host->resize(window->size());
    // choose accepts the dialog and goBack rejects it, so closing the page gives no hit even when
    // one is on display.
    if (co_await host.exec() != QDialog::Accepted || !page->result())
        co_return std::nullopt;
    // The hit is copied out while host, and the page inside it, still exist.
    co_return *page->result();
}

bool BarcodeScannerDialog::goBack()
{
    // The page's Escape is the window's shortcut: the dialog never hears the key itself.
    if (auto* host = qobject_cast<QDialog*>(window()); host && host->objectName() == hostName) {
        // Ends the exec that show awaits. The name test above limits this to the window made by
        // show; inside another window the base class decides what back does.
        host->reject();
        return true;
    }
    return AppPage::goBack();
}

void BarcodeScannerDialog::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // Only the first show takes the focus. A later one, such as after the window was minimised,
    // leaves it where the user put it.
    if (!m_focused) {
        m_focused = true;
        // After the first frame, so a reader can fire at once.
        QTimer::singleShot(0, this, [this] { m_field->setFocus(); });
    }
}

void BarcodeScannerDialog::submit()
{
    // Read before the field is cleared below. Persian digits become ASCII ones, so "۱۲۳" typed by
    // hand looks up the same code as a scanned "123".
    const QString code = AppFormatters::toEnDigits(m_field->text()).trimmed();
    // Every Enter empties the field, so the next scan never joins this one.
    m_field->clear();
    if (code.isEmpty())
        return;
    // One PageState serves the lookups, so a second must not start while the first runs. The code
    // joins the end of the queue, and lookUp takes it from the front.
    if (isLooking()) {
        m_waiting.append(code);
        return;
    }
    launch(this, lookUp(code), {.context = QStringLiteral("barcode lookup")});
}

bool BarcodeScannerDialog::isLooking() const
{
    return m_lookup->isFetching();
}

// Takes the code by value, because the coroutine outlives the call and both the request and the
// "not found" text use it later.
OwnedTask<> BarcodeScannerDialog::lookUp(QString code)
{
    m_result.reset();
    m_errorText.reset();
    // Takes the previous hit or error off the screen before the wait, so an old product can't be
    // chosen for the new code.
    refresh();
    // An answer without data is no hit: nullopt.
    const bool read = co_await m_lookup->load(
        LoadMode::quiet,
        [this, code] { return m_session.api().get(QStringLiteral("/products/lookup-barcode"), {.query = Query{{QStringLiteral("barcode"), code}}}); },
        [](const Json& answer) -> std::optional<std::optional<BarcodeLookupResult>> {
            // Gives the failures of the parser the same prefix and exception type, whatever the
            // reason was.
            const auto unreadable = [](const char* why) { return ApiException(QStringLiteral("خطا در جستجوی بارکد: ") + QString::fromUtf8(why), 0); };
            if (!answer.is_object())
                throw unreadable("the answer is no JSON object");
            const Json& data = json::field(answer, "data");
            // The outer optional says that the answer was understood, the inner one whether it
            // holds a hit. Returning an empty inner optional still fills the outer one;
            // std::nullopt here would empty the outer one instead.
            if (data.is_null())
                return std::optional<BarcodeLookupResult>();
            if (!data.is_object())
                throw unreadable("\"data\" is no object");
            // fromData may throw on data it can't read; the error is rethrown as an ApiException
            // with its reason kept in the text.
            try {
                return BarcodeLookupResult::fromData(data);
            } catch (const std::exception& e) {
                throw unreadable(e.what());
            }
        },
        [this, code](std::optional<std::optional<BarcodeLookupResult>>&& found) {
            // Tests the inner optional: an empty one is a well-formed answer without a product and
            // gets its own message, apart from the failures handled after the load.
            if (*found)
                m_result = std::move(*found);
            else
                m_errorText = QStringLiteral("محصولی با بارکد ") + code + QStringLiteral(" یافت نشد.");
        });
    // The store callback has set neither a hit nor a message here, so the text comes from the
    // PageState.
    if (!read)
        m_errorText = m_lookup->errorMessage();
    m_field->setFocus();
    refresh();
    // Started after this load has ended, so lookups stay one at a time. With A, B and C fired
    // quickly, B starts when A is done and C after B; each start clears the outcome before it, so
    // C's stays on screen.
    if (!m_waiting.isEmpty())
        launch(this, lookUp(m_waiting.takeFirst()), {.context = QStringLiteral("barcode lookup")});
}

void BarcodeScannerDialog::resetScanner()
{
    // The retry and next buttons both land here: the page goes back to waiting for a scan, and no
    // request is sent.
    m_result.reset();
    m_errorText.reset();
    m_field->clear();
    m_field->setFocus();
    refresh();
}

void BarcodeScannerDialog::choose()
{
    if (!m_result)
        return;
    // The nearest dialog above the page is accepted and the function returns, so the hit is
    // delivered once. show then reads it from m_result, which has to stay set.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->accept();
            return;
        }
    }
    // Without a dialog the page was pushed on a navigator, and the hit travels as the popped
    // page's result in variant form.
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, m_result->toVariant());
}

OwnedTask<> BarcodeScannerDialog::editProduct()
{
    if (!m_result)
        co_return;
    const std::optional<double> id = json::number(json::field(m_result->product, "id"));
    // The form needs a real product: an id that is missing, no number, 0 or negative ends the
    // action without opening anything, while 42 opens product 42.
    const std::optional<qint64> productId = id ? json::truncated(*id) : std::nullopt;
    if (!productId || *productId <= 0)
        co_return;
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.id = *productId;
    co_await Routes::open(RouteId::productForm, std::move(args));
}

OwnedTask<> BarcodeScannerDialog::printLabel()
{
    if (!m_result)
        co_return;
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    // The route takes a list of lines, so the single line is wrapped in an array.
    args.record = Json::array({barcodePrintLine(*m_result)});
    co_await Routes::open(RouteId::barcodeLabels, std::move(args));
}

void BarcodeScannerDialog::refresh()
{
    m_errorBanner->setVisible(m_errorText.has_value());
    m_error->setText(m_errorText.value_or(QString()));
    m_error->setVisible(m_errorText.has_value());
    m_resultPanel->setVisible(m_result.has_value());
    // Both buttons depend on whether their route is registered, not on the hit.
    m_edit->setVisible(Routes::has(RouteId::productForm));
    m_print->setVisible(Routes::has(RouteId::barcodeLabels));
    // The labels keep their old texts here, which is harmless to the view because the panel around
    // them is hidden.
    if (!m_result)
        return;
    const BarcodeHitValues values = barcodeHitValues(*m_result);
    m_name->setText(values.name);
    m_attributes->setText(values.attributes);
    m_attributes->setVisible(!values.attributes.isEmpty());
    // A price of 1250000 and a stock of 7 read "قیمت: 1,250,000 تومان | موجودی: 7 عدد".
    m_priceLine->setText(QStringLiteral("قیمت: ") + formatCurrency(values.price) + QStringLiteral(" | موجودی: ")
                         + QString::number(values.stock) + QStringLiteral(" عدد"));
    QString barcodeLine = QStringLiteral("بارکد: ") + values.barcode + QStringLiteral(" ");
    if (!values.sku.isEmpty())
        barcodeLine += QStringLiteral("| SKU: ") + values.sku;
    m_barcodeLine->setText(barcodeLine);
    m_barcodeLine->setVisible(!values.barcode.isEmpty());
}

} // namespace orvanta::inventory
