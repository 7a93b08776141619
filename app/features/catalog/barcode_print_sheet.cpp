/*
 * Lets the user set the copies, label format and printed details for a list of variants, then has
 * the backend make a PDF that is printed or shared. Setters and copy methods change the member
 * fields, and refresh carries those fields into the widgets, while refreshLines rebuilds the list
 * rows. Print and share both go through fetchPdf, whose hold on m_actions allows one request at a
 * time and switches the footer buttons through busyChanged. Since refresh touches widgets from all
 * parts of the sheet, footer included, the constructor calls it last.
 */
#include "features/catalog/barcode_print_sheet.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/utils/platform_plugins.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/catalog/barcode_line_delegate.h"
#include "features/catalog/catalog_widgets.h"
#include "features/catalog/pdf_output.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::catalog {

namespace {

// The plugin's own words, often English with a path in brackets: isolated,
// they keep their order in the Persian line.
QString printFailureText(const std::exception& e)
{
    return AppFormatters::isolated(pluginFailureMessage(e).value_or(QString::fromUtf8(e.what())));
}

} // namespace

// The session is kept as a reference and must outlive the sheet, because fetchPdf uses it whenever
// the user prints or shares.
BarcodePrintSheet::BarcodePrintSheet(SessionState& session, QList<BarcodePrintItem> items, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_items(std::move(items))
    , m_actions(new PageActions(this))
{
    setObjectName(QStringLiteral("barcodePrintSheet"));
    // The end of a hold calls no method of the sheet, so this connection is what makes the two
    // footer buttons usable again.
    connect(m_actions, &PageActions::busyChanged, this, [this] { refresh(); });
    const AppColors& colors = AppContext::of(parent).colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    QColor errorTint = colors.error;
    errorTint.setAlphaF(0.08f);
    auto* errorBox = catalog_ui::noticeBox({}, errorTint, colors.error, colors.error, this);
    errorBox->setObjectName(QStringLiteral("pdfError"));
    m_errorBox = errorBox;
    // Found by object name inside the notice box. refresh writes through this pointer without a
    // test, so the name must match the label's.
    m_errorText = errorBox->findChild<QLabel*>(QStringLiteral("noticeText"));
    column->addWidget(m_errorBox);

    column->addWidget(catalog_ui::sectionHeading(QStringLiteral("قالب و سایز لیبل"), this));
    m_presetBox = new QComboBox(this);
    m_presetBox->setObjectName(QStringLiteral("presetBox"));
    // The theme sizes its fonts in pixels: a point size reads -1 then.
    QFont small = m_presetBox->font();
    // Shrinks the font in the unit it was set in, as the other unit reads -1. A size of 14 pixels
    // gives 12.88, rounded to 13; the floor of 1 keeps a tiny size valid.
    if (small.pixelSize() > 0)
        small.setPixelSize(qMax(1, qRound(small.pixelSize() * 0.92)));
    else
        small.setPointSizeF(small.pointSizeF() * 0.92);
    m_presetBox->setFont(small);
    for (const auto& [key, title] : labelPresets())
        m_presetBox->addItem(AppAssets::icon(QStringLiteral("print")), title, key);
    // activated comes only from a choice by the user, so the setCurrentIndex call in refresh does
    // not lead back into setPreset.
    connect(m_presetBox, &QComboBox::activated, this, [this](int index) { setPreset(m_presetBox->itemData(index).toString()); });
    column->addWidget(m_presetBox);

    column->addWidget(catalog_ui::sectionHeading(QStringLiteral("محتویات روی برچسب"), this));
    auto* chipRow = new QWidget(this);
    auto* chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    // This order becomes the order of m_chips, and refresh pairs chips and flags by index, so a
    // new chip needs its flag at the same place there. Each lambda reads its field at the click
    // and flips the current value.
    const QList<std::pair<QString, std::function<void()>>> toggles{
        {QStringLiteral("قیمت کالا"), [this] { setShowPrice(!m_showPrice); }},
        {QStringLiteral("نام فروشگاه"), [this] { setShowStoreName(!m_showStoreName); }},
        {QStringLiteral("شناسه SKU"), [this] { setShowSku(!m_showSku); }},
    };
    for (const auto& [text, flip] : toggles) {
        QPushButton* chip = ui::choiceChip(text, false, chipRow);
        chip->setObjectName(QStringLiteral("contentChip"));
        connect(chip, &QPushButton::clicked, this, flip);
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch(1);
    column->addWidget(chipRow);
    column->addWidget(buildHeadingRow());
    column->addWidget(buildLines(colors));
    column->addStretch(1);
    buildFooter(colors);

    refreshLines();
    refresh();
}

QWidget* BarcodePrintSheet::buildHeadingRow()
{
    auto* headingRow = new QWidget(this);
    auto* headingLayout = new QHBoxLayout(headingRow);
    headingLayout->setContentsMargins(0, 4, 0, 0);
    m_heading = catalog_ui::sectionHeading({}, headingRow);
    m_heading->setObjectName(QStringLiteral("itemsHeading"));
    headingLayout->addWidget(m_heading, 1);
    m_quick = ui::iconButton(QStringLiteral("tune"), QStringLiteral("تنظیمات سریع تعداد"), headingRow);
    m_quick->setObjectName(QStringLiteral("quickCopies"));
    auto* quickMenu = new QMenu(m_quick);
    quickMenu->setObjectName(QStringLiteral("quickCopiesMenu"));
    connect(quickMenu->addAction(QStringLiteral("تنظیم تعداد = موجودی انبار")), &QAction::triggered, this,
            &BarcodePrintSheet::setToStockCount);
    connect(quickMenu->addAction(QStringLiteral("تنظیم همه = ۱ عدد")), &QAction::triggered, this,
            &BarcodePrintSheet::setAllToOne);
    m_quick->setMenu(quickMenu);
    m_quick->setPopupMode(QToolButton::InstantPopup);
    headingLayout->addWidget(m_quick);
    return headingRow;
}

QWidget* BarcodePrintSheet::buildLines(const AppColors& colors)
{
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("linesBox"));
    box->setStyleSheet(QStringLiteral("QFrame#linesBox { border: 1px solid %1; border-radius: 10px; }")
                           .arg(colors.outlineVariant.name()));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    m_lines = new RecordListView(box);
    m_lines->setObjectName(QStringLiteral("labelLines"));
    m_lines->setRowDelegate(new BarcodeLineDelegate);
    // The sheet's body scrolls; the box shows every line.
    m_lines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are told apart by line number and not by variantId, which is 0 when the source had none
    // and could then be shared by several rows.
    m_lines->records()->setIdReader([](const Json& line) { return json::readId(json::field(line, "line")); });
    // The row number is used directly as an index into m_items, which works because refreshLines
    // writes the records in list order. Clicks on other parts are ignored here.
    connect(m_lines, &RecordListView::rowPartClicked, this, [this](int row, int part) {
        if (RecordRowPart(part) == BarcodeLineDelegate::minusPart)
            addCopy(row, -1);
        else if (RecordRowPart(part) == BarcodeLineDelegate::plusPart)
            addCopy(row, 1);
        else if (RecordRowPart(part) == BarcodeLineDelegate::copiesPart)
            launch(this, editItemCopies(row));
    });
    connect(m_lines, &RecordListView::rowActivated, this, [this](int row) { launch(this, editItemCopies(row)); });
    boxLayout->addWidget(m_lines);
    return box;
}

// Parentless until the frame that shows the sheet takes it.
void BarcodePrintSheet::buildFooter(const AppColors& colors)
{
    m_footer = new QWidget;
    m_footer->setObjectName(QStringLiteral("labelSheetFooter"));
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(16, 8, 16, 12);
    footer->setSpacing(8);
    m_print = ui::button({}, ui::ButtonKind::filled, QStringLiteral("print"), m_footer);
    m_print->setObjectName(QStringLiteral("printLabelsButton"));
    // Kept because refresh empties the button's icon while busy and needs it back afterwards.
    m_printIcon = m_print->icon();
    connect(m_print, &QPushButton::clicked, this, [this] { launch(this, handlePrint()); });
    m_printRing = new ProgressRing(18, 2, m_print);
    m_printRing->setColor(colors.onPrimary);
    m_printRing->hide();
    footer->addWidget(m_print, 2);
    m_share = ui::button(QStringLiteral("اشتراک PDF"), ui::ButtonKind::outlined, QStringLiteral("share"), m_footer);
    m_share->setObjectName(QStringLiteral("sharePdfButton"));
    connect(m_share, &QPushButton::clicked, this, [this] { launch(this, handleShare()); });
    footer->addWidget(m_share, 1);
}

// m_footer is a QPointer, so it reads null once the frame has destroyed the footer, and a footer
// that has a parent is left to it. The footer is therefore not deleted twice.
BarcodePrintSheet::~BarcodePrintSheet()
{
    // The footer belongs to the frame that shows the sheet; a sheet never
    // shown still owns it.
    if (m_footer && !m_footer->parent())
        delete m_footer;
}

QCoro::Task<> BarcodePrintSheet::show(QWidget* context, QList<BarcodePrintItem> items, SessionState& session)
{
    auto* sheet = new BarcodePrintSheet(session, std::move(items), context);
    auto* frame = new AppFormSheet(QStringLiteral("چاپ لیبل بارکد"), sheet, sheet->footer());
    frame->setObjectName(QStringLiteral("barcodePrintFrame"));
    co_await showAppFormSheet(context, frame);
}

qint64 BarcodePrintSheet::totalCopies() const
{
    qint64 total = 0;
    for (const BarcodePrintItem& item : m_items)
        total += item.copies;
    return total;
}

QString BarcodePrintSheet::fileName() const
{
    return QStringLiteral("barcodes-") + m_preset + QStringLiteral(".pdf");
}

void BarcodePrintSheet::setPreset(const QString& preset)
{
    m_preset = preset;
    refresh();
}

void BarcodePrintSheet::setShowPrice(bool on)
{
    m_showPrice = on;
    refresh();
}

void BarcodePrintSheet::setShowStoreName(bool on)
{
    m_showStoreName = on;
    refresh();
}

void BarcodePrintSheet::setShowSku(bool on)
{
    m_showSku = on;
    refresh();
}

// Changes one line and replaces only its record, so the list is neither rebuilt nor measured
// again. A line outside the list is ignored. The count stays at 1 or more: 3 copies with a delta
// of -5 give -2, which becomes 1.
void BarcodePrintSheet::addCopy(int line, int delta)
{
    if (line < 0 || line >= m_items.size())
        return;
    BarcodePrintItem& item = m_items[line];
    if (delta < 0 && item.copies <= 1)
        return;
    item.copies = qMax<qint64>(1, item.copies + delta);
    m_lines->records()->setRecord(line, [&] {
        Json record = barcodeItemsToJson({item}).front();
        // The same number, counted from 1, that refreshLines gives this row, so its id stays the
        // same.
        record["line"] = line + 1;
        return record;
    }());
    refresh();
}

void BarcodePrintSheet::setAllToOne()
{
    for (BarcodePrintItem& item : m_items)
        item.copies = 1;
    refreshLines();
    refresh();
}

// Replaces counts the user has set by the rule of startingCopies: a stock of 12 gives 12 copies, a
// stock of 0 or -3 gives 1.
void BarcodePrintSheet::setToStockCount()
{
    for (BarcodePrintItem& item : m_items)
        item.copies = item.stock > 0 ? item.stock : 1;
    refreshLines();
    refresh();
    showSnack(QStringLiteral("تعداد چاپ مطابق با موجودی انبار تنظیم شد."));
}

void BarcodePrintSheet::refreshLines()
{
    Json records = barcodeItemsToJson(m_items);
    for (size_t i = 0; i < records.size(); ++i)
        records[i]["line"] = qint64(i + 1);
    m_lines->records()->setRecords(records);
    // As tall as its lines: the sheet's body is what scrolls.
    auto* delegate = m_lines->rowDelegate();
    const RecordListModel* lines = m_lines->records();
    int height = 0;
    // Each row adds its own height and one gap, the last row included. With no rows the sum is 0
    // and the fixed height becomes 1.
    for (int row = 0; row < lines->rowCount(); ++row)
        height += delegate->rowHeight(lines->record(row), m_lines->width()) + delegate->rowGap();
    m_lines->setFixedHeight(qMax(height, 1));
}

void BarcodePrintSheet::refresh()
{
    m_errorText->setText(m_error);
    m_errorBox->setVisible(!m_error.isEmpty());
    const int index = m_presetBox->findData(m_preset);
    if (index >= 0 && index != m_presetBox->currentIndex())
        m_presetBox->setCurrentIndex(index);
    const QList<bool> flags{m_showPrice, m_showStoreName, m_showSku};
    for (int i = 0; i < m_chips.size(); ++i)
        ui::setChipSelected(m_chips.at(i), flags.at(i));
    m_heading->setText(QStringLiteral("اقلام برای چاپ (") + QString::number(m_items.size()) + QStringLiteral(" قلم — جمعاً ")
                       + QString::number(totalCopies()) + QStringLiteral(" برچسب)"));
    // Only print and share are switched off; the format, chips and copies can still be changed
    // while a request runs.
    const bool busy = isBusy();
    m_print->setEnabled(!busy);
    m_share->setEnabled(!busy);
    if (busy) {
        m_print->setIcon(QIcon());
        m_print->setText(QStringLiteral("      در حال آماده\u200cسازی..."));
        m_printRing->show();
        // The ring is in no layout, so it is placed by hand, 16 pixels from the side where reading
        // starts. In a right-to-left button 200 wide it begins at 200 - 34 = 166 and, being 18
        // wide, ends at 184. The spaces that open the text leave room for it.
        const bool rtl = m_print->layoutDirection() == Qt::RightToLeft;
        m_printRing->move(rtl ? m_print->width() - 34 : 16, (m_print->height() - 18) / 2);
    } else {
        m_printRing->hide();
        m_print->setIcon(m_printIcon);
        m_print->setText(QStringLiteral("چاپ برچسب\u200cها (") + QString::number(totalCopies()) + QStringLiteral(" عدد)"));
    }
}

bool BarcodePrintSheet::isBusy() const
{
    return m_actions->isBusy();
}

void BarcodePrintSheet::setError(const QString& error)
{
    m_error = error;
    refresh();
}

void BarcodePrintSheet::showSnack(const QString& text, int milliseconds)
{
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(text, std::chrono::milliseconds(milliseconds));
}

OwnedTask<std::optional<QByteArray>> BarcodePrintSheet::fetchPdf()
{
    // The scope needs a name so that the hold lasts through the await; a temporary would end at
    // once and let a second request start.
    const BusyScope busy = m_actions->hold();
    if (!busy)
        co_return std::nullopt;
    setError({});
    // Built before the await from the present fields, so a count or chip changed during the
    // request counts for the next PDF.
    const Json body = barcodePrintBody(m_preset, m_showPrice, m_showStoreName, m_showSku, m_items);
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await m_session.api().postBytes(QStringLiteral("/products/barcodes/print"), body);
    } catch (const ApiException& e) {
        // Stored without setError, because the refresh that follows the end of the hold shows it.
        // ApiException is caught first so that its message appears without the general prefix
        // below.
        m_error = e.message();
    } catch (const std::exception& e) {
        m_error = QStringLiteral("خطا در تولید فایل PDF: ") + QString::fromUtf8(e.what());
    }
    co_return bytes;
}

