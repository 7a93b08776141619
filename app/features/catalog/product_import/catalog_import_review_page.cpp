/*
 * Lets the user check fetched product drafts, correct them, pick one status for all and save them
 * one after another. The constructor turns each draft into an entry of m_items, and the list shows
 * records that recordOf derives from those entries, so a changed item appears on screen only once
 * refreshRow has run. A save goes from saveDrafts through saveAll to saveOne, which writes an
 * outcome into the item, and ends in afterSave, which counts the outcomes. Those outcomes also
 * decide what editItem opens, what toSend counts and what popResult reports. Failed items can be
 * edited and sent again, while saved and unknown ones are skipped by both editItem and saveAll.
 */
#include "features/catalog/product_import/catalog_import_review_page.h"

#include "core/api/api_client.h"
#include "core/catalog/import_remote_image.h"
#include "core/catalog/product_import_batch_saver.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/routes.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/catalog/product_import/review_card_delegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta::catalog {

namespace {

// Turns the zero-based index into the number the user sees: index 0 reads as product 1. The card,
// the edit dialog and the save step share this heading, so a failure can be matched to its card.
QString reviewHeading(int index)
{
    return QStringLiteral("محصول ") + AppFormatters::integer(index + 1);
}

QString reviewSaveLabel(qsizetype count)
{
    return QStringLiteral("ذخیره ") + AppFormatters::integer(qint64(count)) + QStringLiteral(" محصول");
}

} // namespace

