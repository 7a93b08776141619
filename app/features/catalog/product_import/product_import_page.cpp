/*
 * Runs the quick import page: a source is chosen, a query typed, and the hits are opened one at a
 * time in the editor or ticked and fetched as a batch for review. Instagram input takes its own
 * path through runInstagramResolve(). Methods change the page's members first and then call
 * refresh(), which derives texts and visibility from them; the hit rows are kept in step apart, by
 * refreshHits() and refreshSelection(). Searches and fetches take a busy hold and await
 * ensureCanFetch() before they call a shop. A save in the editor or the review closes the page
 * with true.
 */
#include "features/catalog/product_import/product_import_page.h"

#include "core/catalog/import_http_client.h"
#include "core/catalog/import_remote_image.h"
#include "core/catalog/product_import_draft_json.h"
#include "core/catalog/product_import_exception.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/routes.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/catalog/product_import/catalog_import_review_page.h"
#include "features/catalog/product_import/import_hit_delegate.h"
#include "features/catalog/product_import/import_notice.h"
#include "features/catalog/product_import/instagram_post_grid.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::catalog {

namespace {

QString tooManyText()
{
    return QStringLiteral("حداکثر ") + AppFormatters::integer(ProductImportPage::maxSelection)
           + QStringLiteral(" محصول در هر بار.");
}

bool isDigitChar(QChar c)
{
    // QChar::isDigit() holds for Persian digits as well as 0 to 9.
    return c.isDigit();
}

// The price and the second line of a hit; "·" reads as a zero beside a
// Persian digit, so a comma stands there instead.
QString hitMeta(const ProductImportSearchHit& hit)
{
    QStringList parts;
    if (hit.priceLabel && !hit.priceLabel->isEmpty())
        parts << *hit.priceLabel;
    if (hit.subtitle && !hit.subtitle->trimmed().isEmpty())
        parts << hit.subtitle->trimmed();
    // One part or none needs no separator, and past this line both parts exist and are not empty,
    // so back() and front() have a character to read.
    if (parts.size() < 2)
        return parts.join(QString());
    // A price that ends in a word beside a subtitle such as "3 shops" gets the comma, since the 3
    // would touch the dot; with letters on both sides the dot stays.
    const bool digitBeside = isDigitChar(parts[0].back()) || isDigitChar(parts[1].front());
    return parts.join(digitBeside ? QStringLiteral("، ") : QStringLiteral(" · "));
}

} // namespace

// The four shop clients and the hits' pictures share one HTTP client; Instagram and its pictures
// have another. The picture sources are made before buildFrame(), which hands them to the list and
// the grid, and m_morePosts before refresh(), which asks it whether a page is being read.
ProductImportPage::ProductImportPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("افزودن سریع محصول"), parent)
    , m_session(session)
    , m_http(ImportHttpClient::create())
    , m_digikala(m_http)
    , m_torob(m_http)
    , m_basalam(m_http)
    , m_site(m_http)
    , m_instagramHttp(ImportHttpClient::create())
    , m_instagram(InstagramImportClient(session.api()), InstagramNativeImportClient(m_instagramHttp))
{
    setObjectName(QStringLiteral("productImportPage"));
    m_images = new ImportRemoteImage(m_http, 120, this);
    // Only the tiles on screen keep their pictures.
    m_instagramImages = new ImportRemoteImage(m_instagramHttp, InstagramPostGrid::keptPictures, this);
    m_morePosts = new PageState(this);
    // There is nothing to load first, so it starts as settled; the first fetch is the user's tap
    // for more posts.
    m_morePosts->setContent();
    connect(m_morePosts, &PageState::changed, this, [this] { refresh(); });
    m_context = new PageState(this);
    connect(m_context, &PageState::changed, this, [this] {
        // refresh() shows or hides the notice but does not write it, so a change of the context
        // has to rebuild it here.
        refreshInstagramNotice();
        refresh();
    });
    buildFrame();
    refresh();
    reload();
}

ProductImportPage::~ProductImportPage() = default;

// The answer of ensureSession() is not looked at: the page turns to its content either way, and
// the searches ask again before they fetch.
OwnedTask<> ProductImportPage::load(LoadMode)
{
    (void)co_await m_http->ensureSession(m_session.api());
    state().setContent();
}

