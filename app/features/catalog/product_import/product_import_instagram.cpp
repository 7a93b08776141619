// The Instagram source of the import page: resolving a post or page link,
// a page's post grid with paging and selection, the one-post preview and the
// ways on to the editor and the Instagram review.
#include "features/catalog/product_import/product_import_page.h"

#include "core/api/api_exception.h"
#include "core/catalog/import_remote_image.h"
#include "core/catalog/product_import_draft_json.h"
#include "core/catalog/product_import_exception.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/routes.h"
#include "core/widgets/ui.h"
#include "features/catalog/product_import/import_notice.h"
#include "features/catalog/product_import/instagram_import_review_page.h"
#include "features/catalog/product_import/instagram_post_grid.h"

#include <QFrame>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvanta::catalog {

namespace {

constexpr int kPreviewSide = 280;

// Shown as the page's one error line: the importer's and the backend's own
// messages; anything else as unexpected.
QString failureText(const std::exception& failure)
{
    if (const auto* import = dynamic_cast<const ProductImportException*>(&failure))
        return import->message();
    if (const auto* api = dynamic_cast<const ApiException*>(&failure))
        return api->message();
    return QStringLiteral("خطای غیرمنتظره: ") + QString::fromUtf8(failure.what());
}

} // namespace

// Builds the preview card and the post grid once; refreshInstagram() later fills them and decides
// which is shown. The picture source must exist by now, since the grid takes it here and its
// imageReady is connected below.
QWidget* ProductImportPage::buildInstagramBox(QWidget* parent)
{
    const AppColors& colors = AppContext::of(this).colors();
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_previewCard = new QFrame(box);
    m_previewCard->setObjectName(QStringLiteral("instagramPreview"));
    // The rule names the frame by its object name: QLabel is a QFrame too, so a rule for QFrame
    // alone would also draw a border round the labels inside the card.
    m_previewCard->setStyleSheet(QStringLiteral("QFrame#instagramPreview { border: 1px solid %1; border-radius: 12px; }")
                                     .arg(colors.outlineVariant.name()));
    auto* card = new QVBoxLayout(m_previewCard);
    card->setContentsMargins(16, 16, 16, 16);
    card->setSpacing(8);
    m_previewImage = new QLabel(m_previewCard);
    m_previewImage->setObjectName(QStringLiteral("instagramPreviewImage"));
    m_previewImage->setFixedSize(kPreviewSide, kPreviewSide);
    card->addWidget(m_previewImage, 0, Qt::AlignHCenter);
    m_previewTitle = ui::faLabel({}, ui::TextStyle::titleMedium, m_previewCard);
    // Post text comes from outside, and a label left to detect the format could read it as markup.
    m_previewTitle->setTextFormat(Qt::PlainText);
    m_previewTitle->setWordWrap(true);
    card->addWidget(m_previewTitle);
    m_previewCaption = ui::faMutedLabel({}, ui::TextStyle::bodySmall, m_previewCard);
    m_previewCaption->setTextFormat(Qt::PlainText);
    m_previewCaption->setWordWrap(true);
    card->addWidget(m_previewCaption);
    m_previewForm = ui::button(QStringLiteral("ادامه به فرم محصول"), ui::ButtonKind::filled, QStringLiteral("edit"), m_previewCard);
    m_previewForm->setObjectName(QStringLiteral("instagramPreviewForm"));
    connect(m_previewForm, &QPushButton::clicked, this, [this] {
        // The coroutine takes the post by value, so it keeps its own copy if m_preview is reset
        // while the editor is open.
        if (m_preview)
            launch(this, openInstagramPostForm(*m_preview), {.context = QStringLiteral("open Instagram post")});
    });
    m_previewDraft =
        ui::button(QStringLiteral("ذخیره پیش‌نویس (با تصویر روی سرور)"), ui::ButtonKind::outlined, QStringLiteral("save"), m_previewCard);
    m_previewDraft->setObjectName(QStringLiteral("instagramPreviewDraft"));
    connect(m_previewDraft, &QPushButton::clicked, this, [this] {
        if (m_preview)
            launch(this, openInstagramReview({*m_preview}), {.context = QStringLiteral("review Instagram post")});
    });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_previewForm);
    buttons->addWidget(m_previewDraft);
    buttons->addStretch(1);
    card->addLayout(buttons);
    actions().guard(m_previewForm);
    actions().guard(m_previewDraft);
    layout->addWidget(m_previewCard);

    m_gridBox = new QWidget(box);
    auto* grid = new QVBoxLayout(m_gridBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    grid->addLayout(resultsHeaderRow(m_gridTitle, m_gridClear, m_gridBox));
    m_gridTitle->setObjectName(QStringLiteral("instagramGridTitle"));
    m_gridTitle->setTextFormat(Qt::PlainText);
    m_gridClear->setObjectName(QStringLiteral("instagramClearSelection"));
    connect(m_gridClear, &QPushButton::clicked, this, [this] {
        // As the hits' clear button: its focus stays where nothing scrolls.
        if (m_gridClear->hasFocus())
            m_grid->setFocus(Qt::OtherFocusReason);
        clearInstagramSelection();
    });
    m_grid = new InstagramPostGrid(m_instagramImages, m_gridBox);
    connect(m_grid, &InstagramPostGrid::tileClicked, this, [this](int index) {
        // The index is turned into the post's id at once: the selection is kept by id, so it stays
        // right as further posts are added.
        if (index >= 0 && index < m_posts.size())
            toggleInstagramPost(m_posts.at(index).id);
    });
    grid->addWidget(m_grid);
    m_more = ui::button(QStringLiteral("پست‌های بیشتر"), ui::ButtonKind::outlined, {}, m_gridBox);
    m_more->setObjectName(QStringLiteral("instagramMorePosts"));
    connect(m_more, &QPushButton::clicked, this, [this] {
        launch(this, loadMoreInstagramPosts(), {.context = QStringLiteral("more Instagram posts")});
    });
    grid->addWidget(m_more, 0, Qt::AlignHCenter);
    layout->addWidget(m_gridBox);

    // A picture of the grid redraws nothing here: the preview is painted again when the url is its
    // own, and a preview with no picture matches no url.
    connect(m_instagramImages, &ImportRemoteImage::imageReady, this, [this](const QString& url) {
        if (m_preview && m_preview->thumbUrl() == url)
            refreshPreviewImage();
    });
    return box;
}