// Makes the PDF, prints it and, if printing throws, hands the same bytes to share. Without bytes
// it stops silently, as a failed request already has its message in the sheet.
OwnedTask<> BarcodePrintSheet::handlePrint()
{
    if (isBusy())
        co_return;
    const std::optional<QByteArray> bytes = co_await fetchPdf();
    if (!bytes)
        co_return;
    const QString name = fileName();
    try {
        co_await pdf_output::print(*bytes, name);
        co_return;
    } catch (const std::exception&) {
        // No printing here: the system's viewer gets a copy to print from.
    }
    // C++ allows no co_await inside a catch handler, so the second attempt stands after the block.
    // The co_return after a successful print keeps it from running then.
    try {
        // The viewer may not open: a quiet false, yet the label was not printed.
        if (!co_await pdf_output::share(*bytes, name))
            showSnack(QStringLiteral("چاپ ناموفق بود: ") + QStringLiteral("برنامه\u200cای برای باز کردن PDF پیدا نشد."));
    } catch (const std::exception& e) {
        showSnack(QStringLiteral("چاپ ناموفق بود: ") + printFailureText(e));
    }
}

OwnedTask<> BarcodePrintSheet::handleShare()
{
    if (isBusy())
        co_return;
    const std::optional<QByteArray> bytes = co_await fetchPdf();
    if (!bytes)
        co_return;
    try {
        co_await pdf_output::share(*bytes, fileName());
    } catch (const std::exception&) {
        // A share that fails shows nothing; the sheet stays as it is.
    }
}

