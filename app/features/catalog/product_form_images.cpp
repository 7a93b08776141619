// The product editor's images: the strip of a stored product's images, the
// draft's remote images before a create, uploads, addresses, primary, delete.
#include "features/catalog/product_form_page.h"
#include "core/l10n/app_formatters.h"
#include "core/utils/platform_plugins.h"
#include "core/widgets/page_scroll_area.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/catalog/import_image_uploader.h"
#include "core/media/picked_photo_file.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_cached_image.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/ui.h"
#include "features/catalog/product_form_fields.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>

namespace orvanta::catalog {

namespace {

constexpr int tileSize = 120;
constexpr int draftTileSize = 88;

// Takes the size of the picture it stands in for, so a failed load does not shift the tiles beside
// it.
QWidget* brokenImage(int size)
{
    auto* frame = new QFrame;
    frame->setFixedSize(size, size);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::AlternateBase);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(new AppIconView(QStringLiteral("broken_image"), 24), 0, Qt::AlignCenter);
    return frame;
}

AppCachedImage* thumbnail(const QString& url, int size, QWidget* parent)
{
    CachedImageOptions options;
    options.fit = ImageFit::Cover;
    options.width = size;
    options.height = size;
    // Size is captured by value because the view is made later, if loading fails, when this
    // function has long returned.
    options.errorView = [size] { return brokenImage(size); };
    auto* image = new AppCachedImage(url, options, parent);
    image->setFixedSize(size, size);
    return image;
}

// A tile's controls sit in its corners at the start of the reading direction.
void placeAtStart(QWidget* control, int tile, int y, int inset)
{
    // Controls are placed by hand, outside a layout, so the control must have its final width
    // before this call. With a 120 tile, a 24 wide button and an inset of 4, x is 92 from right to
    // left and 4 from left to right. The position is worked out once and does not follow a later
    // change of direction.
    const bool rtl = control->parentWidget() && control->parentWidget()->layoutDirection() == Qt::RightToLeft;
    control->move(rtl ? tile - control->width() - inset : inset, y);
}

// A small round close button that stays visible on dark pictures.
QToolButton* closeButton(const QString& tooltip, QWidget* tile)
{
    QToolButton* button = ui::iconButton(QStringLiteral("close"), tooltip, tile);
    button->setIcon(AppAssets::icon(QStringLiteral("close"), AppAssets::IconStyle::Outlined, Qt::white));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(24, 24);
    // The radius of 12 is half the fixed 24 pixel side, which makes the button round. The
    // half-transparent black keeps the white icon readable on light pictures too.
    button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0, 0, 0, 140); border: none; border-radius: 12px; }"
                                         "QToolButton:hover { background: rgba(0, 0, 0, 190); }"
                                         "QToolButton::menu-indicator { image: none; width: 0px; }"));
    // Reads the tile's width, so the caller must give the tile its fixed size before asking for
    // the button.
    placeAtStart(button, tile->width(), 4, 4);
    return button;
}

} // namespace