// Walks the listed posts and not the set, which has no order, so the review gets the posts in the
// order of the grid.
QList<InstagramImportPost> ProductImportPage::selectedPosts() const
{
    QList<InstagramImportPost> chosen;
    for (const InstagramImportPost& post : m_posts) {
        if (m_selectedPosts.contains(post.id))
            chosen << post;
    }
    return chosen;
}

bool ProductImportPage::instagramLoadingMore() const
{
    return m_morePosts->isFetching();
}

// Empties the state of both the preview and the grid without redrawing, so its callers call
// refresh() after it. The connected username stays, since it belongs to the store and not to what
// was looked up.
void ProductImportPage::resetInstagramState()
{
    // A next page on its way belongs to the grid being emptied.
    m_morePosts->invalidate();
    m_preview.reset();
    m_posts.clear();
    m_pageUsername.reset();
    m_ownPage = false;
    m_cursor.reset();
    m_hasMore = false;
    m_selectedPosts.clear();
}

void ProductImportPage::refreshInstagramNotice()
{
    QLayout* layout = m_instagramNotice->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Later: the retry button may be the one whose click is running this.
        if (QWidget* widget = item->widget()) {
            // deleteLater() waits for the event loop; hidden now, the old notice does not stand
            // beside the new one until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const AppColors& colors = AppContext::of(this).colors();
    if (m_context->hasError()) {
        // A read that failed says nothing about the store's page: it is told
        // as a failure, with a way to read it again.
        QColor box = colors.errorContainer;
        box.setAlphaF(0.55);
        auto* failed = new QWidget(m_instagramNotice);
        auto* column = new QVBoxLayout(failed);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(importNotice(QStringLiteral("error"),
                                       QStringLiteral("پیج متصل فروشگاه خوانده نشد: ") + m_context->errorMessage(), box,
                                       colors.onErrorContainer, failed));
        auto* retry = ui::button(QStringLiteral("تلاش دوباره"), ui::ButtonKind::text, QStringLiteral("refresh"), failed);
        retry->setObjectName(QStringLiteral("instagramContextRetry"));
        connect(retry, &QPushButton::clicked, this, [this] {
            launch(this, loadInstagramContext(), {.context = QStringLiteral("Instagram import context")});
        });
        column->addWidget(retry, 0, Qt::AlignLeading);
        layout->addWidget(failed);
        return;
    }
    QColor box = colors.surfaceContainerHighest.isValid() ? colors.surfaceContainerHighest : colors.surface;
    box.setAlphaF(0.65);
    QString text;
    // Loading is asked first, so a username left from an earlier read is not shown as current
    // while a new read runs.
    if (m_context->isLoading())
        text = QStringLiteral("در حال خواندن پیج متصل فروشگاه…");
    else if (m_connectedUsername)
        // The username goes in left to right inside the Persian sentence.
        text = QStringLiteral("پیج متصل (\u2066@") + *m_connectedUsername
               + QStringLiteral("\u2069) از API رسمی خوانده می‌شود. برای پیج عمومی از اپ اندروید یا ویندوز استفاده کنید.");
    else
        text = QStringLiteral("پیج متصل ندارید — فقط import از پیج‌های عمومی روی اپ اندروید/ویندوز (مستقیم از دستگاه) ممکن است.");
    layout->addWidget(importNotice(QStringLiteral("photo_camera"), text, box, colors.onSurfaceVariant, m_instagramNotice));
}

void ProductImportPage::refreshPreviewImage()
{
    if (!m_preview)
        return;
    const qreal dpr = devicePixelRatioF();
    const std::optional<QString> url = m_preview->thumbUrl();
    m_previewImage->setVisible(url.has_value());
    if (!url)
        return;
    const AppColors& colors = AppContext::of(this).colors();
    // At a pixel ratio of 1.5 the picture is asked for at 420. It is null until it has been read;
    // the state tells that wait from a failure, and just the failure passes an icon name.
    const QImage image = m_instagramImages->image(*url, int(kPreviewSide * dpr));
    const bool failed = m_instagramImages->state(*url) == ImportRemoteImage::State::failed;
    const QPixmap out =
        roundedCover(image, kPreviewSide, dpr, colors.surfaceContainerHighest, failed ? QStringLiteral("image_not_supported") : QString());
    m_previewImage->setPixmap(out);
}

void ProductImportPage::refreshInstagram()
{
    const bool instagram = m_source == ImportSource::instagram;
    m_previewCard->setVisible(instagram && m_preview.has_value());
    if (m_preview) {
        m_previewTitle->setText(m_preview->title());
        // Trimmed first, so blank lines at the start do not use up the four. They are lines of the
        // text, split at line breaks; a long one can still wrap on screen.
        const QString caption = m_preview->caption.trimmed();
        // At most four lines of the caption.
        m_previewCaption->setText(caption.section(QLatin1Char('\n'), 0, 3));
        m_previewCaption->setVisible(!caption.isEmpty());
        refreshPreviewImage();
    }
    m_gridBox->setVisible(instagram && !m_posts.isEmpty());
    m_gridTitle->setText(QStringLiteral("پست‌های \u2066@") + m_pageUsername.value_or(QString()) + QStringLiteral("\u2069 (")
                         + AppFormatters::integer(qint64(m_posts.size())) + QStringLiteral(")"));
    const qsizetype chosen = selectedPosts().size();
    m_gridClear->setVisible(!m_selectedPosts.isEmpty());
    m_gridClear->setText(QStringLiteral("پاک (") + AppFormatters::integer(qint64(chosen)) + QStringLiteral(")"));
    m_grid->setPosts(m_posts);
    m_grid->setSelected(m_selectedPosts);
    // A page read from its public profile has no next page: the button would add nothing.
    m_more->setVisible(m_hasMore && m_ownPage);
    const bool loadingMore = instagramLoadingMore();
    m_more->setEnabled(!loadingMore);
    m_more->setText(loadingMore ? QStringLiteral("در حال بارگذاری…") : QStringLiteral("پست‌های بیشتر"));
}

// Reads which page the store has connected. The request's true carries no data: the username is
// taken from the coordinator in the last function, which belongs to the page. The notice follows
// through m_context's changed signal, connected in the constructor.
OwnedTask<> ProductImportPage::loadInstagramContext()
{
    InstagramImportCoordinator& instagram = m_instagram;
    // The request touches nothing of the page after its answer: the page may
    // be gone by then, and the state drops the answer.
    co_await m_context->load(
        LoadMode::loud,
        [&instagram]() -> QCoro::Task<bool> {
            co_await instagram.ensureContext();
            co_return true;
        },
        [](bool read) { return read; },
        [this](bool) { m_connectedUsername = m_instagram.connectedUsername(); });
}

void ProductImportPage::toggleInstagramPost(const QString& id)
{
    // An id that is not listed ends with index equal to the size; keepInPlace() then gets an empty
    // rectangle and applies the change without scrolling.
    qsizetype index = 0;
    while (index < m_posts.size() && m_posts.at(index).id != id)
        ++index;
    keepInPlace(m_grid, index < m_posts.size() ? m_grid->tileRect(int(index)) : QRect(), [&] {
        if (m_selectedPosts.contains(id))
            m_selectedPosts.remove(id);
        else
            m_selectedPosts.insert(id);
        refresh();
    });
}

void ProductImportPage::clearInstagramSelection()
{
    m_selectedPosts.clear();
    refresh();
}

// Turns the typed text into either a page's grid or a single preview. Old results go before the
// first wait, so a failure leaves an error line and no leftovers of the earlier lookup.
OwnedTask<> ProductImportPage::runInstagramResolve()
{
    const QString input = m_query->text().trimmed();
    // Checked before the hold and before anything is cleared: an empty field gives the message and
    // leaves the results on screen.
    if (input.isEmpty()) {
        m_error = QStringLiteral("لینک پست یا @پیج را وارد کنید.");
        refresh();
        co_return;
    }
    BusyScope busy = actions().hold();
    if (!busy)
        co_return;
    m_error.clear();
    m_hits.clear();
    m_selected.clear();
    resetInstagramState();
    refreshHits();
    refresh();
    try {
        const InstagramResolveResult result = co_await m_instagram.resolve(input);
        if (result.isProfile()) {
            // Without a name from the resolver the input itself serves, less its sign: @shop
            // becomes shop. A name the resolver gave is used as it is.
            QString username = result.username.value_or(input);
            if (!result.username && username.startsWith(QLatin1Char('@')))
                username.remove(0, 1);
            // The first page is loaded under this page's busy hold.
            busy.release();
            // loadInstagramProfile() takes a hold of its own and returns without loading when it
            // gets none, which is why this one has to be given up first.
            co_await loadInstagramProfile(username, result.ownPage);
            co_return;
        }
        // A resolver that already read the post spares a second request; otherwise the post is
        // fetched by the resolved url, or by the input when there is none.
        InstagramImportPost post = result.preview ? *result.preview
                                                  : co_await m_instagram.fetchPost(result.url.value_or(input), result.ownPage);
        m_preview = std::move(post);
        m_ownPage = result.ownPage;
    } catch (const std::exception& e) {
        m_error = failureText(e);
    }
    refresh();
}

OwnedTask<> ProductImportPage::loadInstagramProfile(QString username, bool ownPage)
{
    BusyScope busy = actions().hold();
    if (!busy)
        co_return;
    // Has to come before the two assignments below, since it clears both the username and the
    // own-page flag.
    resetInstagramState();
    m_error.clear();
    m_pageUsername = username;
    m_ownPage = ownPage;
    refresh();
    try {
        const InstagramPostsPage page = co_await m_instagram.listProfilePosts(username, std::nullopt, ownPage);
        m_posts = page.posts;
        m_cursor = page.cursor;
        m_hasMore = page.hasMore;
        if (page.posts.isEmpty())
            m_error = QStringLiteral("پستی در این پیج پیدا نشد.");
    } catch (const std::exception& e) {
        // The username stays after a failure, but with no posts the grid is hidden, and with
        // m_hasMore false no further page can be asked for.
        m_error = failureText(e);
    }
    refresh();
}

namespace {

// A next page, or why it could not be read (told on the page's error line).
struct MorePosts
{
    // None when the read failed; failure then says why.
    std::optional<InstagramPostsPage> page;
    QString failure;
};

} // namespace

OwnedTask<> ProductImportPage::loadMoreInstagramPosts()
{
    // A second tap while a page is being read ends here, so the same cursor is not asked for twice
    // at once.
    if (!m_pageUsername || !m_hasMore || m_morePosts->isFetching())
        co_return;
    // Nothing in this method redraws: the changed signal of m_morePosts is connected to refresh()
    // in the constructor.
    m_error.clear();
    // Copied out, so the request keeps the page and cursor it started with if the members are
    // reset during the wait.
    const QString username = *m_pageUsername;
    const std::optional<QString> cursor = m_cursor;
    const bool ownPage = m_ownPage;
    const InstagramImportCoordinator& instagram = m_instagram;
    co_await m_morePosts->load(
        LoadMode::quiet,
        [&instagram, username, cursor, ownPage]() -> QCoro::Task<MorePosts> {
            // A failure is caught and returned as a value, so it reaches the page's error line and
            // does not become an error state of m_morePosts.
            try {
                co_return MorePosts{co_await instagram.listProfilePosts(username, cursor, ownPage), {}};
            } catch (const std::exception& e) {
                co_return MorePosts{std::nullopt, failureText(e)};
            }
        },
        [](const MorePosts& more) { return more; },
        [this](MorePosts&& more) {
            // The cursor and m_hasMore stay as they were, so the button can ask for the same page
            // again.
            if (!more.page) {
                m_error = more.failure;
                return;
            }
            // A page may repeat posts already listed: with 12 listed, a page of 12 whose first is
            // known adds 11. Ids go in as posts are added, so a repeat inside the page is dropped
            // too. A repeated id would otherwise make two tiles tick together.
            QSet<QString> listed;
            for (const InstagramImportPost& post : std::as_const(m_posts))
                listed.insert(post.id);
            for (const InstagramImportPost& post : std::as_const(more.page->posts)) {
                if (!listed.contains(post.id)) {
                    m_posts << post;
                    listed.insert(post.id);
                }
            }
            m_cursor = more.page->cursor;
            m_hasMore = more.page->hasMore;
        });
}

// The post travels to the editor as the same JSON draft a shop hit does. Without a save the page
// stays as it was, with the preview still there.
OwnedTask<> ProductImportPage::openInstagramPostForm(InstagramImportPost post)
{
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.record = productImportDraftToJson(draftFromInstagramPost(post));
    const QVariant saved = co_await Routes::open(RouteId::productForm, args);
    if (saved.toBool())
        closeWith(true);
}

OwnedTask<> ProductImportPage::openInstagramReview(QList<InstagramImportPost> posts)
{
    if (posts.isEmpty())
        co_return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // m_ownPage goes with the posts and settles there whether the backend or the device saves
    // them, so it has to belong to the lookup that listed these posts.
    const QVariant saved = co_await navigator->push(new InstagramImportReviewPage(m_session, posts, m_ownPage));
    if (saved.toBool())
        closeWith(true);
}

} // namespace orvanta::catalog
