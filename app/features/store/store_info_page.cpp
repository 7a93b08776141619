/*
 * Edits a store's public information as one form: the record is read from the backend, spread over
 * widgets, and written back whole. The constructor builds the cards, binds each input to the edit
 * session under a JSON key, and only then asks for the first load. Loading and saving both pass
 * through StoreInfoRecord and formValues(), so the session is handed the same set of keys either
 * way. A picture is uploaded on its own, but its address just lands in the address field and
 * reaches the record with the next save. The preview follows that field, and the width class
 * decides the margins and whether paired fields stand side by side.
 */
#include "features/store/store_info_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/media/picked_photo_file.h"
#include "core/media/media_url.h"
#include "core/session/session_state.h"
#include "core/session/workspace_mode.h"
#include "core/utils/platform_plugins.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_cached_image.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/cover_image_view.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/width_class_watcher.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

namespace orvanta::store {

namespace {

const QString uploadText = QStringLiteral("آپلود عکس");
const QString uploadingText = QStringLiteral("در حال آپلود…");
const QString webHint = QStringLiteral("https://…");

// Addresses and phone numbers get a fixed left-to-right field, because their punctuation and
// digits would be reordered in a right-to-left one. Other texts follow the direction of what is
// typed.
QLineEdit* lineEdit(const QString& objectName, bool leftToRight = false)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    if (leftToRight) {
        edit->setLayoutDirection(Qt::LeftToRight);
        // This hint steers an input method's keyboard; it does not check what ends up in the
        // field.
        edit->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    } else {
        followTypedDirection(edit);
    }
    return edit;
}

QPlainTextEdit* textArea(const QString& objectName, int lines)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(objectName);
    // Tab moves on to the next field instead of being typed into the text, so the form can be
    // walked by keyboard.
    edit->setTabChangesFocus(true);
    const int lineHeight = edit->fontMetrics().lineSpacing();
    // The height is fixed from the font's line spacing plus 24 pixels of room: with a spacing of
    // 20, four lines give 4 * 20 + 24 = 104. It is worked out once, so a later font change does
    // not resize the box, and longer text scrolls.
    edit->setFixedHeight(lines * lineHeight + 24);
    followTypedDirection(edit);
    return edit;
}

// A field under its caption, with a help line under it when given.
QWidget* block(const QString& caption, QWidget* input, const QString& help = {})
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* label = ui::faLabel(caption, ui::TextStyle::labelLarge, box);
    // The buddy link ties the caption to its input, which also lets assistive tools name the
    // field.
    label->setBuddy(input);
    layout->addWidget(label);
    layout->addWidget(input);
    if (!help.isEmpty())
        layout->addWidget(ui::faMutedLabel(help, ui::TextStyle::bodySmall, box));
    return box;
}

// The preview's corners, as the page's cards have.
constexpr qreal previewRadius = 12;

// The icon on the theme's plainest raised surface, in the preview's shape.
QWidget* brokenPicture(const QColor& surface)
{
    auto* frame = new RoundedPanel(RoundedPanel::Look{.fill = surface, .border = {}, .borderWidth = 0, .radius = previewRadius}, nullptr);
    frame->setObjectName(QStringLiteral("brokenPicture"));
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(new AppIconView(QStringLiteral("broken_image"), 40), 0, Qt::AlignCenter);
    return frame;
}

// The record as the form's values: its texts as they are stored.
Json formValues(const StoreInfoRecord& r)
{
    // These keys have to stay the same as the ones bindForm() binds. A new field needs an entry
    // here, a bind there, and a line in edited().
    return Json{{"enabled", r.enabled},           {"title", json::toStd(r.title)},         {"body", json::toStd(r.body)},
                {"phone", json::toStd(r.phone)},  {"address", json::toStd(r.address)},     {"map_url", json::toStd(r.mapUrl)},
                {"hours", json::toStd(r.hours)},  {"link_label", json::toStd(r.linkLabel)}, {"link_url", json::toStd(r.linkUrl)},
                {"image_url", json::toStd(r.imageUrl)}};
}

// Sends a prepared picture; an answer without its address is a failure.
QCoro::Task<Json> sendPicture(ApiClient& api, MultipartOptions options)
{
    // The options are taken by value, so the coroutine keeps its own file name and bytes while the
    // request is awaited. The client is only a reference and must outlive the call.
    const Json reply = co_await api.postMultipart(QStringLiteral("/store/info/image"), QStringLiteral("image"), options);
    // Throwing here keeps such a reply away from uploadImage()'s success handler, which would
    // otherwise overwrite the address field with empty text.
    if (json::text(json::field(reply, "data"), "url").isEmpty())
        throw ApiException(QStringLiteral("آدرس تصویر برنگشت."), 500);
    co_return reply;
}

} // namespace