// Builds the widgets of all the sources together, whichever is chosen later; refresh() then shows
// the parts that belong to the source.
void ProductImportPage::buildFrame()
{
    auto* column = new QWidget;
    m_column = column;
    ui::rightToLeft(column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    const AppColors& colors = AppContext::of(this).colors();

    m_notices = new QWidget(column);
    auto* notices = new QVBoxLayout(m_notices);
    notices->setContentsMargins(0, 0, 0, 0);
    notices->setSpacing(8);
    notices->addWidget(importNotice(
        QStringLiteral("info"),
        QStringLiteral("اطلاعات از دستگاه شما خوانده می‌شود و به سرور اروانتا ارسال نمی‌شود تا بعد از ذخیرهٔ محصول."),
        [&] {
            QColor box = colors.surfaceContainerHighest.isValid() ? colors.surfaceContainerHighest : colors.surface;
            box.setAlphaF(0.65);
            return box;
        }(),
        colors.onSurfaceVariant, m_notices));
    notices->addWidget(importNotice(
        QStringLiteral("vpn_lock"),
        QStringLiteral("برای دریافت درست داده‌ها از فیلترشکن (VPN) استفاده نکنید؛ اتصال مستقیم اینترنت ایران لازم است."),
        [&] {
            QColor box = colors.tertiaryContainer;
            box.setAlphaF(0.55);
            return box;
        }(),
        colors.onTertiaryContainer, m_notices));
    layout->addWidget(m_notices);
    m_instagramNotice = new QWidget(column);
    m_instagramNotice->setObjectName(QStringLiteral("instagramNotice"));
    new QVBoxLayout(m_instagramNotice);
    m_instagramNotice->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_instagramNotice);

    layout->addWidget(ui::faLabel(QStringLiteral("منبع"), ui::TextStyle::titleSmall, column));
    layout->addWidget(buildSelector(column));

    m_searchBox = new QWidget(column);
    auto* search = new QVBoxLayout(m_searchBox);
    search->setContentsMargins(0, 0, 0, 0);
    search->setSpacing(8);
    search->addWidget(buildSiteBox(m_searchBox));
    m_queryLabel = ui::faLabel({}, ui::TextStyle::labelLarge, m_searchBox);
    search->addWidget(m_queryLabel);
    m_query = new QLineEdit(m_searchBox);
    m_query->setObjectName(QStringLiteral("importQuery"));
    m_query->setClearButtonEnabled(true);
    m_query->addAction(AppAssets::icon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    followTypedDirection(m_query);
    // Enter and the button start the same search; a second start while one runs gets no busy hold
    // and ends there.
    connect(m_query, &QLineEdit::returnPressed, this, [this] { launch(this, runSearch(), {.context = QStringLiteral("import search")}); });
    // The field's own magnifier and the search button below it are the
    // search controls: a third beside the field read as a second field.
    search->addWidget(m_query);
    m_search = ui::button(QStringLiteral("جستجو"), ui::ButtonKind::filled, QStringLiteral("search"), m_searchBox);
    m_search->setObjectName(QStringLiteral("importSearchButton"));
    connect(m_search, &QPushButton::clicked, this, [this] { launch(this, runSearch(), {.context = QStringLiteral("import search")}); });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_search);
    buttonRow->addStretch(1);
    search->addLayout(buttonRow);
    layout->addWidget(m_searchBox);
    actions().guard(m_search);

    m_errorLabel = ui::errorLabel({}, column);
    m_errorLabel->setObjectName(QStringLiteral("importError"));
    // In a right-to-left widget AlignRight alone would be mirrored to the left; AlignAbsolute
    // keeps it at the right.
    m_errorLabel->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    layout->addWidget(m_errorLabel);
    layout->addWidget(buildInstagramBox(column));

    m_resultsHeader = new QWidget(column);
    auto* header = new QVBoxLayout(m_resultsHeader);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    header->addLayout(resultsHeaderRow(m_resultsTitle, m_clear, m_resultsHeader));
    m_resultsTitle->setObjectName(QStringLiteral("importResultsTitle"));
    m_clear->setObjectName(QStringLiteral("importClearSelection"));
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // The button hides itself: its focus goes to the hits, not to the next
        // control, which the scroll area would bring into view.
        if (m_clear->hasFocus())
            m_list->setFocus(Qt::OtherFocusReason);
        resetCatalogSelection();
    });
    m_resultsHint = ui::faMutedLabel(QStringLiteral("برای import دسته‌ای چند محصول را انتخاب کنید (حداکثر ")
                                         + AppFormatters::integer(maxSelection) + QStringLiteral(")."),
                                     ui::TextStyle::bodySmall, m_resultsHeader);
    header->addWidget(m_resultsHint);
    layout->addWidget(m_resultsHeader);

    // As tall as its rows: the page scrolls the hits with the search above them.
    m_hitDelegate = new ImportHitDelegate(m_images);
    m_hitDelegate->setRowGap(8);
    m_list = embeddedRecordList(m_hitDelegate, column);
    m_list->setObjectName(QStringLiteral("importHits"));
    // openHit() decides what a tap means: it opens the product, or ticks the row in selection
    // mode.
    connect(m_list, &RecordListView::rowActivated, this, [this](int row) {
        launch(this, openHit(row), {.context = QStringLiteral("open imported product")});
    });
    connect(m_list, &RecordListView::rowPartClicked, this, [this](int row, int part) {
        if (part == int(ImportHitDelegate::checkPart) && row >= 0 && row < m_hits.size())
            toggleHitSelection(m_hits.at(row).id);
    });
    // Holding a row ticks it whatever the mode, so a selection can be begun without hitting the
    // tick box.
    connect(m_list, &RecordListView::rowHeld, this, [this](int row, const QPoint&) {
        if (row >= 0 && row < m_hits.size())
            toggleHitSelection(m_hits.at(row).id);
    });
    // A picture that arrives repaints the rows in view; qOverload picks the update() that takes no
    // arguments, as the url is not needed.
    connect(m_images, &ImportRemoteImage::imageReady, m_list->viewport(), qOverload<>(&QWidget::update));
    actions().guard(m_list);
    layout->addWidget(m_list);
    layout->addStretch(1);

    auto* scroll = new PageScrollArea;
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("importScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(new AppContentFrame(column, 640));

    // Under the scroll area: the bar stays at the bottom of the page, its line
    // across the page, its button as wide as the column.
    m_continueBar = new QFrame;
    m_continueBar->setObjectName(QStringLiteral("importContinueBar"));
    m_continueBar->setStyleSheet(QStringLiteral("QFrame#importContinueBar { background: %1; border-top: 1px solid %2; }")
                                     .arg(cssColour(colors.surface), cssColour(colors.outlineVariant)));
    auto* barColumn = new QWidget;
    auto* bar = new QHBoxLayout(barColumn);
    bar->setContentsMargins(16, 12, 16, 12);
    m_continue = ui::button({}, ui::ButtonKind::filled, QStringLiteral("checklist"), barColumn);
    m_continue->setObjectName(QStringLiteral("importContinueButton"));
    connect(m_continue, &QPushButton::clicked, this, [this] {
        // One button serves both lists. They do not compete: a shop search empties the posts, and
        // an Instagram lookup empties the hits and their selection.
        if (inSelectionMode())
            launch(this, openCatalogBatchReview(), {.context = QStringLiteral("review imported products")});
        else
            launch(this, openInstagramReview(selectedPosts()), {.context = QStringLiteral("review Instagram posts")});
    });
    bar->addWidget(m_continue, 1);
    actions().guard(m_continue);
    auto* barLayout = new QVBoxLayout(m_continueBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(new AppContentFrame(barColumn, 640));
    ui::rightToLeft(m_continueBar);

    // The bar's place under the view is kept while anything can be chosen
    // (see refresh()), shown or not: the view ends above it, so the bar
    // coming or going covers no card and moves none.
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(scroll, 1);
    bodyLayout->addWidget(m_continueBar);
    m_continueBar->hide();

    connect(&actions(), &PageActions::busyChanged, this, [this] { refresh(); });
    setContent(body);
}

QWidget* ProductImportPage::buildSelector(QWidget* parent)
{
    auto* strip = new ImportSourceStrip(parent);
    strip->setObjectName(QStringLiteral("importSources"));
    for (const ImportSourceInfo& info : importSources()) {
        QPushButton* button = ui::button(info.label, ui::ButtonKind::outlined, info.icon, strip->row());
        button->setObjectName(QStringLiteral("importSource") + QString::number(int(info.source)));
        button->setVisible(info.offered);
        // The source is captured by value, because the click comes long after this loop has ended.
        connect(button, &QPushButton::clicked, this, [this, source = info.source] { chooseSource(source); });
        actions().guard(button);
        // Sources not offered are added too, merely hidden: sourceButton() and refresh() find a
        // button by the number of its source, so importSources() has to list the sources in the
        // order of the enum, from 0.
        m_sourceButtons << button;
        strip->addSource(button);
    }
    return strip;
}

QPushButton* ProductImportPage::sourceButton(ImportSource source) const
{
    return m_sourceButtons.value(int(source));
}

void ProductImportPage::chooseSource(ImportSource source)
{
    if (actions().isBusy() || !importSourceInfo(source).offered)
        return;
    // A tap on the source already chosen turns it off, and with no source the search box and the
    // results are hidden.
    m_source = m_source == source ? std::nullopt : std::optional<ImportSource>(source);
    // Hits, ticks and posts belong to the source they came from, so none outlive a change; the
    // typed query is left in its field.
    m_hits.clear();
    m_error.clear();
    m_selected.clear();
    m_platformLabel.clear();
    resetInstagramState();
    refreshHits();
    refresh();
    // Ready to type the search or paste a link.
    if (m_source)
        m_query->setFocus(Qt::OtherFocusReason);
    if (m_source == ImportSource::instagram)
        launch(this, loadInstagramContext(), {.context = QStringLiteral("Instagram import context")});
}

void ProductImportPage::toggleHitSelection(const QString& id)
{
    // The ticks stay as they are while a batch is being fetched or another run holds the page.
    if (actions().isBusy())
        return;
    qsizetype row = 0;
    while (row < m_hits.size() && m_hits.at(row).id != id)
        ++row;
    // A hit that is not in the list gives an empty rectangle: the tick still changes, but the view
    // is not scrolled.
    keepInPlace(m_list->viewport(), row < m_list->records()->rowCount() ? m_list->rowRect(int(row)) : QRect(), [&] {
        if (m_selected.contains(id)) {
            m_selected.removeAll(id);
        } else if (m_selected.size() < maxSelection) {
            // Ticks are kept as a list, in the order they were made; a tick that goes in takes
            // away an error line such as the one for too many.
            m_selected << id;
            m_error.clear();
        } else {
            // At the limit the selection stays as it is and the error line says why; unticking
            // works at the limit as well, since it is tested first.
            m_error = tooManyText();
        }
        refreshSelection();
        refresh();
    });
}

void ProductImportPage::resetCatalogSelection()
{
    m_selected.clear();
    refreshSelection();
    refresh();
}

// The row as the list's model holds it. Its id is the row number from 1, while the shop's own id,
// which is text, stays in m_hits and is found again by row.
Json ProductImportPage::hitRecord(int row) const
{
    const ProductImportSearchHit& hit = m_hits.at(row);
    Json record = Json::object();
    record["id"] = row + 1;
    record["title"] = hit.title.toStdString();
    record["image"] = hit.imageUrl.value_or(QString()).toStdString();
    record["meta"] = hitMeta(hit).toStdString();
    record["selected"] = m_selected.contains(hit.id);
    return record;
}

// For when m_hits itself changed: it replaces all the records. A changed tick goes through
// refreshSelection(), which leaves the other rows' records alone.
void ProductImportPage::refreshHits()
{
    Json records = Json::array();
    for (int row = 0; row < m_hits.size(); ++row)
        records.push_back(hitRecord(row));
    m_hitDelegate->setSelectionMode(inSelectionMode());
    m_list->records()->setRecords(std::move(records));
}

void ProductImportPage::refreshSelection()
{
    const bool mode = inSelectionMode();
    m_hitDelegate->setSelectionMode(mode);
    for (int row = 0; row < m_hits.size() && row < m_list->records()->rowCount(); ++row) {
        // Compares the tick in the record with m_selected, so ticking one of 40 hits rewrites one
        // record.
        if ((json::field(m_list->records()->record(row), "selected") == true) != m_selected.contains(m_hits.at(row).id))
            m_list->records()->setRecord(row, hitRecord(row));
    }
    // The selection mode is the delegate's and not in the records, so rows whose record did not
    // change have to be painted again too.
    m_list->viewport()->update();
}

// Applies a change and scrolls by as much as it moved the chosen item. With the item at 300 in the
// view and an error line pushing it to 330, the bar's value grows by 30 and the item is at 300
// again.
void ProductImportPage::keepInPlace(QWidget* owner, const QRect& chosen, const std::function<void()>& change)
{
    const auto topInView = [&] { return owner->mapTo(m_scroll->viewport(), chosen.topLeft()).y(); };
    const int before = topInView();
    change();
    if (chosen.isEmpty())
        return;
    // Placed now, before anything is drawn: a line that came or went above
    // the item (the error, a header) moves the view with it, so the item
    // stays under the pointer that chose it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // The scroll bar keeps the value in its range, so close to either end of the page the item can
    // still move.
    bar->setValue(bar->value() + topInView() - before);
}

// Sets the widgets from the page's state and leaves that state alone, so once buildFrame() is done
// it can run after any change, and from signals too.
void ProductImportPage::refresh()
{
    const bool busy = actions().isBusy();
    for (int i = 0; i < m_sourceButtons.size(); ++i)
        ui::setButtonKind(m_sourceButtons[i], m_source && int(*m_source) == i ? ui::ButtonKind::tonal : ui::ButtonKind::outlined);
    m_searchBox->setVisible(m_source.has_value());
    m_siteBox->setVisible(m_source == ImportSource::site);
    m_platformText->setText(QStringLiteral("پلتفرم شناسایی‌شده: ") + m_platformLabel);
    m_platformText->setVisible(!m_platformLabel.isEmpty());
    m_notices->setVisible(m_source != ImportSource::instagram);
    m_instagramNotice->setVisible(m_source == ImportSource::instagram);
    if (m_source) {
        const ImportSourceInfo& info = importSourceInfo(*m_source);
        m_queryLabel->setText(info.fieldLabel);
        m_query->setPlaceholderText(info.hint);
    }
    m_search->setText(busy ? QStringLiteral("در حال دریافت…") : QStringLiteral("جستجو"));
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(m_source && !m_error.isEmpty());
    const bool hasHits = m_source && !m_hits.isEmpty();
    m_resultsHeader->setVisible(hasHits);
    m_list->setVisible(hasHits);
    m_resultsTitle->setText(QStringLiteral("نتایج (") + AppFormatters::integer(qint64(m_hits.size())) + QStringLiteral(")"));
    m_clear->setVisible(inSelectionMode());
    m_clear->setText(QStringLiteral("پاک (") + AppFormatters::integer(qint64(m_selected.size())) + QStringLiteral(")"));
    const qsizetype posts = selectedPosts().size();
    const bool continueShown = inSelectionMode() || posts > 0;
    // The bar's place under the view and the room after the list are kept
    // while there is anything to choose: the bar coming or going changes
    // neither the view nor the page's length.
    const bool choosable = hasHits || (m_source == ImportSource::instagram && !m_posts.isEmpty());
    // Polished before it is first shown: its place is as tall as the bar.
    m_continueBar->ensurePolished();
    // sizePolicy() returns a copy, so the changed policy has to be set back. With something to
    // choose, the hidden bar keeps its height and the column's bottom margin is 12 + 24 = 36.
    QSizePolicy barPolicy = m_continueBar->sizePolicy();
    barPolicy.setRetainSizeWhenHidden(choosable);
    m_continueBar->setSizePolicy(barPolicy);
    m_column->layout()->setContentsMargins(16, 16, 16, 12 + (choosable ? 24 : 0));
    m_continueBar->setVisible(continueShown);
    m_continue->setText(inSelectionMode() ? QStringLiteral("ادامه با ") + AppFormatters::integer(qint64(m_selected.size()))
                                                + QStringLiteral(" محصول انتخاب‌شده")
                                          : QStringLiteral("ادامه با ") + AppFormatters::integer(qint64(posts))
                                                + QStringLiteral(" پست انتخاب‌شده"));
    refreshInstagram();
}

void ProductImportPage::showFailure(const std::exception& failure)
{
    if (const auto* import = dynamic_cast<const ProductImportException*>(&failure))
        m_error = import->message();
    else
        m_error = QStringLiteral("خطای غیرمنتظره: ") + QString::fromUtf8(failure.what());
    refresh();
}

QWidget* ProductImportPage::buildSiteBox(QWidget* parent)
{
    m_siteBox = new QWidget(parent);
    auto* box = new QVBoxLayout(m_siteBox);
    box->setContentsMargins(0, 0, 0, 4);
    box->setSpacing(6);
    box->addWidget(ui::faLabel(QStringLiteral("آدرس سایت"), ui::TextStyle::labelLarge, m_siteBox));
    m_siteField = new QLineEdit(m_siteBox);
    m_siteField->setObjectName(QStringLiteral("importSiteAddress"));
    m_siteField->setPlaceholderText(QStringLiteral("https://shop.example.ir"));
    m_siteField->addAction(AppAssets::icon(QStringLiteral("link")), QLineEdit::LeadingPosition);
    // An address reads left to right, also on this right-to-left page.
    m_siteField->setLayoutDirection(Qt::LeftToRight);
    m_siteField->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    // Another address may be another platform: it is detected again.
    connect(m_siteField, &QLineEdit::textChanged, this, [this] {
        // Cleared at each edit, while the page is redrawn just when a platform was shown: one
        // redraw for the first key, none for those after it.
        m_site.clearCache();
        if (!m_platformLabel.isEmpty()) {
            m_platformLabel.clear();
            refresh();
        }
    });
    connect(m_siteField, &QLineEdit::returnPressed, this, [this] { launch(this, runSearch(), {.context = QStringLiteral("import search")}); });
    box->addWidget(m_siteField);
    box->addWidget(ui::faMutedLabel(QStringLiteral("ووکامرس، شاپفا (مثل جانبی) و مسترکالا پشتیبانی می‌شوند"), ui::TextStyle::bodySmall,
                                    m_siteBox));
    m_platformText = ui::faLabel({}, ui::TextStyle::bodyMedium, m_siteBox);
    m_platformText->setObjectName(QStringLiteral("importDetectedPlatform"));
    box->addWidget(m_platformText);
    return m_siteBox;
}

void ProductImportPage::closeWith(bool result)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, result);
}