// The http pointer is moved into m_http, so m_images has to be built from the member and not from
// the emptied parameter. This works because m_http is declared before m_images in the class, and
// members are initialised in declaration order.
CatalogImportReviewPage::CatalogImportReviewPage(SessionState& session, QList<ProductImportDraft> drafts,
                                                 std::shared_ptr<ImportHttpClient> http, QWidget* parent)
    : AppPage(QStringLiteral("مرور ") + AppFormatters::integer(qint64(drafts.size())) + QStringLiteral(" محصول"), parent)
    , m_session(session)
    , m_http(std::move(http))
    , m_images(new ImportRemoteImage(m_http, 120, this))
{
    setObjectName(QStringLiteral("catalogImportReviewPage"));
    for (const ProductImportDraft& draft : std::as_const(drafts))
        m_items << CatalogImportReviewItem::fromDraft(draft);

    auto* column = new QWidget;
    ui::rightToLeft(column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(ui::faMutedLabel(QStringLiteral("نام، توضیح و قیمت را بررسی کنید. وضعیت ذخیره را انتخاب کنید.")));

    auto* segments = new QHBoxLayout;
    segments->setSpacing(8);
    m_draftSegment = ui::button(QStringLiteral("پیش‌نویس"), ui::ButtonKind::tonal, {}, column);
    m_draftSegment->setObjectName(QStringLiteral("statusDraft"));
    m_activeSegment = ui::button(QStringLiteral("فعال"), ui::ButtonKind::outlined, {}, column);
    m_activeSegment->setObjectName(QStringLiteral("statusActive"));
    connect(m_draftSegment, &QPushButton::clicked, this, [this] { setStatus(QStringLiteral("draft")); });
    connect(m_activeSegment, &QPushButton::clicked, this, [this] { setStatus(QStringLiteral("active")); });
    segments->addWidget(m_draftSegment);
    segments->addWidget(m_activeSegment);
    segments->addStretch(1);
    layout->addLayout(segments);

    m_list = new RecordListView(column);
    m_list->setObjectName(QStringLiteral("reviewList"));
    auto* cards = new ReviewCardDelegate(m_images);
    cards->setRowGap(12);
    m_list->setRowDelegate(cards);
    // Cards are edited by activating their row. The row number is used directly as the index into
    // m_items, so the list must keep the order of m_items.
    connect(m_list, &RecordListView::rowActivated, this, [this](int row) {
        launch(this, editItem(row), {.context = QStringLiteral("edit imported product")});
    });
    // Pictures arrive after the cards were first painted. Repainting the viewport lets the
    // delegate ask again and draw the loaded image; the records themselves do not change.
    connect(m_images, &ImportRemoteImage::imageReady, m_list->viewport(), qOverload<>(&QWidget::update));
    layout->addWidget(m_list, 1);

    m_progress = new QProgressBar(column);
    m_progress->setObjectName(QStringLiteral("saveProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    m_progress->hide();
    layout->addWidget(m_progress);
    m_errorLabel = ui::errorLabel({}, column);
    m_errorLabel->setObjectName(QStringLiteral("reviewError"));
    // In a right-to-left layout Qt mirrors AlignRight to the left side. AlignAbsolute switches
    // that off, so the error really stands on the right.
    m_errorLabel->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    layout->addWidget(m_errorLabel);
    m_save = new ui::BusyButton(reviewSaveLabel(m_items.size()), ui::ButtonKind::filled, column);
    m_save->setObjectName(QStringLiteral("saveImportedButton"));
    m_save->setIcon(AppAssets::icon(QStringLiteral("save"), AppAssets::IconStyle::Outlined, palette().color(QPalette::HighlightedText)));
    connect(m_save, &QPushButton::clicked, this, [this] { launch(this, saveDrafts(), {.context = QStringLiteral("save imported products")}); });
    layout->addWidget(m_save);

    actions().guard(m_save);
    actions().guard(m_draftSegment);
    actions().guard(m_activeSegment);
    // The busy state drives the save label, the button's busy look and the progress bar, so they
    // are redrawn whenever it changes and not by the save code itself.
    connect(&actions(), &PageActions::busyChanged, this, [this] { refreshControls(); });
    connect(&actions(), &PageActions::progress, this, [this](int done, int, const QString&) { setProgress(done); });

    // Records are built in index order, one for each item, which is what lets refreshRow replace a
    // row by its item index later.
    Json records = Json::array();
    for (int i = 0; i < m_items.size(); ++i)
        records.push_back(recordOf(i));
    m_list->records()->setRecords(std::move(records));
    setContent(new AppContentFrame(column, 720));
    // Touches the segment buttons, the save button, the progress bar and the error label without
    // null checks, so it must come after all of them have been created.
    refreshControls();
    reload();
}

CatalogImportReviewPage::~CatalogImportReviewPage() = default;

// During a save the call is answered with a notice and does not reach AppPage::goBack, so the
// running coroutine keeps its page and its items.
bool CatalogImportReviewPage::goBack()
{
    if (actions().isBusy()) {
        showSnack(QStringLiteral("تا پایان ذخیره صبر کنید."));
        return true;
    }
    return AppPage::goBack();
}

QString CatalogImportReviewPage::errorText() const
{
    return m_error;
}

QPushButton* CatalogImportReviewPage::saveButton() const
{
    return m_save;
}

void CatalogImportReviewPage::setStatus(const QString& status)
{
    if (actions().isBusy())
        return;
    // Anything other than "active" becomes "draft", so m_status holds one of two values whatever
    // the caller passes.
    m_status = status == QLatin1String("active") ? QStringLiteral("active") : QStringLiteral("draft");
    refreshControls();
}

// Stores the texts as typed, without trimming or parsing; recordOf and the save read them through
// toDraft. An index out of range is ignored.
void CatalogImportReviewPage::setItemFields(int index, const QString& name, const QString& description, const QString& price)
{
    if (index < 0 || index >= m_items.size())
        return;
    CatalogImportReviewItem& item = m_items[index];
    item.name = name;
    item.description = description;
    // A product with variants has no price of its own, so the price passed for it is dropped and
    // the stored one stays.
    if (!item.hasVariants())
        item.price = price;
    refreshRow(index);
}

// Builds what the card shows for one item. Name and price come from toDraft, so the card shows the
// values a save would send, including the fallback to the draft's name when the field was emptied.
// The description is the user's own text, so an empty one stays empty here.
Json CatalogImportReviewPage::recordOf(int index) const
{
    const CatalogImportReviewItem& item = m_items.at(index);
    const ProductImportDraft saved = item.toDraft();
    Json record = Json::object();
    record["id"] = index + 1;
    record["heading"] = reviewHeading(index).toStdString();
    record["image"] = item.draft.imageUrls.isEmpty() ? std::string() : item.draft.imageUrls.first().toStdString();
    record["source"] = item.draft.sourceLabel.toStdString();
    record["chip"] = item.hasVariants() ? (QStringLiteral("متغیر — ") + AppFormatters::integer(qint64(item.draft.variants.size()))
                                           + QStringLiteral(" وریانت"))
                                              .toStdString()
                                        : std::string();
    record["name"] = saved.name.toStdString();
    record["description"] = item.description.trimmed().toStdString();
    // The "price" key is left out entirely for a product with variants. A simple product has it in
    // either case, as an amount or as the text for no price.
    if (!item.hasVariants())
        record["price"] = (saved.price ? QStringLiteral("قیمت: ") + AppFormatters::money(*saved.price) : QStringLiteral("بدون قیمت"))
                              .toStdString();
    // A pending item gets no "outcome" key. Failed and unknown share the "failed" mark and differ
    // only in the text saveOne stored in the item.
    switch (item.outcome) {
    case CatalogImportReviewItem::Outcome::pending:
        break;
    case CatalogImportReviewItem::Outcome::saved:
        record["outcome"] = "ذخیره شد";
        break;
    case CatalogImportReviewItem::Outcome::failed:
    case CatalogImportReviewItem::Outcome::unknown:
        record["outcome"] = item.failure.toStdString();
        record["failed"] = true;
        break;
    }
    return record;
}

void CatalogImportReviewPage::refreshRow(int index)
{
    if (index >= 0 && index < m_list->records()->rowCount())
        m_list->records()->setRecord(index, recordOf(index));
}

// Derives every control from m_status, m_error and the busy state, so it can be called at any time
// and in any order after one of them changed.
void CatalogImportReviewPage::refreshControls()
{
    const bool busy = actions().isBusy();
    const bool active = m_status == QLatin1String("active");
    ui::setButtonKind(m_draftSegment, active ? ui::ButtonKind::outlined : ui::ButtonKind::tonal);
    ui::setButtonKind(m_activeSegment, active ? ui::ButtonKind::tonal : ui::ButtonKind::outlined);
    m_save->setLabel(busy ? QStringLiteral("در حال ذخیره…") : reviewSaveLabel(toSend()));
    m_save->setBusy(busy);
    // With a single product there are no steps worth showing, so the bar stays hidden and the
    // button's busy state is the only sign.
    m_progress->setVisible(busy && m_items.size() > 1);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
}

// The bar shows the product being worked on, not the number finished. With a maximum of 5, done 0
// gives 1 and done 4 gives 5; done 5 is first bounded to 4 and so stays at 5. The qMax keeps the
// bounds valid when the maximum is 0.
void CatalogImportReviewPage::setProgress(int done)
{
    const int total = qMax(1, m_progress->maximum());
    m_progress->setValue(qBound(0, done, total - 1) + 1);
}

// Of five items with two saved, one unknown, one failed and one pending, two are counted. When
// nothing is left to send it returns the full count, so the button label never drops to zero while
// there are items.
qsizetype CatalogImportReviewPage::toSend() const
{
    const qsizetype left = std::count_if(m_items.cbegin(), m_items.cend(), [](const CatalogImportReviewItem& item) {
        return item.outcome == CatalogImportReviewItem::Outcome::pending || item.outcome == CatalogImportReviewItem::Outcome::failed;
    });
    return left > 0 ? left : m_items.size();
}

QVariant CatalogImportReviewPage::popResult() const
{
    // Left with something saved, or that may have been: the import page reloads.
    return std::any_of(m_items.cbegin(), m_items.cend(), [](const CatalogImportReviewItem& item) {
        return item.outcome == CatalogImportReviewItem::Outcome::saved || item.outcome == CatalogImportReviewItem::Outcome::unknown;
    });
}

// Passes the result to the navigator explicitly. Without a navigator around the page nothing
// happens.
void CatalogImportReviewPage::closeWith(bool result)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, result);
}

OwnedTask<> CatalogImportReviewPage::editItem(int index)
{
    if (index < 0 || index >= m_items.size())
        co_return;
    // A copy, not a reference: the coroutine is suspended while the dialog is open, and the item
    // in m_items may be changed meanwhile.
    const CatalogImportReviewItem item = m_items.at(index);
    // What landed, or may have, is not sent again: its fields no longer matter.
    if (item.outcome == CatalogImportReviewItem::Outcome::saved || item.outcome == CatalogImportReviewItem::Outcome::unknown)
        co_return;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("reviewItemDialog"), reviewHeading(index)));
    ui::rightToLeftDialog(dialog.get());
    dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("نام محصول"), dialog.get()));
    auto* name = new QLineEdit(item.name, dialog.get());
    name->setObjectName(QStringLiteral("reviewName"));
    followTypedDirection(name);
    dialog->body()->addWidget(name);
    dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("توضیحات"), dialog.get()));
    auto* description = new QPlainTextEdit(item.description, dialog.get());
    description->setObjectName(QStringLiteral("reviewDescription"));
    followTypedDirection(description);
    const int line = description->fontMetrics().lineSpacing();
    // Keeps the field between two and five text lines, plus 16 px. With a line spacing of 20 that
    // is 56 to 116 px; longer text scrolls.
    description->setMinimumHeight(2 * line + 16);
    description->setMaximumHeight(5 * line + 16);
    dialog->body()->addWidget(description);
    QLineEdit* price = nullptr;
    if (!item.hasVariants()) {
        dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("قیمت (تومان — اختیاری)"), dialog.get()));
        // The screen's digits; the price reads back through cleanPrice either way.
        price = new QLineEdit(AppFormatters::isFa() ? AppFormatters::toFaDigits(item.price) : item.price, dialog.get());
        price->setObjectName(QStringLiteral("reviewPrice"));
        price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        price->setLayoutDirection(Qt::LeftToRight);
        dialog->body()->addWidget(price);
    }
    AppDialog* box = dialog.get();
    // The lambda holds plain pointers to the dialog and its price field. Both stay valid because
    // the dialog object lives in this coroutine until after exec. price is null for a product with
    // variants, and an empty price is accepted since the field is optional.
    dialog->addConfirmActions(QStringLiteral("تأیید"), [box, price] {
        // A price that reads as no number is said, never taken for none.
        if (price && !price->text().trimmed().isEmpty()) {
            const auto typed = CatalogImportReviewItem::cleanPrice(price->text());
            if (!typed || *typed < 0) {
                box->showError(QStringLiteral("قیمت را به عدد وارد کنید."));
                return false;
            }
        }
        return true;
    });
    // The fields are read only after acceptance, so cancelling leaves the item as it was.
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    setItemFields(index, name->text(), description->toPlainText(), price ? price->text() : item.price);
}