// The order of the body matters: the build functions create the inputs that bindForm() uses, the
// watcher must exist before applyWidth() reads it, and the load starts last, when there are bound
// fields to receive its values.
StoreInfoPage::StoreInfoPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("اطلاعات فروشگاه"), parent)
    , m_session(session)
    , m_form(new EditSession(this))
    , m_save(new ui::BusyButton(QStringLiteral("ذخیره"), ui::ButtonKind::text))
{
    setObjectName(QStringLiteral("storeInfoPage"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] { launch(this, save(), {.context = QStringLiteral("save store info")}); });
    appBar()->addActionWidget(m_save);

    m_column = new QWidget;
    ui::rightToLeft(m_column);
    auto* column = new QVBoxLayout(m_column);
    column->setSpacing(16);
    // Shown while the store has saved nothing yet (the form holds its defaults).
    QLabel* emptyNote = ui::faMutedLabel(QStringLiteral("هنوز چیزی اینجا ذخیره نشده؛ فرم با مقدارهای پیش\u200Cفرض شروع می\u200Cشود."),
                                         ui::TextStyle::bodySmall, m_column);
    emptyNote->setObjectName(QStringLiteral("startsEmptyNote"));
    emptyNote->setWordWrap(true);
    column->addWidget(emptyNote);
    m_form->setEmptyNote(emptyNote);
    column->addWidget(buildSharedCard());
    column->addWidget(buildDetailsCard());
    column->addStretch(1);
    PageScrollArea* scroll = scrollingBody(m_column);
    setContent(scroll);

    m_watcher = new WidthClassWatcher(this);
    // The signal covers later changes of width; the direct applyWidth() call below sets the
    // margins and pair directions for the first layout.
    connect(m_watcher, &WidthClassWatcher::changed, this, [this] { applyWidth(); });
    bindForm();
    applyWidth();
    reload();
}

void StoreInfoPage::bindForm()
{
    m_form->bind(QStringLiteral("enabled"), m_enabled);
    m_form->bind(QStringLiteral("title"), m_title);
    m_form->bind(QStringLiteral("body"), m_body);
    m_form->bind(QStringLiteral("phone"), m_phone);
    m_form->bind(QStringLiteral("address"), m_address);
    m_form->bind(QStringLiteral("map_url"), m_mapUrl);
    m_form->bind(QStringLiteral("hours"), m_hours);
    m_form->bind(QStringLiteral("link_label"), m_linkLabel);
    m_form->bind(QStringLiteral("link_url"), m_linkUrl);
    m_form->bind(QStringLiteral("image_url"), m_imageUrl);
    m_form->setSaveButton(m_save);
    // Both picture buttons are put under the page's actions, the same object whose busy state
    // uploadImage() and clearImage() check before they touch the address.
    actions().guard(m_upload);
    actions().guard(m_removeImage);
}

bool StoreInfoPage::isSaving() const
{
    return m_form->isSaving();
}

bool StoreInfoPage::isUploading() const
{
    // isHidden() reports only the ring's own hide or show, as set by showUploading(). isVisible()
    // would also be false whenever the page itself is off screen, even in the middle of an upload.
    return !m_uploadRing->isHidden();
}

StoreInfoPage::~StoreInfoPage() = default;

QWidget* StoreInfoPage::buildSharedCard()
{
    auto* card = new ui::SectionCard(QStringLiteral("مشترک همه کانال\u200cها"));
    // In a right-to-left layout Qt swaps AlignRight to the left edge; AlignAbsolute stops that
    // swap and keeps the title on the right.
    card->titleLabel()->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    card->content()->addWidget(ui::faMutedLabel(
        QStringLiteral("این مشخصات برای تلگرام، بله و متن\u200cهای پشتیبانی/خوش\u200cآمد اینستاگرام یکسان است.")));
    m_switchRow = new QWidget(card);
    m_switchRow->setObjectName(QStringLiteral("botMenuSwitchRow"));
    auto* row = new QVBoxLayout(m_switchRow);
    row->setContentsMargins(0, 8, 0, 0);
    // The checkbox is made even for a workspace that hides its row, because bindForm() and
    // edited() use it regardless. A save then still sends its state.
    m_enabled = new QCheckBox(QStringLiteral("نمایش در منوی ربات"));
    m_enabled->setObjectName(QStringLiteral("botMenuSwitch"));
    row->addWidget(m_enabled);
    row->addWidget(ui::faMutedLabel(
        QStringLiteral("با روشن شدن، دکمه «درباره فروشگاه» در منوی ثابت تلگرام و بله ظاهر می\u200cشود."),
        ui::TextStyle::bodySmall));
    card->content()->addWidget(m_switchRow);
    // The Instagram-only workspace has no bots to show it in.
    m_switchRow->setVisible(StoreWorkspaceMode::workspaceMode(m_session.currentStore()) == WorkspaceMode::full);
    return card;
}

