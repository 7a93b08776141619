/*
 * Lets the user check Instagram posts, one card each, and saves them as draft products. Each post
 * is an item with its texts and an outcome, and the card widgets are kept in lists that share the
 * item's index. Saving takes one of two paths: the user's own page goes to the server as a single
 * batch request, other posts are saved one after another from this device. Either way typed text
 * is read back into the items before sending, and a post whose outcome is saved or unknown is not
 * sent again. The result is summed up in an account, shown in a dialog, and the page then closes.
 */
#include "features/catalog/product_import/instagram_import_review_page.h"

#include "core/api/api_client.h"
#include "core/catalog/import_http_client.h"
#include "core/catalog/import_remote_image.h"
#include "core/catalog/instagram_import_client.h"
#include "core/catalog/product_import_batch_saver.h"
#include "core/catalog/product_import_exception.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/media/media_url.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/routes.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/catalog/product_import/catalog_import_review_item.h"
#include "features/catalog/product_import/import_notice.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

namespace orvanta::catalog {

namespace {

const QString kInstagramLabel = QStringLiteral("اینستاگرام");
// In logical pixels; images are requested at this size times the device pixel ratio.
constexpr int kThumb = 72;

// A public page's addresses were made absolute when it was read; a path left
// is the backend's own media, on the API's origin.
QStringList absoluteImageUrls(const QStringList& urls)
{
    QStringList out;
    for (const QString& url : urls)
        out << (QUrl(url.trimmed()).isRelative() ? resolveMediaUrl(url) : url);
    return out;
}

// Takes the index from zero and shows it from one: index 0 is post 1.
QString postHeading(int index)
{
    return QStringLiteral("پست ") + AppFormatters::integer(index + 1);
}

QString saveLabel(qsizetype count)
{
    return QStringLiteral("ذخیره ") + AppFormatters::integer(qint64(count)) + QStringLiteral(" محصول پیش‌نویس");
}

} // namespace

// Makes a draft straight from the post with no editing between, so the full caption stands in for
// a missing suggested description and the price is handed on as it came.
ProductImportDraft draftFromInstagramPost(const InstagramImportPost& post)
{
    ProductImportDraft draft;
    draft.name = post.title();
    draft.description = post.suggestedDescription.isEmpty() ? post.caption : post.suggestedDescription;
    draft.price = post.suggestedPrice;
    draft.imageUrls = absoluteImageUrls(post.imageUrls);
    draft.sourceLabel = kInstagramLabel;
    return draft;
}

// Fills the fields with suggestions only: a post without a suggested name starts with an empty
// field, and toDraft falls back to the title later. A price of zero or less leaves its field
// empty.
InstagramImportReviewItem InstagramImportReviewItem::fromPost(const InstagramImportPost& post)
{
    InstagramImportReviewItem item;
    item.post = post;
    item.name = post.suggestedName;
    item.description = post.suggestedDescription;
    if (post.suggestedPrice && *post.suggestedPrice > 0)
        item.price = json::decimalText(*post.suggestedPrice);
    return item;
}

// The form of a post in the server's batch. Image addresses go as the post holds them, not made
// absolute as in toDraft, and the price key is left out when cleanPrice finds no number in the
// field.
Json InstagramImportReviewItem::toImportPayload() const
{
    Json payload = Json::object();
    payload["post_id"] = post.id.toStdString();
    payload["name"] = name.trimmed().toStdString();
    payload["description"] = description.trimmed().toStdString();
    if (const std::optional<double> typed = CatalogImportReviewItem::cleanPrice(price))
        payload["price"] = *typed;
    Json urls = Json::array();
    for (const QString& url : post.imageUrls)
        urls.push_back(url.toStdString());
    payload["image_urls"] = urls;
    return payload;
}

// The form of a post saved from this device. Blank fields get a fallback in turn: with both left
// blank, the name becomes the post's title and the description repeats that name.
ProductImportDraft InstagramImportReviewItem::toDraft() const
{
    ProductImportDraft draft;
    draft.name = name.trimmed().isEmpty() ? post.title() : name.trimmed();
    draft.description = description.trimmed().isEmpty() ? draft.name : description.trimmed();
    draft.price = CatalogImportReviewItem::cleanPrice(price);
    draft.imageUrls = absoluteImageUrls(post.imageUrls);
    draft.sourceLabel = kInstagramLabel;
    return draft;
}

InstagramImportReviewPage::InstagramImportReviewPage(SessionState& session, QList<InstagramImportPost> posts, bool ownPage,
                                                     QWidget* parent)
    : AppPage(QStringLiteral("مرور ") + AppFormatters::integer(qint64(posts.size())) + QStringLiteral(" پست"), parent)
    , m_session(session)
    , m_ownPage(ownPage)
    , m_images(new ImportRemoteImage(ImportHttpClient::create(), 60, this))
{
    setObjectName(QStringLiteral("instagramImportReviewPage"));
    // Filled before any card is built, because buildCard reads its item from this list.
    for (const InstagramImportPost& post : std::as_const(posts))
        m_items << InstagramImportReviewItem::fromPost(post);

    auto* column = new QWidget;
    ui::rightToLeft(column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(ui::faMutedLabel(
        ownPage ? QStringLiteral("نام، توضیح و قیمت را بررسی کنید. تصاویر پیج شما روی سرور اروانتا ذخیره می‌شوند.")
                : QStringLiteral("نام، توضیح و قیمت را بررسی کنید. تصاویر از دستگاه شما روی سرور آپلود می‌شوند.")));
    // Must run in rising order: buildCard appends its widgets to the lists, and their position is
    // what ties them to the item.
    for (int i = 0; i < m_items.size(); ++i)
        layout->addWidget(buildCard(i, column));

    m_progress = new QProgressBar(column);
    m_progress->setObjectName(QStringLiteral("instagramSaveProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    m_progress->hide();
    layout->addWidget(m_progress);
    m_errorLabel = ui::errorLabel({}, column);
    m_errorLabel->setObjectName(QStringLiteral("instagramReviewError"));
    m_errorLabel->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    layout->addWidget(m_errorLabel);
    m_save = new ui::BusyButton(saveLabel(m_items.size()), ui::ButtonKind::filled, column);
    m_save->setObjectName(QStringLiteral("saveInstagramButton"));
    m_save->setIcon(AppAssets::icon(QStringLiteral("save"), AppAssets::IconStyle::Outlined, palette().color(QPalette::HighlightedText)));
    connect(m_save, &QPushButton::clicked, this, [this] { launch(this, saveDrafts(), {.context = QStringLiteral("save Instagram posts")}); });
    layout->addWidget(m_save);
    layout->addStretch(1);
    actions().guard(m_save);
    // The button's label, its busy state and the bar all follow this signal, so the save code does
    // not switch them on and off itself.
    connect(&actions(), &PageActions::busyChanged, this, [this] { refreshControls(); });
    connect(&actions(), &PageActions::progress, this, [this](int done, int, const QString&) { setProgress(done); });
    connect(m_images, &ImportRemoteImage::imageReady, this, [this](const QString& url) {
        for (int i = 0; i < m_items.size(); ++i) {
            // The loop goes on after a match because two posts may share an address. A post
            // without a thumbnail has a null entry in m_thumbs and is passed over.
            if (m_items.at(i).post.thumbUrl() == url && m_thumbs.value(i)) {
                const AppColors& colors = AppContext::of(this).colors();
                // A failed load is reported by the same signal, and only then does the placeholder
                // get its icon; while loading it is a plain square.
                const bool failed = m_images->state(url) == ImportRemoteImage::State::failed;
                m_thumbs[i]->setPixmap(roundedCover(m_images->image(url, int(kThumb * devicePixelRatioF())), kThumb, devicePixelRatioF(),
                                                    colors.surfaceContainerHighest,
                                                    failed ? QStringLiteral("image_not_supported") : QString()));
            }
        }
    });

    auto* scroll = new PageScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(new AppContentFrame(column, 720));
    setContent(scroll);
    refreshControls();
    reload();
}

InstagramImportReviewPage::~InstagramImportReviewPage() = default;

// Builds one card and appends exactly one entry to each widget list, so that one index finds the
// item and all its widgets. The fields start as copies of the item's texts; what is typed stays in
// the widgets until readFields is called.
QWidget* InstagramImportReviewPage::buildCard(int index, QWidget* parent)
{
    const InstagramImportReviewItem& item = m_items.at(index);
    const AppColors& colors = AppContext::of(this).colors();
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("instagramReviewCard"));
    card->setStyleSheet(QStringLiteral("QFrame#instagramReviewCard { border: 1px solid %1; border-radius: 12px; }")
                            .arg(colors.outlineVariant.name()));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(16);
    QLabel* thumb = nullptr;
    if (const std::optional<QString> url = item.post.thumbUrl()) {
        thumb = new QLabel(card);
        thumb->setFixedSize(kThumb, kThumb);
        const qreal dpr = devicePixelRatioF();
        // If the image is null at this point, roundedCover draws the placeholder; the imageReady
        // handler of the constructor replaces it later.
        thumb->setPixmap(roundedCover(m_images->image(*url, int(kThumb * dpr)), kThumb, dpr, colors.surfaceContainerHighest));
        head->addWidget(thumb);
    }
    // Appended even when null, or the thumbnails of the later posts would end up on the wrong
    // cards.
    m_thumbs << thumb;
    head->addWidget(ui::faLabel(postHeading(index), ui::TextStyle::titleSmall, card), 1);
    layout->addLayout(head);

    layout->addWidget(ui::fieldLabel(QStringLiteral("نام محصول"), card));
    auto* name = new QLineEdit(item.name, card);
    name->setObjectName(QStringLiteral("instagramReviewName"));
    followTypedDirection(name);
    layout->addWidget(name);
    layout->addWidget(ui::fieldLabel(QStringLiteral("توضیحات"), card));
    auto* description = new QPlainTextEdit(item.description, card);
    description->setObjectName(QStringLiteral("instagramReviewDescription"));
    followTypedDirection(description);
    const int line = description->fontMetrics().lineSpacing();
    description->setMinimumHeight(2 * line + 16);
    // The box grows from two lines to five: with a line spacing of 20 it is between 56 and 116
    // high.
    description->setMaximumHeight(5 * line + 16);
    layout->addWidget(description);
    layout->addWidget(ui::fieldLabel(QStringLiteral("قیمت (تومان — اختیاری)"), card));
    // The screen's digits; the price reads back through cleanPrice either way.
    auto* price = new QLineEdit(AppFormatters::isFa() ? AppFormatters::toFaDigits(item.price) : item.price, card);
    price->setObjectName(QStringLiteral("instagramReviewPrice"));
    price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    price->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(price);
    // How this post's save went, once it was tried.
    auto* outcome = ui::faMutedLabel({}, ui::TextStyle::bodySmall, card);
    outcome->setObjectName(QStringLiteral("instagramReviewOutcome"));
    // Messages of failed saves are shown here, so any markup in them has to appear as text and not
    // be rendered.
    outcome->setTextFormat(Qt::PlainText);
    outcome->setWordWrap(true);
    outcome->hide();
    layout->addWidget(outcome);
    m_names << name;
    m_descriptions << description;
    m_prices << price;
    m_outcomes << outcome;
    return card;
}

// While a save runs the request ends here with a message and does not reach the base class, so the
// page is not left this way while posts are still being sent.
bool InstagramImportReviewPage::goBack()
{
    if (actions().isBusy()) {
        showSnack(QStringLiteral("تا پایان ذخیره صبر کنید."));
        return true;
    }
    return AppPage::goBack();
}

// Must run before toImportPayload or toDraft, which see only the item and would otherwise send the
// texts of the last read. The server path reads all cards up front, the other path one card at its
// turn.
void InstagramImportReviewPage::readFields(int index)
{
    InstagramImportReviewItem& item = m_items[index];
    item.name = m_names.at(index)->text();
    item.description = m_descriptions.at(index)->toPlainText();
    item.price = m_prices.at(index)->text();
}

// Call it once both outcome and failure are set, since failed and unknown posts show the failure
// text. A failed post stays editable, so it can be corrected before the next try.
void InstagramImportReviewPage::refreshCard(int index)
{
    const InstagramImportReviewItem& item = m_items.at(index);
    QLabel* outcome = m_outcomes.at(index);
    const AppColors& colors = AppContext::of(this).colors();
    switch (item.outcome) {
    case InstagramImportReviewItem::Outcome::pending:
        outcome->hide();
        break;
    case InstagramImportReviewItem::Outcome::saved:
        outcome->setText(QStringLiteral("ذخیره شد"));
        outcome->setStyleSheet(QStringLiteral("color: %1;").arg(colors.primary.name()));
        outcome->show();
        break;
    case InstagramImportReviewItem::Outcome::failed:
    case InstagramImportReviewItem::Outcome::unknown:
        outcome->setText(item.failure);
        outcome->setStyleSheet(QStringLiteral("color: %1;").arg(colors.error.name()));
        outcome->show();
        break;
    }
    // What landed, or may have, is not sent again: its fields no longer matter.
    const bool settled = item.outcome == InstagramImportReviewItem::Outcome::saved
                         || item.outcome == InstagramImportReviewItem::Outcome::unknown;
    m_names.at(index)->setReadOnly(settled);
    m_descriptions.at(index)->setReadOnly(settled);
    m_prices.at(index)->setReadOnly(settled);
}

// Derives everything from the current state, so it can be called at any time; after changing
// m_error it has to be called for the text to show. The bar is left out for a single post and for
// the server path, where one request has no steps to count.
void InstagramImportReviewPage::refreshControls()
{
    const bool busy = actions().isBusy();
    m_save->setLabel(busy ? QStringLiteral("در حال ذخیره…") : saveLabel(toSend()));
    m_save->setBusy(busy);
    m_progress->setVisible(busy && !m_ownPage && m_items.size() > 1);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
}

// Shows the post being worked on and not the number finished: of 3 posts, 0 done shows 1, 2 done
// shows 3, and 3 done is held at 3.
void InstagramImportReviewPage::setProgress(int done)
{
    const int total = qMax(1, m_progress->maximum());
    m_progress->setValue(qBound(0, done, total - 1) + 1);
}

// The number on the save button. Of 5 posts with 3 saved, 1 failed and 1 unknown it is 1; with
// nothing left to send it is the number of all posts.
qsizetype InstagramImportReviewPage::toSend() const
{
    const qsizetype left = std::count_if(m_items.cbegin(), m_items.cend(), [](const InstagramImportReviewItem& item) {
        return item.outcome == InstagramImportReviewItem::Outcome::pending || item.outcome == InstagramImportReviewItem::Outcome::failed;
    });
    return left > 0 ? left : m_items.size();
}

QVariant InstagramImportReviewPage::popResult() const
{
    // Left with something saved, or that may have been: the import page reloads.
    return std::any_of(m_items.cbegin(), m_items.cend(), [](const InstagramImportReviewItem& item) {
        return item.outcome == InstagramImportReviewItem::Outcome::saved || item.outcome == InstagramImportReviewItem::Outcome::unknown;
    });
}

// Without a navigator above the page there is nothing to pop, and the call does nothing.
void InstagramImportReviewPage::closeWith(bool result)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, result);
}

// Runs one try from the button to the end. A path that gives no account leaves the page open for
// another try; one that gives an account goes on to finish, which closes the page.
OwnedTask<> InstagramImportReviewPage::saveDrafts()
{
    if (actions().isBusy())
        co_return;
    // The message of the last try goes away before the new one starts.
    m_error.clear();
    refreshControls();
    std::optional<SaveAccount> account;
    if (m_ownPage) {
        account = co_await saveViaServer();
    } else {
        const std::optional<Json> done =
            co_await actions().run({.steps = [this](SaveSteps& steps) { return saveAll(steps); }, .reload = false});
        if (!done)
            co_return;
        // Counted from the items and not from the result of the run, because each post's outcome
        // is recorded there as it is saved.
        account = accountOfItems();
        // 0 saved, 2 failed and 1 unknown stays here; 1 saved and 2 failed goes on to finish, and
        // so does a try with only unknown outcomes.
        if (account->saved == 0 && account->failed > 0) {
            // Nothing surely saved: the page stays for another try, which
            // sends only what failed.
            m_error = account->firstFailure;
            refreshControls();
            co_return;
        }
    }
    if (account)
        co_await finish(*account);
}

// Sums up the items. The failure text is that of the first failed post in page order, and savedId
// is that of the last saved one, so it stands for the whole try only when saved is 1.
InstagramImportReviewPage::SaveAccount InstagramImportReviewPage::accountOfItems() const
{
    SaveAccount account;
    for (const InstagramImportReviewItem& item : std::as_const(m_items)) {
        switch (item.outcome) {
        case InstagramImportReviewItem::Outcome::saved:
            ++account.saved;
            account.savedId = item.productId;
            break;
        case InstagramImportReviewItem::Outcome::failed:
            ++account.failed;
            if (account.firstFailure.isEmpty())
                account.firstFailure = item.failure;
            break;
        case InstagramImportReviewItem::Outcome::unknown:
            ++account.unknown;
            break;
        case InstagramImportReviewItem::Outcome::pending:
            break;
        }
    }
    return account;
}

// Sends all posts in one request. It returns nothing when the page should stay open for another
// try, and an account when the user is to be told the result.
OwnedTask<std::optional<InstagramImportReviewPage::SaveAccount>> InstagramImportReviewPage::saveViaServer()
{
    // One request creates every post: once its outcome is unknown it is never
    // sent again from here.
    const bool sentBefore = std::any_of(m_items.cbegin(), m_items.cend(), [](const InstagramImportReviewItem& item) {
        return item.outcome == InstagramImportReviewItem::Outcome::unknown;
    });
    // An earlier unknown outcome gives the account at once, without building or sending anything.
    if (sentBefore)
        co_return accountOfItems();
    QList<Json> payloads;
    for (int i = 0; i < m_items.size(); ++i) {
        readFields(i);
        payloads << m_items.at(i).toImportPayload();
    }
    // The parsed reply travels through this shared slot, since the request itself hands back only
    // an empty object. Sharing keeps the slot alive for the request as well as for this function.
    auto result = std::make_shared<std::optional<InstagramImportBatchResult>>();
    ApiClient* api = &m_session.api();
    bool unknown = false;
    const std::optional<Json> done = co_await actions().run(
        {.request = [api, payloads, result]() -> QCoro::Task<Json> {
             try {
                 *result = co_await InstagramImportClient(*api).importBatch(payloads);
             } catch (const ApiException& e) {
                 // Only the text is replaced: the flag is passed on as true, because the failure
                 // handler below decides by it whether the posts may be sent again.
                 if (e.outcomeUnknown())
                     throw ApiException(CatalogImportReviewItem::unknownOutcomeText(), e.statusCode(), true);
                 throw;
             }
             co_return Json::object();
         },
         .reload = false,
         .onFailure = [this, &unknown](const ApiException& failure) {
             // Writing to the local by reference works because this coroutine is suspended in the
             // run, with its variables alive, when the handler is called. Only a failure with a
             // known outcome sets the page's error; an unknown one is shown on the cards.
             unknown = failure.outcomeUnknown();
             if (!unknown)
                 m_error = failure.message();
         }});
    if (!done && unknown) {
        // One request carried all posts, so the doubt applies to each of them. Marking them makes
        // their fields read-only and stops a second request.
        for (int i = 0; i < m_items.size(); ++i) {
            m_items[i].outcome = InstagramImportReviewItem::Outcome::unknown;
            m_items[i].failure = CatalogImportReviewItem::unknownOutcomeText();
            refreshCard(i);
        }
        co_return accountOfItems();
    }
    // After a known failure the handler has already set the message; it only has to be shown.
    if (!done || !*result) {
        refreshControls();
        co_return std::nullopt;
    }
    const InstagramImportBatchResult& batch = **result;
    // Only a batch that created nothing keeps the page open, with the first error as its message.
    // With 2 created and 1 error the code goes on and reports both numbers.
    if (batch.created.isEmpty() && !batch.errors.isEmpty()) {
        const Json& message = json::field(batch.errors.first(), "message");
        m_error = message.is_null() ? QStringLiteral("خطا") : json::text(message);
        refreshControls();
        co_return std::nullopt;
    }
    // The backend's own account: what it created and the errors it listed.
    SaveAccount account;
    // These numbers come from the reply alone; the items themselves are not marked on this path.
    account.saved = int(batch.created.size());
    account.failed = int(batch.errors.size());
    // A created product without a readable id still counts; it just cannot be opened.
    if (batch.created.size() == 1)
        account.savedId = json::readId(json::field(batch.created.first(), "id"));
    co_return account;
}

// Saves the posts one after another, each awaited before the next begins. The indexes are
// collected first, so outcomes that change during the run do not alter what this try sends.
OwnedTask<Json> InstagramImportReviewPage::saveAll(SaveSteps& steps)
{
    // Only what has not landed goes (again): a post that was saved, or may
    // have been, is never sent twice.
    QList<int> pending;
    for (int i = 0; i < m_items.size(); ++i) {
        const auto outcome = m_items.at(i).outcome;
        if (outcome == InstagramImportReviewItem::Outcome::pending || outcome == InstagramImportReviewItem::Outcome::failed)
            pending << i;
    }
    // Set before the first step, because setProgress takes its total from the bar's maximum: 5
    // posts with 3 already saved give a range of 0 to 2.
    m_progress->setRange(0, int(pending.size()));
    steps.setTotal(int(pending.size()));
    for (const int index : std::as_const(pending))
        (void)co_await steps.runOptional(postHeading(index), saveOne(index));
    co_return Json::object();
}

// Saves one post and records how it went in its item and on its card. A failure is thrown again
// after that, so the running steps learn of it too.
OwnedTask<Json> InstagramImportReviewPage::saveOne(int index)
{
    // The fields as they are when this post's turn comes: what was typed
    // while earlier posts were saved goes too.
    readFields(index);
    ProductImportDraft draft = m_items.at(index).toDraft();
    std::optional<qint64> id;
    std::optional<ApiException> failure;
    // The exception is only kept here and dealt with below, which puts the marking of the item in
    // one place. The general handler comes last so that an ApiException keeps its status and its
    // unknown outcome.
    try {
        id = co_await ProductImportBatchSaver().saveDraft(m_session.api(), std::move(draft), QStringLiteral("draft"));
    } catch (const ApiException& e) {
        failure = e;
    } catch (const ProductImportException& e) {
        // Other kinds of failure are wrapped with status 0, so the code below has a single type to
        // handle.
        failure = ApiException(e.message(), 0);
    } catch (const std::exception& e) {
        failure = ApiException(QString::fromUtf8(e.what()), 0);
    }
    InstagramImportReviewItem& item = m_items[index];
    // Tested before the plain failure: marked as failed, the post would be sent again by the next
    // try and might create its product twice.
    if (failure && failure->outcomeUnknown()) {
        item.outcome = InstagramImportReviewItem::Outcome::unknown;
        item.failure = CatalogImportReviewItem::unknownOutcomeText();
        refreshCard(index);
        throw ApiException(CatalogImportReviewItem::unknownOutcomeText(), failure->statusCode(), true);
    }
    if (failure) {
        item.outcome = InstagramImportReviewItem::Outcome::failed;
        item.failure = failure->message();
        refreshCard(index);
        throw *failure;
    }
    // Saved even when no id came back; the post then counts in the account but has no product to
    // open.
    item.outcome = InstagramImportReviewItem::Outcome::saved;
    item.productId = id;
    // Drops the message an earlier failed try may have left.
    item.failure.clear();
    refreshCard(index);
    co_return id ? Json(*id) : Json();
}

// Shows the result, opens the editor if there is one clear product, and closes the page last,
// because the page is the dialog's parent and the context given to the editor's route.
OwnedTask<> InstagramImportReviewPage::finish(SaveAccount account)
{
    co_await finishSaveDialog(account.saved, account.failed, account.unknown);
    // The one product opens in the editor; a product whose id is unknown cannot.
    if (account.saved == 1 && account.failed == 0 && account.unknown == 0 && account.savedId && Routes::has(RouteId::productForm)) {
        RouteArgs args;
        args.session = &m_session;
        args.context = this;
        args.id = *account.savedId;
        (void)co_await Routes::open(RouteId::productForm, args);
    }
    // Something was, or may have been, saved: the import page and its caller reload.
    closeWith(true);
}

// The saved line appears even at zero, the other two only when they count something: 2 saved, 1
// failed and 0 unknown gives two lines.
OwnedTask<> InstagramImportReviewPage::finishSaveDialog(int saved, int failed, int unknown)
{
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("instagramSaveResultDialog"), QStringLiteral("ذخیره پیش‌نویس‌ها")));
    ui::rightToLeftDialog(dialog.get());
    QString text = AppFormatters::integer(saved) + QStringLiteral(" محصول پیش‌نویس شد.");
    if (failed > 0)
        text += QLatin1Char('\n') + AppFormatters::integer(failed) + QStringLiteral(" مورد با خطا مواجه شد.");
    if (unknown > 0)
        text += QLatin1Char('\n') + AppFormatters::integer(unknown)
                + QStringLiteral(" مورد معلوم نیست ذخیره شده باشد؛ فهرست محصولات را ببینید.");
    dialog->addText(text)->setObjectName(QStringLiteral("instagramSaveResultText"));
    // Both buttons only dismiss the dialog: the answer is dropped below, and the caller goes on
    // the same way after either.
    dialog->addConfirmActions(QStringLiteral("باشه"))->cancelButton()->setText(QStringLiteral("بستن"));
    (void)co_await dialog.exec();
}

} // namespace orvanta::catalog