// Asks for a count and applies it through addCopy as a difference: with 5 copies and 12 typed, the
// delta is 7. Cancelling, an empty field, 0 and a number too large for int leave the count as it
// was.
OwnedTask<> BarcodePrintSheet::editItemCopies(int line)
{
    if (line < 0 || line >= m_items.size())
        co_return;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("copiesDialog"), QStringLiteral("تعداد نسخه\u200cهای چاپ")));
    dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("تعداد برچسب"), dialog.get()));
    auto* field = new QLineEdit(QString::number(m_items.at(line).copies), dialog.get());
    field->setObjectName(QStringLiteral("copiesField"));
    // Accepts Latin, Persian and Arabic-Indic digits, at most 12 of them. An empty field passes
    // too, so the text is tested again after the dialog closes.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9\u06F0-\u06F9\u0660-\u0669]{0,12}")), field));
    field->selectAll();
    dialog->body()->addWidget(field);
    dialog->addConfirmActions(QStringLiteral("ثبت"));
    field->setFocus();
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    bool ok = false;
    // toInt reads only Latin digits, hence the conversion before it. The largest count that parses
    // is 2147483647; one more sets ok to false.
    const int copies = AppFormatters::toEnDigits(field->text()).trimmed().toInt(&ok);
    if (!ok || copies <= 0 || line >= m_items.size())
        co_return;
    addCopy(line, copies - int(m_items.at(line).copies));
}

} // namespace orvanta::catalog