// Runs one save round and then its summary. The earlier error is cleared first, so a message from
// the last round does not stand beside the new progress.
OwnedTask<> CatalogImportReviewPage::saveDrafts()
{
    if (actions().isBusy())
        co_return;
    m_error.clear();
    refreshControls();
    const std::optional<Json> done =
        co_await actions().run({.steps = [this](SaveSteps& steps) { return saveAll(steps); }, .reload = false});
    // No value means the run did not complete, so no summary is made. A completed run gives the
    // empty object from saveAll; how each product went is read from m_items instead.
    if (!done)
        co_return;
    co_await afterSave();
}

OwnedTask<Json> CatalogImportReviewPage::saveAll(SaveSteps& steps)
{
    // Only what has not landed goes (again): a product that was saved, or may
    // have been, is never sent twice.
    QList<int> pending;
    for (int i = 0; i < m_items.size(); ++i) {
        const auto outcome = m_items.at(i).outcome;
        if (outcome == CatalogImportReviewItem::Outcome::pending || outcome == CatalogImportReviewItem::Outcome::failed)
            pending << i;
    }
    // The range is set before the first step because setProgress takes its upper bound from the
    // bar's maximum. On a retry it covers just the products sent this time.
    m_progress->setRange(0, int(pending.size()));
    steps.setTotal(int(pending.size()));
    // One product at a time, in list order. toDraft is called when an item's turn comes, so it
    // sends the fields as they are at that moment. The step's result is dropped, because saveOne
    // has already recorded it in the item.
    for (const int index : std::as_const(pending))
        (void)co_await steps.runOptional(reviewHeading(index), saveOne(index, m_items.at(index).toDraft(), m_status));
    co_return Json::object();
}