// Awaited by searches and fetches before they call a shop. The answer is dropped: they go on
// regardless and report what their own request runs into.
OwnedTask<> ProductImportPage::ensureCanFetch()
{
    (void)co_await m_http->ensureSession(m_session.api());
}

// Not a coroutine itself: it returns the client's task, and a bad id throws during the call,
// before there is a task. Callers therefore keep the call inside their try.
QCoro::Task<ProductImportDraft> ProductImportPage::fetchDraftForHit(const ProductImportSearchHit& hit) const
{
    // For the shops whose client takes a number: 123 with spaces round it reads as 123, while 12a
    // or an empty id throws.
    const auto wholeId = [&]() {
        bool ok = false;
        const qint64 id = hit.id.trimmed().toLongLong(&ok);
        if (!ok)
            throw ProductImportException(QStringLiteral("شناسه محصول نامعتبر است."));
        return id;
    };
    // With no source chosen the hit is handled as a site's, the same way out as the last two
    // cases.
    switch (m_source.value_or(ImportSource::site)) {
    case ImportSource::digikala:
        return m_digikala.fetchProduct(wholeId());
    case ImportSource::torob:
        return m_torob.fetchProduct(hit.id);
    case ImportSource::basalam:
        return m_basalam.fetchProduct(wholeId());
    case ImportSource::site:
    case ImportSource::instagram:
        break;
    }
    // A hit opens against the site of the search that listed it.
    return m_site.fetchProduct(m_siteBase.value_or(m_siteField->text()), hit.id);
}