// Sets up the frame that refreshImages() works in and has to run before it: m_imagesBody receives
// the strip or hint, and m_imageControls is shown or hidden as a whole.
QWidget* ProductFormPage::buildImagesCard()
{
    auto* card = new ui::SectionCard(QStringLiteral("تصاویر"));
    m_imagesBody = new QVBoxLayout;
    card->content()->addLayout(m_imagesBody);
    m_imageControls = new QWidget(card);
    m_imageControls->setObjectName(QStringLiteral("imageControls"));
    auto* controls = new ResponsiveRow(m_imageControls);
    auto* controlsLayout = new QVBoxLayout(m_imageControls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->addWidget(controls);
    auto* field = new QWidget;
    auto* fieldLayout = new QVBoxLayout(field);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->addWidget(ui::faLabel(QStringLiteral("لینک تصویر"), ui::TextStyle::labelLarge, field));
    m_imageUrl = new QLineEdit(field);
    m_imageUrl->setObjectName(QStringLiteral("imageUrlField"));
    // An address reads from left to right even when the page around it runs the other way.
    m_imageUrl->setLayoutDirection(Qt::LeftToRight);
    m_imageUrl->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    connect(m_imageUrl, &QLineEdit::returnPressed, this, [this] { launch(this, addImageUrl(), {.context = QStringLiteral("image url")}); });
    fieldLayout->addWidget(m_imageUrl);
    controls->add(field);
    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    m_addUrl = ui::button(QStringLiteral("افزودن لینک"), ui::ButtonKind::outlined, QStringLiteral("add_link"), buttons);
    m_addUrl->setObjectName(QStringLiteral("addImageUrlButton"));
    connect(m_addUrl, &QPushButton::clicked, this, [this] { launch(this, addImageUrl(), {.context = QStringLiteral("image url")}); });
    m_pickImages = ui::button(QStringLiteral("انتخاب چند تصویر"), ui::ButtonKind::tonal, QStringLiteral("photo_library"), buttons);
    m_pickImages->setObjectName(QStringLiteral("pickImagesButton"));
    connect(m_pickImages, &QPushButton::clicked, this, [this] { launch(this, uploadImages(), {.context = QStringLiteral("upload images")}); });
    buttonRow->addWidget(m_addUrl, 1);
    buttonRow->addWidget(m_pickImages, 1);
    // Beside the field they line up with its box, not with its label.
    controls->add(buttons, Qt::AlignBottom);
    card->content()->addWidget(m_imageControls);
    return card;
}

// Rebuilds the card's body from the current state instead of patching it. Without an id it shows a
// hint or the draft's remote images and hides the controls; with one it shows the stored images or
// a placeholder. Whoever changes m_images, m_pendingImportImageUrls or m_upload has to call it for
// the change to appear.
void ProductFormPage::refreshImages()
{
    // takeAt() hands over the layout item, which is deleted here, but not its widget. The widget
    // goes through discard() because the rebuild can start from a click on a button inside that
    // very strip.
    while (QLayoutItem* item = m_imagesBody->takeAt(0)) {
        if (item->widget())
            discard(item->widget());
        delete item;
    }
    // The old strip is about to be deleted, so the pointer must not outlive it. It is set again
    // only when a strip of stored images is built.
    m_imageStrip = nullptr;
    if (!m_id) {
        m_imageControls->hide();
        // A count above 0 is enough to skip this hint, so a draft whose pending images were all
        // removed can still get the import text, with an empty strip under it.
        if (m_pendingImportImageUrls.isEmpty() && m_importImageCount == 0) {
            QLabel* hint = ui::faMutedLabel(QStringLiteral("بعد از ساخت محصول می‌توانید چند تصویر را یکجا آپلود کنید."));
            hint->setObjectName(QStringLiteral("imagesHint"));
            m_imagesBody->addWidget(hint);
            return;
        }
        const int n = int(m_pendingImportImageUrls.size());
        // Persian whatever the language, its figures in ASCII digits.
        QString text = QStringLiteral("پس از ذخیره، تا ") + QString::number(ImportImageUploader::maxRemote)
            + QStringLiteral(" تصویر با آدرس منبع به محصول وصل می‌شود");
        // The text names the limit first and adds the chosen number only when it is higher. Each
        // chosen image gets a tile below, including those beyond the limit, so the user can decide
        // which to drop.
        if (n > ImportImageUploader::maxRemote)
            text += QStringLiteral(" (از ") + QString::number(n) + QStringLiteral(" تصویر انتخاب‌شده)");
        text += QStringLiteral("؛ فایل روی سرور کپی نمی‌شود.");
        QLabel* hint = ui::faMutedLabel(text);
        hint->setObjectName(QStringLiteral("imagesHint"));
        m_imagesBody->addWidget(hint);
        auto* strip = new QWidget;
        strip->setObjectName(QStringLiteral("importImageStrip"));
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (int i = 0; i < n; ++i) {
            auto* tile = new QWidget(strip);
            tile->setFixedSize(draftTileSize, draftTileSize);
            thumbnail(m_pendingImportImageUrls[i], draftTileSize, tile);
            QToolButton* remove = closeButton(QStringLiteral("حذف"), tile);
            remove->setObjectName(QStringLiteral("removeImportImage"));
            // The index is captured by value and stays right because each removal rebuilds the
            // strip, giving the remaining tiles new indexes.
            connect(remove, &QToolButton::clicked, this, [this, i] { removePendingImportImage(i); });
            row->addWidget(tile);
        }
        row->addStretch(1);
        auto* scroll = new PageScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setFixedHeight(draftTileSize + 16);
        scroll->setWidget(strip);
        m_imagesBody->addWidget(scroll);
        refreshUploadProgress();
        return;
    }
    m_imageControls->show();
    // While an upload runs the placeholder is left out even with no images yet, so the progress
    // does not stand under a message saying there are none.
    if (m_images.empty() && !m_upload) {
        auto* empty = new QFrame;
        empty->setObjectName(QStringLiteral("noImages"));
        empty->setFrameShape(QFrame::StyledPanel);
        empty->setFixedHeight(tileSize);
        auto* layout = new QVBoxLayout(empty);
        layout->addWidget(new AppIconView(QStringLiteral("image"), 32), 0, Qt::AlignCenter);
        layout->addWidget(ui::faMutedLabel(QStringLiteral("تصویری نیست")), 0, Qt::AlignCenter);
        m_imagesBody->addWidget(empty);
    } else {
        auto* strip = new QWidget;
        strip->setObjectName(QStringLiteral("imageStrip"));
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (size_t i = 0; i < m_images.size(); ++i) {
            const Json& image = m_images[i];
            // An image without an id keeps its tile, but its buttons are disabled and not
            // connected, since the delete and primary requests need the id in their path.
            const auto id = json::integer(json::field(image, "id"));
            auto* tile = new QWidget(strip);
            tile->setObjectName(QStringLiteral("imageTile"));
            tile->setFixedSize(tileSize, tileSize);
            thumbnail(json::text(image, "url"), tileSize, tile);
            QToolButton* remove = closeButton(QStringLiteral("حذف تصویر"), tile);
            remove->setObjectName(QStringLiteral("deleteImageButton"));
            remove->setEnabled(id.has_value());
            actions().guard(remove);
            if (id)
                connect(remove, &QToolButton::clicked, this, [this, id] { launch(this, deleteImage(*id), {.context = QStringLiteral("delete image")}); });
            // The primary image is known by its place alone: the first entry of m_images gets the
            // badge, and the others get the button to take over. The list must therefore arrive
            // with the primary image first.
            if (i == 0) {
                QLabel* badge = ui::faLabel(QStringLiteral("★ تصویر اصلی"), ui::TextStyle::labelSmall, tile);
                badge->setObjectName(QStringLiteral("primaryBadge"));
                badge->setStyleSheet(QStringLiteral("background:#f59e0b;color:white;border-radius:8px;padding:2px 6px;"));
                // No layout sizes the badge, so it must take its own size before its height and
                // width are used. A badge 20 high lands at y = 120 - 20 - 4 = 96.
                badge->adjustSize();
                placeAtStart(badge, tileSize, tileSize - badge->height() - 4, 4);
            } else {
                QPushButton* primary = ui::button(QStringLiteral("انتخاب اصلی"), ui::ButtonKind::tonal, QStringLiteral("star_border"), tile);
                primary->setObjectName(QStringLiteral("makePrimaryButton"));
                primary->setEnabled(id.has_value());
                actions().guard(primary);
                // Small enough to leave most of the picture in view.
                primary->setIconSize(QSize(14, 14));
                primary->setStyleSheet(QStringLiteral("QPushButton { min-width: 0px; min-height: 0px; padding: 2px 8px; font-size: 11px; }"));
                primary->adjustSize();
                // Caps the width at 112, which leaves 4 pixels on either side of a 120 tile even
                // when the text is long or the font wide. It must come after adjustSize() and
                // before the placement, which reads the final width.
                primary->setFixedWidth(qMin(primary->width(), tileSize - 8));
                placeAtStart(primary, tileSize, tileSize - primary->height() - 4, 4);
                if (id)
                    connect(primary, &QPushButton::clicked, this,
                            [this, id] { launch(this, setPrimaryImage(*id), {.context = QStringLiteral("primary image")}); });
            }
            row->addWidget(tile);
        }
        row->addStretch(1);
        auto* scroll = new PageScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setFixedHeight(tileSize + 16);
        scroll->setWidget(strip);
        m_imageStrip = strip;
        m_imagesBody->addWidget(scroll);
    }
    refreshUploadProgress();
}

// Adds the bar and its text at the end of m_imagesBody and removes nothing. It relies on
// refreshImages() having emptied the body first; called on its own, it would add a second bar
// under the first.
void ProductFormPage::refreshUploadProgress()
{
    if (!m_upload)
        return;
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("uploadProgress"));
    bar->setTextVisible(false);
    // A range of 0 to 0 makes the bar show a busy animation instead of a share, which covers a
    // total that is not known. With 2 of 5 files done the range is 0 to 5 and the value 2.
    bar->setRange(0, m_upload->total > 0 ? m_upload->total : 0);
    bar->setValue(m_upload->done);
    m_imagesBody->addWidget(bar);
    QLabel* text = ui::faMutedLabel(QStringLiteral("آپلود ") + QString::number(m_upload->done) + QStringLiteral(" از ")
                                        + QString::number(m_upload->total) + QStringLiteral("…"),
                                    ui::TextStyle::bodySmall);
    text->setObjectName(QStringLiteral("uploadProgressText"));
    m_imagesBody->addWidget(text);
}