// Sends one product and records the outcome in its item before returning or throwing, so afterSave
// can rely on the item alone. The draft and status are taken by value because the coroutine still
// needs them after it has been suspended.
OwnedTask<Json> CatalogImportReviewPage::saveOne(int index, ProductImportDraft draft, QString status)
{
    std::optional<qint64> id;
    std::optional<ApiException> failure;
    // Both kinds of exception end up in one variable, so the code after the try has a single place
    // that sets the outcome. A plain exception becomes an ApiException with status code 0.
    try {
        id = co_await ProductImportBatchSaver().saveDraft(m_session.api(), std::move(draft), status);
    } catch (const ApiException& e) {
        failure = e;
    } catch (const std::exception& e) {
        failure = ApiException(QString::fromUtf8(e.what()), 0);
    }
    // The reference is taken after the await, so none is held while the coroutine is suspended.
    CatalogImportReviewItem& item = m_items[index];
    // Must be tested before the plain failure: an unknown outcome is also a failure, and marking
    // it failed would let the next round send the product a second time.
    if (failure && failure->outcomeUnknown()) {
        item.outcome = CatalogImportReviewItem::Outcome::unknown;
        item.failure = CatalogImportReviewItem::unknownOutcomeText();
        refreshRow(index);
        throw ApiException(CatalogImportReviewItem::unknownOutcomeText(), failure->statusCode(), true);
    }
    if (failure) {
        item.outcome = CatalogImportReviewItem::Outcome::failed;
        item.failure = failure->message();
        refreshRow(index);
        // Thrown on after the item was updated, so the step that runs this coroutine sees the
        // failure as well.
        throw *failure;
    }
    item.outcome = CatalogImportReviewItem::Outcome::saved;
    item.productId = id;
    item.failure.clear();
    refreshRow(index);
    // A missing id still counts as success; it gives a null value, and the product then cannot be
    // opened in the editor.
    co_return id ? Json(*id) : Json();
}