QWidget* StoreInfoPage::buildDetailsCard()
{
    auto* card = new ui::SectionCard(QStringLiteral("مشخصات"));
    card->titleLabel()->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    QVBoxLayout* c = card->content();
    c->setSpacing(14);
    m_title = lineEdit(QStringLiteral("titleField"));
    c->addWidget(block(QStringLiteral("نام نمایشی فروشگاه"), m_title,
                       QStringLiteral("در پیام خوش\u200cآمد و بالای اطلاعات فروشگاه نمایش داده می\u200cشود.")));
    m_body = textArea(QStringLiteral("bodyField"), 4);
    c->addWidget(block(QStringLiteral("متن معرفی"), m_body));
    m_phone = lineEdit(QStringLiteral("phoneField"), true);
    // This replaces the URL hint that lineEdit() set, rather than adding to it; only the
    // left-to-right direction is kept from there.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_hours = lineEdit(QStringLiteral("hoursField"));
    c->addWidget(pair(block(QStringLiteral("تلفن"), m_phone, QStringLiteral("در ربات قابل کلیک است (تماس / کپی).")),
                      block(QStringLiteral("ساعات کاری"), m_hours, QStringLiteral("مثلاً شنبه تا پنج\u200cشنبه ۹ تا ۱۸"))));
    m_address = textArea(QStringLiteral("addressField"), 2);
    c->addWidget(block(QStringLiteral("آدرس"), m_address));
    m_mapUrl = lineEdit(QStringLiteral("mapUrlField"), true);
    m_mapUrl->setPlaceholderText(QStringLiteral("https://nshn.ir/…"));
    c->addWidget(block(QStringLiteral("لینک نقشه"), m_mapUrl,
                       QStringLiteral("لینک گوگل\u200cمپ / نشان / بلد؛ با کلیک روی آدرس باز می\u200cشود.")));
    m_linkLabel = lineEdit(QStringLiteral("linkLabelField"));
    m_linkUrl = lineEdit(QStringLiteral("linkUrlField"), true);
    m_linkUrl->setPlaceholderText(webHint);
    c->addWidget(pair(block(QStringLiteral("برچسب لینک"), m_linkLabel, QStringLiteral("مثلاً اینستاگرام یا وب\u200cسایت")),
                      block(QStringLiteral("آدرس لینک"), m_linkUrl)));
    c->addWidget(buildPictureSection());
    return card;
}

