#include "features/catalog/product_import/instagram_import_review_page.h"

#include "core/api/api_client.h"
#include "core/catalog/import_http_client.h"
#include "core/catalog/import_remote_image.h"
#include "core/catalog/instagram_import_client.h"
#include "core/catalog/product_import_batch_saver.h"
#include "core/catalog/product_import_exception.h"
#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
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
#include <QVBoxLayout>

namespace orvanta::catalog {

namespace {

const QString kInstagramLabel = QStringLiteral("اینستاگرام");
constexpr int kThumb = 72;

QString saveLabel(qsizetype count)
{
    return QStringLiteral("ذخیره ") + AppFormatters::integer(qint64(count)) + QStringLiteral(" محصول پیش‌نویس");
}

} // namespace

ProductImportDraft draftFromInstagramPost(const InstagramImportPost& post)
{
    ProductImportDraft draft;
    draft.name = post.title();
    draft.description = post.suggestedDescription.isEmpty() ? post.caption : post.suggestedDescription;
    draft.price = post.suggestedPrice;
    draft.imageUrls = post.imageUrls;
    draft.sourceLabel = kInstagramLabel;
    return draft;
}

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

ProductImportDraft InstagramImportReviewItem::toDraft() const
{
    ProductImportDraft draft;
    draft.name = name.trimmed().isEmpty() ? post.title() : name.trimmed();
    draft.description = description.trimmed().isEmpty() ? draft.name : description.trimmed();
    draft.price = CatalogImportReviewItem::cleanPrice(price);
    draft.imageUrls = post.imageUrls;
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
    for (int i = 0; i < m_items.size(); ++i)
        layout->addWidget(buildCard(i, column));

    m_progress = new QProgressBar(column);
    m_progress->setObjectName(QStringLiteral("instagramSaveProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    m_progress->setRange(0, int(m_items.size()));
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
    connect(&actions(), &PageActions::busyChanged, this, [this] { refreshControls(); });
    connect(m_images, &ImportRemoteImage::imageReady, this, [this](const QString& url) {
        for (int i = 0; i < m_items.size(); ++i) {
            if (m_items.at(i).post.thumbUrl() == url && m_thumbs.value(i)) {
                const AppColors& colors = AppContext::of(this).colors();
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
        thumb->setPixmap(roundedCover(m_images->image(*url, int(kThumb * dpr)), kThumb, dpr, colors.surfaceContainerHighest));
        head->addWidget(thumb);
    }
    m_thumbs << thumb;
    head->addWidget(ui::faLabel(QStringLiteral("پست ") + AppFormatters::integer(index + 1), ui::TextStyle::titleSmall, card), 1);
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
    description->setMaximumHeight(5 * line + 16);
    layout->addWidget(description);
    layout->addWidget(ui::fieldLabel(QStringLiteral("قیمت (تومان — اختیاری)"), card));
    // The screen's digits; the price reads back through cleanPrice either way.
    auto* price = new QLineEdit(AppFormatters::isFa() ? AppFormatters::toFaDigits(item.price) : item.price, card);
    price->setObjectName(QStringLiteral("instagramReviewPrice"));
    price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    price->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(price);
    m_names << name;
    m_descriptions << description;
    m_prices << price;
    return card;
}

bool InstagramImportReviewPage::goBack()
{
    if (actions().isBusy()) {
        showSnack(QStringLiteral("تا پایان ذخیره صبر کنید."));
        return true;
    }
    return AppPage::goBack();
}

void InstagramImportReviewPage::readFields()
{
    for (int i = 0; i < m_items.size(); ++i) {
        m_items[i].name = m_names.at(i)->text();
        m_items[i].description = m_descriptions.at(i)->toPlainText();
        m_items[i].price = m_prices.at(i)->text();
    }
}

void InstagramImportReviewPage::refreshControls()
{
    const bool busy = actions().isBusy();
    m_save->setLabel(busy ? QStringLiteral("در حال ذخیره…") : saveLabel(m_items.size()));
    m_save->setBusy(busy);
    m_progress->setVisible(busy && !m_ownPage && m_items.size() > 1);
    m_progress->setValue(m_progressIndex + 1);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
}

void InstagramImportReviewPage::closeWith(bool result)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, result);
}

OwnedTask<> InstagramImportReviewPage::saveDrafts()
{
    BusyScope busy = actions().hold();
    if (!busy)
        co_return;
    m_error.clear();
    m_progressIndex = 0;
    readFields();
    refreshControls();
    if (m_ownPage)
        co_await saveViaServer();
    else
        co_await saveViaClient();
    busy.release();
    refreshControls();
}

OwnedTask<> InstagramImportReviewPage::saveViaServer()
{
    QList<Json> payloads;
    for (const InstagramImportReviewItem& item : std::as_const(m_items))
        payloads << item.toImportPayload();
    std::optional<InstagramImportBatchResult> result;
    try {
        result = co_await InstagramImportClient(m_session.api()).importBatch(payloads);
    } catch (const ApiException& e) {
        // One request, never sent again from here: an unknown outcome says so.
        m_error = e.outcomeUnknown() ? QStringLiteral("معلوم نیست ذخیره شد؛ پیش از تکرار، آن را در فهرست محصولات ببینید.")
                                     : e.message();
        co_return;
    }
    if (result->created.isEmpty() && !result->errors.isEmpty()) {
        const Json& message = json::field(result->errors.first(), "message");
        m_error = message.is_null() ? QStringLiteral("خطا") : json::text(message);
        co_return;
    }
    QList<qint64> ids;
    bool allRead = true;
    for (const Json& created : std::as_const(result->created)) {
        if (const std::optional<qint64> id = json::readId(json::field(created, "id")))
            ids << *id;
        else
            allRead = false;
    }
    // A created product without a readable id still counts; it just cannot be opened.
    if (!allRead)
        ids.clear();
    co_await finish(int(result->created.size()), int(result->errors.size()), ids);
}

OwnedTask<> InstagramImportReviewPage::saveViaClient()
{
    QList<qint64> ids;
    int saved = 0;
    QStringList failures;
    for (int i = 0; i < m_items.size(); ++i) {
        m_progressIndex = i;
        refreshControls();
        try {
            const std::optional<qint64> id =
                co_await ProductImportBatchSaver().saveDraft(m_session.api(), m_items.at(i).toDraft(), QStringLiteral("draft"));
            ++saved;
            if (id)
                ids << *id;
        } catch (const ApiException& e) {
            failures << e.message();
        } catch (const ProductImportException& e) {
            failures << e.message();
        } catch (const std::exception& e) {
            failures << QString::fromUtf8(e.what());
        }
    }
    if (saved == 0 && !failures.isEmpty()) {
        m_error = failures.first();
        co_return;
    }
    co_await finish(saved, int(failures.size()), ids);
}

OwnedTask<> InstagramImportReviewPage::finish(int saved, int failed, QList<qint64> ids)
{
    co_await finishSaveDialog(saved, failed);
    // The one product opens in the editor; whatever the editor yields, a product was saved.
    if (saved == 1 && failed == 0 && ids.size() == 1 && Routes::has(RouteId::productForm)) {
        RouteArgs args;
        args.session = &m_session;
        args.context = this;
        args.id = ids.first();
        (void)co_await Routes::open(RouteId::productForm, args);
    }
    closeWith(true);
}

OwnedTask<> InstagramImportReviewPage::finishSaveDialog(int saved, int failed)
{
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("instagramSaveResultDialog"), QStringLiteral("ذخیره پیش‌نویس‌ها")));
    ui::rightToLeftDialog(dialog.get());
    QString text = AppFormatters::integer(saved) + QStringLiteral(" محصول پیش‌نویس شد.");
    if (failed > 0)
        text += QLatin1Char('\n') + AppFormatters::integer(failed) + QStringLiteral(" مورد با خطا مواجه شد.");
    dialog->addText(text)->setObjectName(QStringLiteral("instagramSaveResultText"));
    dialog->addConfirmActions(QStringLiteral("باشه"))->cancelButton()->setText(QStringLiteral("بستن"));
    (void)co_await dialog.exec();
}

} // namespace orvanta::catalog