void ProductFormPage::removePendingImportImage(int index)
{
    if (index < 0 || index >= m_pendingImportImageUrls.size())
        return;
    m_pendingImportImageUrls.removeAt(index);
    refreshImages();
}

// Asks for the pictures, then runs uploadSteps() as one guarded action. m_upload exists only for
// the length of that run and is what makes refreshImages() draw the progress.
OwnedTask<> ProductFormPage::uploadImages()
{
    if (!m_id || actions().isBusy())
        co_return;
    if (!platformAvailable())
        co_return;
    const QVariant picked = co_await callPlugin(QStringLiteral("orvanta/file_selector"), QStringLiteral("pickImages"), QVariantMap{});
    const QStringList paths = picked.toStringList();
    // Busy is tested again because another action may have started while the picker was open. An
    // empty list, as after a cancelled choice, ends here without touching the error or the strip.
    if (paths.isEmpty() || actions().isBusy())
        co_return;
    setError({});
    m_upload = UploadProgress{0, int(paths.size())};
    refreshImages();
    co_await actions().run({.steps = [this, paths](SaveSteps& steps) { return uploadSteps(steps, paths); },
                            .onFailure = [this](const ApiException& failure) { showFailure(failure); }});
    // Cleared before the rebuild, or the finished upload would leave its bar on the page.
    m_upload.reset();
    refreshImages();
}