QWidget* StoreInfoPage::buildPictureSection()
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(ui::faLabel(QStringLiteral("عکس فروشگاه"), ui::TextStyle::titleSmall, section));

    m_previewHolder = new QFrame;
    m_previewHolder->setObjectName(QStringLiteral("picturePreview"));
    auto* holderLayout = new QVBoxLayout(m_previewHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_previewBox = new AspectBox(m_previewHolder, 16.0 / 9.0);
    // At this widest size a 16:9 preview is 270 pixels high.
    m_previewBox->setMaximumWidth(480);
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(m_previewBox, 1);
    previewRow->addStretch(0);
    layout->addLayout(previewRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_upload = ui::button(uploadText, ui::ButtonKind::tonal, QStringLiteral("upload"), section);
    m_upload->setObjectName(QStringLiteral("uploadButton"));
    connect(m_upload, &QPushButton::clicked, this, [this] { launch(this, uploadImage(), {.context = QStringLiteral("store picture")}); });
    m_uploadRing = new ProgressRing(18, 2, section);
    m_uploadRing->hide();
    m_removeImage = ui::button(QStringLiteral("حذف"), ui::ButtonKind::text, {}, section);
    m_removeImage->setObjectName(QStringLiteral("removeImageButton"));
    connect(m_removeImage, &QPushButton::clicked, this, [this] { clearImage(); });
    buttons->addWidget(m_upload);
    buttons->addWidget(m_uploadRing);
    buttons->addWidget(m_removeImage);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_imageUrl = lineEdit(QStringLiteral("imageUrlField"), true);
    m_imageUrl->setPlaceholderText(webHint);
    // textChanged also fires for setText() and clear(), unlike textEdited. An upload, a removal
    // and typing therefore all refresh the preview through this one connection.
    connect(m_imageUrl, &QLineEdit::textChanged, this, [this] { onImageUrlChanged(); });
    layout->addWidget(block(QStringLiteral("آدرس عکس (اختیاری)"), m_imageUrl,
                            QStringLiteral("می\u200cتوانید آپلود کنید یا آدرس مستقیم بگذارید.")));
    // A new empty field has signalled no change yet, so the handler is run once by hand to hide
    // the remove button. It must come after the button, preview box and address field are created,
    // since it uses all three.
    onImageUrlChanged();
    return section;
}

// Puts two blocks in one row widget, stacked at first, and remembers the layout so that
// applyWidth() can turn it.
QWidget* StoreInfoPage::pair(QWidget* first, QWidget* second)
{
    auto* row = new QWidget;
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // Side by side, the two captions and fields line up at the top whether
    // or not each has a help line under it.
    layout->addWidget(first, 1, Qt::AlignTop);
    layout->addWidget(second, 1, Qt::AlignTop);
    // Pairs have to be registered before the constructor's applyWidth() call; one added later
    // would stay stacked until the width class next changes.
    m_pairs << layout;
    return row;
}

AppCachedImage* StoreInfoPage::preview() const
{
    return m_previewImage.data();
}

// Looks the input up by object name, so the key is the camel-case name and not the JSON key:
// "mapUrl" finds "mapUrlField", while "map_url" gives null. "body" and "address" also give null,
// because those inputs are QPlainTextEdit and the search is for QLineEdit.
QLineEdit* StoreInfoPage::field(const QString& key) const
{
    return findChild<QLineEdit*>(key + QStringLiteral("Field"));
}

// Reads the widgets as they stand, with unsaved edits and untrimmed text; the clean-up happens in
// the record's toBody().
StoreInfoRecord StoreInfoPage::edited() const
{
    StoreInfoRecord r;
    r.enabled = m_enabled->isChecked();
    r.title = m_title->text();
    r.body = m_body->toPlainText();
    r.phone = m_phone->text();
    r.address = m_address->toPlainText();
    r.mapUrl = m_mapUrl->text();
    r.hours = m_hours->text();
    r.linkLabel = m_linkLabel->text();
    r.linkUrl = m_linkUrl->text();
    r.imageUrl = m_imageUrl->text();
    return r;
}

// The edit session is given the whole chain: the request, the shape the answer should have, the
// conversion to a record, and the hand-over of that record as form values. The request captures
// the session's address, not the page; only the last step touches the page.
OwnedTask<> StoreInfoPage::load(LoadMode mode)
{
    // A store that never set its information answers no record, or an empty one.
    co_await m_form->load(
        mode, [session = &m_session] { return session->api().get(QStringLiteral("/store/info")); }, storeInfoShape(),
        [](const Json& record) { return StoreInfoRecord::fromJson(record); },
        [this](StoreInfoRecord&& record) { m_form->setLoaded(formValues(record)); });
}

OwnedTask<> StoreInfoPage::save()
{
    // The body is the record's: texts trimmed, the phone's digits as ASCII.
    co_await m_form->save({.request = [this](const Json&) { return m_session.api().put(QStringLiteral("/store/info"), edited().toBody()); },
                           .stored =
                               [](const Json& answer) {
                                   // The stored record goes through the same conversion as a
                                   // loaded one. When the answer's data is not an object, an empty
                                   // object is returned, which carries no field values.
                                   const Json& data = json::field(answer, "data");
                                   return data.is_object() ? formValues(StoreInfoRecord::fromJson(data)) : Json::object();
                               },
                           .reload = true});
}

// Runs in a fixed order: check that the page is free and loaded, let the user pick, take the busy
// hold, prepare the bytes, then send. Every path after showUploading(true) that returns normally
// has to reach showUploading(false) at the end.
OwnedTask<> StoreInfoPage::uploadImage()
{
    if (actions().isBusy() || !state().hasContent())
        co_return;
    if (!platformAvailable())
        co_return;
    // A desktop picker hands the file over as it is; the preparation below sizes it.
    const QVariant picked = co_await callPlugin(
        QStringLiteral("orvanta/file_selector"), QStringLiteral("pickImage"),
        QVariantMap{{QStringLiteral("maxWidth"), 2048}, {QStringLiteral("maxHeight"), 2048}, {QStringLiteral("imageQuality"), 90}});
    const QString path = picked.toString();
    // No path means nothing was picked, so the upload ends without a message and before any busy
    // state is taken.
    if (path.isEmpty())
        co_return;
    // The hold is taken only after the picker closes, so another action may have started
    // meanwhile; a failed hold ends the upload. The named scope lasts until the function returns,
    // covering both the preparation and the request that is run under it.
    const BusyScope busy = actions().hold();
    if (!busy)
        co_return;
    showUploading(true);
    MultipartOptions options;
    options.filename = storeInfoUploadName(path);
    // Collects the reason a picture could not be prepared. Empty means success, so both outcomes
    // meet again below and share the same ending.
    QString refusal;
    try {
        options.bytes = co_await preparePickedPhoto(path);
    } catch (const PickedPhotoError& e) {
        refusal = e.message();
    } catch (const std::exception& e) {
        // The technical detail goes to the log only, while the user gets a general text.
        // PickedPhotoError differs in that its own message is shown.
        qWarning("store info: image upload failed: %s", e.what());
        refusal = QStringLiteral("آپلود تصویر ناموفق بود.");
    }
    if (refusal.isEmpty()) {
        // The address goes into the field; the record changes with the next save.
        co_await actions().run({.request = [this, options] { return sendPicture(m_session.api(), options); },
                                .successText = QStringLiteral("عکس آپلود شد"),
                                .preferAnswerMessage = true,
                                .onSuccess = [this](const Json& reply) { m_imageUrl->setText(json::text(json::field(reply, "data"), "url")); },
                                .reload = false},
                               busy);
    } else {
        actions().tell(refusal);
    }
    showUploading(false);
}

void StoreInfoPage::clearImage()
{
    // Without this check, an upload still under way could fill the field again just after it was
    // emptied.
    if (actions().isBusy())
        return;
    // Only the field changes here; its textChanged signal updates the preview and hides the
    // button, and the stored record keeps its picture until the next save.
    m_imageUrl->clear();
}

void StoreInfoPage::onImageUrlChanged()
{
    const QString url = resolveMediaUrl(m_imageUrl->text().trimmed());
    // The button follows the typed text and not the resolved address, so text that resolves to
    // nothing can still be removed.
    m_removeImage->setVisible(!m_imageUrl->text().trimmed().isEmpty());
    m_previewBox->setVisible(!url.isEmpty());
    // An edit that leaves the resolved address as it was, such as a trailing space, keeps the
    // current image instead of building and loading it again.
    if (url == m_previewUrl)
        return;
    m_previewUrl = url;
    // Deleting the old image also takes it out of the holder's layout, so at most one preview is
    // there at a time. With no image yet, deleting null does nothing.
    delete m_previewImage.data();
    if (url.isEmpty())
        return;
    CachedImageOptions options;
    options.fit = ImageFit::Cover;
    options.cornerRadius = previewRadius;
    // The colour is read now and captured by value, so the error view can be built later without
    // going back to the page; it keeps the theme colour of the moment the image was created.
    options.errorView = [surface = AppContext::of(this).colors().surfaceContainerHighest] { return brokenPicture(surface); };
    m_previewImage = new AppCachedImage(url, options, m_previewHolder);
    m_previewImage->setObjectName(QStringLiteral("previewImage"));
    m_previewHolder->layout()->addWidget(m_previewImage);
}

// The ring's visibility doubles as the state that isUploading() reports, so it should be changed
// only through here.
void StoreInfoPage::showUploading(bool uploading)
{
    m_upload->setText(uploading ? uploadingText : uploadText);
    m_uploadRing->setVisible(uploading);
}

void StoreInfoPage::applyWidth()
{
    const auto widthClass = m_watcher->widthClass();
    m_column->layout()->setContentsMargins(AppSpacing::pagePadding(widthClass));
    const bool desktop = widthClass == AppBreakpoints::WidthClass::Desktop;
    // Qt mirrors LeftToRight inside a right-to-left widget, which puts the first block of a pair
    // on the right. as_const keeps the loop from detaching the Qt list.
    for (QBoxLayout* pairLayout : std::as_const(m_pairs))
        pairLayout->setDirection(desktop ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

} // namespace orvanta::store