OwnedTask<> ProductImportPage::runSearch()
{
    if (!m_source)
        co_return;
    // Handed over before the hold is taken, because runInstagramResolve() takes its own.
    if (m_source == ImportSource::instagram) {
        co_await runInstagramResolve();
        co_return;
    }
    BusyScope busy = actions().hold();
    if (!busy)
        co_return;
    // Copied, so the switch below works with the source the search began with.
    const ImportSource source = *m_source;
    m_error.clear();
    m_hits.clear();
    m_selected.clear();
    resetInstagramState();
    refreshHits();
    refresh();
    co_await ensureCanFetch();
    const QString query = m_query->text();
    std::optional<QList<ProductImportSearchHit>> hits;
    try {
        switch (source) {
        case ImportSource::digikala:
            hits = co_await m_digikala.search(query);
            break;
        case ImportSource::torob:
            hits = co_await m_torob.search(query);
            break;
        case ImportSource::basalam:
            hits = co_await m_basalam.search(query);
            break;
        case ImportSource::site: {
            // Forgotten first: if the address cannot be located, no base of an earlier search is
            // left for fetchDraftForHit().
            m_siteBase.reset();
            // The base that answered: an address typed without a scheme may be http.
            const SiteImportTarget site = co_await m_site.locate(m_siteField->text());
            m_siteBase = site.base;
            hits = co_await m_site.search(site.base, query);
            // Set last, so the platform is named once its search has succeeded, and not when it
            // fails.
            m_platformLabel = SiteImportClient::platformLabel(site.platform);
            break;
        }
        case ImportSource::instagram:
            break;
        }
    } catch (const std::exception& e) {
        showFailure(e);
        co_return;
    }
    m_hits = hits.value_or(QList<ProductImportSearchHit>());
    if (m_hits.isEmpty())
        m_error = QStringLiteral("نتیجه‌ای پیدا نشد.");
    refreshHits();
    refresh();
}