// Prepares every file, then sends them one after another. The paths are taken by value so that the
// coroutine holds its own copy across each suspension.
OwnedTask<Json> ProductFormPage::uploadSteps(SaveSteps& steps, QStringList paths)
{
    // Needs a stored product, which uploadImages() has checked. The id is read once, so the whole
    // batch goes to the same product.
    const qint64 productId = *m_id;
    QList<std::pair<QString, QByteArray>> prepared;
    // All are checked before the first is sent: one that is too large, empty
    // or no picture stops them all, with its name.
    try {
        for (const QString& path : paths) {
            QByteArray jpeg = co_await preparePickedPhoto(path);
            // The number passed with the path counts from 1, as prepared still holds only the
            // files before this one.
            prepared.append({product_form::uploadFileName(path, int(prepared.size()) + 1), std::move(jpeg)});
        }
    } catch (const ApiException&) {
        // Passed on unchanged, so its own message and status are not replaced by the handlers
        // below.
        throw;
    } catch (const PickedPhotoError& e) {
        // Turned into an ApiException because the failure callback given by uploadImages() accepts
        // that type.
        throw ApiException(e.message(), 0);
    } catch (const std::exception& e) {
        // The library's own words are for the log; the owner reads Persian.
        qWarning("product images: upload failed: %s", e.what());
        throw ApiException(QStringLiteral("آپلود تصویر ناموفق بود."), 0);
    }
    // A file that failed has already thrown, so this list is empty only when no paths were given.
    if (prepared.isEmpty())
        throw ApiException(QStringLiteral("فایل معتبری انتخاب نشد."), 422);
    steps.setTotal(int(prepared.size()));
    m_upload = UploadProgress{0, int(prepared.size())};
    refreshImages();
    // Each upload is awaited before the next begins, and nothing is undone on failure: if the
    // second of three fails, the first stays attached. The names and bytes are references into
    // prepared, so the list must not change during the loop.
    for (const auto& [name, bytes] : prepared) {
        // done counts finished files, so the one being sent is done + 1: the first step is
        // labelled 1 while the bar still shows 0.
        co_await steps.run(QStringLiteral("تصویر ") + QString::number(m_upload->done + 1),
                           ImportImageUploader::attachOptimizedJpeg(m_session.api(), name, bytes, productId));
        ++m_upload->done;
        refreshImages();
    }
    co_return Json::object();
}