// Counts over all items, not just those of the last round. If two products fail, the page stays;
// if a retry then saves one, the summary reads one saved and one failed, and the page closes.
OwnedTask<> CatalogImportReviewPage::afterSave()
{
    int saved = 0;
    int failed = 0;
    int unknown = 0;
    QString firstFailure;
    std::optional<qint64> savedId;
    for (const CatalogImportReviewItem& item : std::as_const(m_items)) {
        switch (item.outcome) {
        case CatalogImportReviewItem::Outcome::saved:
            ++saved;
            // Keeps the id of the last saved item. It is used below only when exactly one was
            // saved, so it is that product's id.
            savedId = item.productId;
            break;
        case CatalogImportReviewItem::Outcome::failed:
            ++failed;
            if (firstFailure.isEmpty())
                firstFailure = item.failure;
            break;
        case CatalogImportReviewItem::Outcome::unknown:
            ++unknown;
            break;
        case CatalogImportReviewItem::Outcome::pending:
            break;
        }
    }
    // Nothing surely saved: the page stays with the failed items, and the
    // next save sends only those (one that may have landed never again).
    if (saved == 0 && failed > 0) {
        m_error = firstFailure;
        refreshControls();
        co_return;
    }
    // Reached with nothing failed either, so every item is still pending and there is nothing to
    // report. Unknown outcomes alone do go on to the dialog and close the page.
    if (saved + unknown == 0)
        co_return;
    co_await finishSaveDialog(saved, failed, unknown);
    // The one product opens in the editor; a product whose id is unknown cannot.
    if (saved == 1 && failed == 0 && unknown == 0 && savedId && Routes::has(RouteId::productForm)) {
        RouteArgs args;
        args.session = &m_session;
        args.context = this;
        args.id = *savedId;
        (void)co_await Routes::open(RouteId::productForm, args);
    }
    // Something was saved: the import page, and its caller, reload.
    closeWith(true);
}

// Reports the counts and waits until the dialog is dismissed. The lines for failed and unknown
// products appear only when their count is above zero, and the way the dialog is closed makes no
// difference to the caller.
OwnedTask<> CatalogImportReviewPage::finishSaveDialog(int saved, int failed, int unknown)
{
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("saveResultDialog"), QStringLiteral("ذخیره محصولات")));
    ui::rightToLeftDialog(dialog.get());
    QString text = AppFormatters::integer(saved) + QStringLiteral(" محصول ذخیره شد.");
    if (failed > 0)
        text += QLatin1Char('\n') + AppFormatters::integer(failed) + QStringLiteral(" مورد با خطا مواجه شد.");
    if (unknown > 0)
        text += QLatin1Char('\n') + AppFormatters::integer(unknown)
                + QStringLiteral(" مورد معلوم نیست ذخیره شده باشد؛ فهرست محصولات را ببینید.");
    dialog->addText(text)->setObjectName(QStringLiteral("saveResultText"));
    dialog->addConfirmActions(QStringLiteral("باشه"))->cancelButton()->setText(QStringLiteral("بستن"));
    (void)co_await dialog.exec();
}

} // namespace orvanta::catalog