OwnedTask<> ProductImportPage::openHit(int row)
{
    if (row < 0 || row >= m_hits.size())
        co_return;
    // In selection mode a tap ticks, and no hold is taken first: toggleHitSelection() would do
    // nothing under one.
    if (inSelectionMode()) {
        toggleHitSelection(m_hits.at(row).id);
        co_return;
    }
    BusyScope busy = actions().hold();
    if (!busy)
        co_return;
    // A copy: the fetch takes its hit by reference, and this one lasts as long as the coroutine,
    // whatever becomes of m_hits.
    const ProductImportSearchHit hit = m_hits.at(row);
    m_error.clear();
    refresh();
    co_await ensureCanFetch();
    std::optional<ProductImportDraft> draft;
    try {
        draft = co_await fetchDraftForHit(hit);
    } catch (const std::exception& e) {
        showFailure(e);
        co_return;
    }
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.record = productImportDraftToJson(*draft);
    // Busy until the editor closes: nothing else starts from this page meanwhile.
    const QVariant saved = co_await Routes::open(RouteId::productForm, args);
    if (saved.toBool()) {
        // Given up before the page is popped, not at the end of the coroutine after it.
        busy.release();
        closeWith(true);
    }
}

OwnedTask<> ProductImportPage::openCatalogBatchReview()
{
    QList<ProductImportSearchHit> chosen;
    for (const ProductImportSearchHit& hit : std::as_const(m_hits)) {
        if (m_selected.contains(hit.id))
            chosen << hit;
    }
    if (chosen.isEmpty())
        co_return;
    // toggleHitSelection() keeps to the limit already; this repeats it for the batch, before the
    // hold and the first request.
    if (chosen.size() > maxSelection) {
        m_error = tooManyText();
        refresh();
        co_return;
    }
    BusyScope busy = actions().hold();
    if (!busy)
        co_return;
    m_error.clear();
    refresh();
    co_await ensureCanFetch();
    QList<ProductImportDraft> drafts;
    // One after another: the first failure ends the batch, the selection stays.
    for (const ProductImportSearchHit& hit : std::as_const(chosen)) {
        try {
            drafts << co_await fetchDraftForHit(hit);
        } catch (const std::exception& e) {
            showFailure(e);
            // The drafts fetched so far go with the coroutine, so another try fetches them all
            // again.
            co_return;
        }
    }
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The hold lasts while the review is open. The review gets the page's own HTTP client along
    // with the drafts. Anything but true brings the user back to the same hits and ticks.
    const QVariant saved = co_await navigator->push(new CatalogImportReviewPage(m_session, drafts, m_http));
    if (saved.toBool()) {
        busy.release();
        closeWith(true);
    }
}

} // namespace orvanta::catalog