// Serves both the button and the Enter key. A blank address or a product without an id ends it
// silently, with no request and no error.
OwnedTask<> ProductFormPage::addImageUrl()
{
    const QString url = m_imageUrl->text().trimmed();
    if (url.isEmpty() || !m_id)
        co_return;
    setError({});
    co_await actions().run(
        {.request = [this, url] { return m_session.api().post(productPath() + QStringLiteral("/images"), Json{{"url", url.toStdString()}}); },
         .onSuccess = [this](const Json&) { m_imageUrl->clear(); },
         .onFailure = [this](const ApiException& failure) { showFailure(failure); }});
}

// Posts without a body, since the path says it all: image 7 goes to the product's path followed by
// /images/7/primary. m_images is not reordered here, so the badge moves only once that list is
// refilled and refreshImages() runs.
OwnedTask<> ProductFormPage::setPrimaryImage(qint64 imageId)
{
    if (!m_id)
        co_return;
    const QString path = productPath() + QStringLiteral("/images/") + QString::number(imageId) + QStringLiteral("/primary");
    co_await actions().run({.request = [this, path] { return m_session.api().post(path); },
                            .successText = QStringLiteral("تصویر به عنوان تصویر اصلی ذخیره شد."),
                            .onFailure = [this](const ApiException& failure) { showFailure(failure); }});
}

OwnedTask<> ProductFormPage::deleteImage(qint64 imageId)
{
    if (!m_id)
        co_return;
    // Built before the run and captured by value, so the request keeps pointing at the image that
    // was clicked. The tile itself goes away only when m_images is refilled and the strip rebuilt.
    const QString path = productPath() + QStringLiteral("/images/") + QString::number(imageId);
    co_await actions().run({.request = [this, path] { return m_session.api().del(path); },
                            .onFailure = [this](const ApiException& failure) { showFailure(failure); }});
}

} // namespace orvanta::catalog
