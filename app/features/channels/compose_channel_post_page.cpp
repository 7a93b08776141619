/*
 * Composes a channel post for Telegram and Bale, new or opened for editing, as a form with a live
 * preview beside it in a stack. Choices are kept in m_draft and texts in the widgets; most
 * handlers change the draft and call render(), which brings the widgets in line with it. Start-up
 * runs once: it fetches the suggested channels, fills the form from the opened post or a product's
 * draft, and only then records the values that later edits are measured against. Product drafts
 * load through a PageState of their own, apart from the page's state.
 */
#include "features/channels/compose_channel_post_page.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/media/picked_photo_file.h"
#include "core/session/session_state.h"
#include "core/utils/platform_plugins.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_cached_image.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/cover_image_view.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/channels/add_channel_dialog.h"
#include "features/channels/channel_post_form.h"
#include "features/channels/channel_post_preview.h"
#include "features/channels/channel_post_record.h"
#include "features/channels/schedule_picker.h"
#include "features/channels/web_store_body.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

const QString telegram = QStringLiteral("telegram");

// Keeps only the objects of a list, so later loops can read fields from each entry. Anything but
// an array gives an empty array rather than null.
Json objectsOf(const Json& value)
{
    Json list = Json::array();
    if (value.is_array()) {
        for (const Json& item : value) {
            if (item.is_object())
                list.push_back(item);
        }
    }
    return list;
}

// A thumbnail of the linked product; an icon without a picture or when it fails.
QWidget* productThumb(const std::optional<QString>& url, QWidget* parent)
{
    const AppColors& c = AppContext::of(parent).colors();
    // Returns a factory, not a widget, because the error view may be needed after this function
    // has returned. The colours and the icon name are therefore captured by value.
    auto icon = [c](const QString& name) {
        return [c, name]() -> QWidget* {
            auto* box = new QFrame;
            box->setFixedSize(44, 44);
            box->setStyleSheet(QStringLiteral("QFrame { background-color: %1; border-radius: 8px; }")
                                   .arg(c.surfaceContainerHighest.name()));
            (new QVBoxLayout(box))->addWidget(new AppIconView(name, 22, c.onSurfaceVariant), 0, Qt::AlignCenter);
            return box;
        };
    };
    if (!url || url->trimmed().isEmpty()) {
        QWidget* box = icon(QStringLiteral("shopping_bag"))();
        box->setParent(parent);
        return box;
    }
    AppCachedImage::Options options;
    options.fit = AppCachedImage::Fit::Cover;
    options.width = 44;
    options.height = 44;
    options.errorView = icon(QStringLiteral("image_not_supported"));
    auto* image = new AppCachedImage(url, options, parent);
    image->setFixedSize(44, 44);
    return image;
}

} // namespace

// The title reads post before it is moved into m_post. The last initializer tests m_post instead,
// so m_post has to be declared before m_startProduct in the class. An opened post wins over a
// product id.
ComposeChannelPostPage::ComposeChannelPostPage(SessionState& session, std::optional<Json> post,
                                               std::optional<qint64> productId, QWidget* parent)
    : AppPage(post ? QStringLiteral("ویرایش پست کانال") : QStringLiteral("ساخت و ارسال پست کانال"), parent)
    , m_session(session)
    , m_post(std::move(post))
    , m_startProduct(m_post ? std::nullopt : productId)
{
    setObjectName(QStringLiteral("composeChannelPostPage"));
    m_previewToggle = ui::iconButton(QStringLiteral("visibility"), QStringLiteral("پیش\u200Cنمایش زنده پست"));
    m_previewToggle->setObjectName(QStringLiteral("previewToggle"));
    m_barSave = new ui::BusyButton(QStringLiteral("ارسال فوری"), ui::ButtonKind::text);
    m_barSave->setObjectName(QStringLiteral("barSaveButton"));
    if (AppBar* bar = appBar()) {
        bar->addActionWidget(m_previewToggle);
        bar->addActionWidget(m_barSave);
    }
    m_form = new ChannelPostForm;
    m_previewView = new ChannelPostPreview;
    m_views = new QStackedWidget;
    m_views->addWidget(pageScroll(m_form, this));
    m_views->addWidget(pageScroll(m_previewView, this));
    setContent(m_views);
    m_productDraft = new PageState(this);
    connect(m_productDraft, &PageState::changed, this, [this] { render(); });
    // This creates m_edits, which render() reads, so it has to come before the first render() and
    // before anything that can trigger one.
    bindForm();
    wire();
    render();
    // Comes last, once the form, the bindings and the connections that load() relies on are in
    // place.
    reload();
}

ComposeChannelPostPage::~ComposeChannelPostPage() = default;

void ComposeChannelPostPage::wire()
{
    ChannelPostForm* f = m_form;
    connect(m_previewToggle, &QToolButton::clicked, this, [this] { setPreview(!m_preview); });
    for (QPushButton* button : {static_cast<QPushButton*>(m_barSave), static_cast<QPushButton*>(f->save)})
        connect(button, &QPushButton::clicked, this, [this] { launch(this, save()); });
    // The button id is the index into templates(). An index outside the list gives an empty value,
    // which chooseTemplate() ignores.
    connect(f->templates, &QButtonGroup::idClicked, this, [this](int id) {
        const QString value = ChannelPostDraft::templates().value(id).value;
        launch(this, chooseTemplate(value));
    });
    connect(f, &ChannelPostForm::pickPhotoRequested, this, [this] { launch(this, pickPhoto()); });
    connect(f->removePhoto, &QPushButton::clicked, this, [this] { removePhoto(); });
    connect(f->removeUrl, &QPushButton::clicked, this, [this] { removeImageUrl(); });
    for (const QString& platform : {telegram, QStringLiteral("bale")}) {
        const ChannelPostForm::Target& t = platform == telegram ? f->telegram : f->bale;
        // QCheckBox::toggled also fires when code changes the tick, which is why render() blocks
        // the signal while setting it.
        connect(t.tick, &QCheckBox::toggled, this, [this, platform](bool on) {
            (platform == telegram ? m_draft.toTelegram : m_draft.toBale) = on;
            render();
        });
        // QComboBox::activated fires only on a user's choice, so refilling the picker or setting
        // its index never overwrites the chat field.
        connect(t.picker, &QComboBox::activated, this, [this, platform, picker = t.picker](int index) {
            selectChannel(platform, picker->itemData(index).toString());
        });
        connect(t.add, &QPushButton::clicked, this, [this, platform] { launch(this, addChannel(platform)); });
    }
    connect(f->buttonType, &QComboBox::activated, this, [this](int index) {
        m_draft.buttonType = m_form->buttonType->itemData(index).toString();
        render();
    });
    // Typing changes no choice, so this connection updates only the preview.
    connect(f->buttonText, &QLineEdit::textChanged, this, [this] { refreshPreview(); });
    connect(f->body, &QPlainTextEdit::textChanged, this, [this] { refreshPreview(); });
    connect(f->sendNow, &QRadioButton::clicked, this, [this] { setPublishNow(true); });
    connect(f->schedule, &QRadioButton::clicked, this, [this] { setPublishNow(false); });
    connect(f->pickTime, &QPushButton::clicked, this, [this] { launch(this, pickSchedule()); });
    connect(m_previewView, &ChannelPostPreview::platformChosen, this, [this](const QString& p) { setPreviewPlatform(p); });
    connect(m_previewView, &ChannelPostPreview::backRequested, this, [this] { setPreview(false); });
}

OwnedTask<> ComposeChannelPostPage::load(LoadMode)
{
    // Start-up runs once: a reload must not put back what the user changed.
    if (m_started) {
        state().setContent();
        co_return;
    }
    // Set before the first await, so a reload that arrives while the requests run does not start
    // them a second time.
    m_started = true;
    co_await loadSuggestions();
    if (m_post) {
        applyPost(*m_post);
    } else if (m_startProduct) {
        // The id has to be set first: loadProductDraft() returns at once without one.
        m_draft.productId = m_startProduct;
        m_draft.buttonType = QStringLiteral("buy_product");
        co_await loadProductDraft(QStringLiteral("sale"));
    }
    // What the composer opened with: leaving asks once something changed.
    m_edits->setLoaded(m_edits->values());
    // Until this point save() refuses to run, so nothing can be sent before the loaded values are
    // recorded.
    state().setContent();
}

OwnedTask<> ComposeChannelPostPage::loadSuggestions()
{
    try {
        const Json answer = co_await m_session.api().get(QStringLiteral("/channel-posts/suggest-channels"));
        const Json& data = json::field(answer, "data");
        m_telegramSuggestions = objectsOf(json::field(data, "telegram"));
        m_baleSuggestions = objectsOf(json::field(data, "bale"));
    } catch (const ApiException&) {
        // Without suggestions the chat ids are typed by hand.
    } catch (const std::exception&) {
    }
    // The first suggestion is preselected and its username put in the field. For an opened post,
    // applyPost() replaces this afterwards with the post's own chat.
    if (!m_telegramSuggestions.empty()) {
        m_telegramSelection = json::text(m_telegramSuggestions.front(), "username");
        m_form->telegram.field->setText(*m_telegramSelection);
    }
    if (!m_baleSuggestions.empty()) {
        m_baleSelection = json::text(m_baleSuggestions.front(), "username");
        m_form->bale.field->setText(*m_baleSelection);
        // Having a Bale suggestion also ticks Bale, while the Telegram branch leaves its tick as
        // the draft has it. This too is overwritten when a post is opened.
        m_draft.toBale = true;
    }
    // Both pickers are filled even without suggestions, so they at least hold the entry for typing
    // another channel.
    fillPicker(telegram);
    fillPicker(QStringLiteral("bale"));
}

// Has to run after loadSuggestions(), which writes the same chat fields and supplies the lists
// that matchSelections() searches.
void ComposeChannelPostPage::applyPost(const Json& post)
{
    m_draft = ChannelPostDraft::fromPost(post);
    m_form->title->setText(m_draft.title);
    m_form->body->setPlainText(m_draft.body);
    m_form->telegram.field->setText(m_draft.telegramChat);
    m_form->bale.field->setText(m_draft.baleChat);
    m_form->buttonText->setText(m_draft.buttonText);
    m_form->buttonLink->setText(m_draft.buttonLink);
    // Comes after the fields are filled, because the match reads the chats from the widgets.
    matchSelections();
}

// Picks the entry that fits the chat in the field. With suggestions "a" and "b", the chat "b"
// selects "b", while "c" selects the custom entry, which keeps the field visible. A platform
// without suggestions is skipped, as render() shows its field anyway.
void ComposeChannelPostPage::matchSelections()
{
    for (const QString& platform : {telegram, QStringLiteral("bale")}) {
        const Json& list = suggestions(platform);
        if (list.empty())
            continue;
        const QString chat = (platform == telegram ? m_form->telegram : m_form->bale).field->text().trimmed();
        std::optional<QString> chosen = ChannelPostDraft::customChannel;
        for (const Json& item : list) {
            if (json::text(item, "username") == chat)
                chosen = chat;
        }
        (platform == telegram ? m_telegramSelection : m_baleSelection) = chosen;
        fillPicker(platform);
    }
}

// Replaces the title and body with texts generated for the linked product. The template is taken
// by value, since a reference could dangle once the coroutine has been suspended.
OwnedTask<> ComposeChannelPostPage::loadProductDraft(QString templateValue)
{
    if (!m_draft.productId)
        co_return;
    // Percent-encoding leaves only ASCII bytes, so reading them as Latin-1 loses nothing.
    const QString path = QStringLiteral("/channel-posts/generate-from-product/") + QString::number(*m_draft.productId)
        + QStringLiteral("?template=") + QString::fromLatin1(QUrl::toPercentEncoding(templateValue));
    const bool filled = co_await m_productDraft->load(
        LoadMode::quiet, [this, path] { return m_session.api().get(path); },
        [](const Json& answer) { return json::field(answer, "data"); },
        [this](Json&& data) {
            m_form->title->setText(json::text(data, "title"));
            m_form->body->setPlainText(json::text(data, "body"));
            const QString name = json::text(data, "product_name");
            // An empty name is stored as none, so that refreshProduct() falls back to showing the
            // product's id.
            m_draft.productName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
            const Json& media = json::field(data, "media_urls");
            // A photo the user has picked is kept: the product's picture is taken only when there
            // is none.
            if (media.is_array() && !media.empty() && !m_photo)
                m_draft.imageUrl = json::text(media.front());
        });
    // A template asked for after this one has taken its place: nothing to tell.
    if (!filled && m_productDraft->hasError())
        showSnack(m_productDraft->errorMessage());
    // The product's name and picture were written to m_draft, which signals nothing itself, so the
    // page is drawn again here.
    render();
}

OwnedTask<> ComposeChannelPostPage::chooseTemplate(QString value)
{
    // Choosing the current template again does nothing, so texts edited since are not replaced by
    // a fresh draft.
    if (value == m_template || value.isEmpty())
        co_return;
    // Set before the request, so that renders during the fetch already mark the chosen chip.
    m_template = value;
    co_await loadProductDraft(value);
}

OwnedTask<> ComposeChannelPostPage::pickPhoto()
{
    // Without the platform side there is no picker to call. This, a failed call and an empty path
    // all end quietly and leave the present photo as it was.
    if (!platformAvailable())
        co_return;
    QString path;
    try {
        path = (co_await callPlugin(QStringLiteral("orvanta/file_selector"), QStringLiteral("pickImage"), QVariantMap{}))
                   .toString();
    } catch (const std::exception&) {
        co_return;
    }
    if (path.isEmpty())
        co_return;
    // Checked before it is decoded: the file goes up as it is.
    if (QFileInfo(path).size() > kMaxPickedPhotoBytes) {
        // The limit is turned into whole megabytes for the message: 10485760 bytes would read as
        // 10. A file of exactly the limit is accepted.
        showSnack(QStringLiteral("حجم عکس «%1» بیشتر از %2 مگابایت است.")
                      .arg(QFileInfo(path).fileName(), AppFormatters::integer(kMaxPickedPhotoBytes / (1024 * 1024))));
        co_return;
    }
    if (!setPhoto(path))
        showSnack(QStringLiteral("این فایل را نمی\u200Cتوان به\u200Cعنوان عکس خواند."));
}

bool ComposeChannelPostPage::setPhoto(const QString& path)
{
    // Read into a local first, so a file that cannot be read leaves the earlier photo in place and
    // the caller reports it.
    std::optional<PickedPhoto> photo = PickedPhoto::read(path);
    if (!photo)
        return false;
    m_photo = std::move(photo);
    m_form->photo->setImage(m_photo->image);
    render();
    return true;
}

// The draft's image address is not touched, so a remote picture that the photo was hiding shows
// again.
void ComposeChannelPostPage::removePhoto()
{
    m_photo.reset();
    m_form->photo->setImage({});
    render();
}

void ComposeChannelPostPage::removeImageUrl()
{
    m_draft.imageUrl.reset();
    render();
}

OwnedTask<> ComposeChannelPostPage::addChannel(QString platform)
{
    ScopedDialog<AddChannelDialog> dialog(new AddChannelDialog(m_session, platform, this));
    // The dialog may be gone by the time the wait ends, so the handle is tested before the channel
    // is read from it.
    if (co_await dialog.exec() != QDialog::Accepted || !dialog)
        co_return;
    const Json channel = dialog->channel();
    const QString username = json::text(channel, "username");
    Json& list = platform == telegram ? m_telegramSuggestions : m_baleSuggestions;
    // The new channel goes first and an older entry with the same username is left out: adding "b"
    // to "a, b" gives the new "b", then "a".
    Json kept = Json::array({channel});
    for (const Json& item : list) {
        if (json::text(item, "username") != username)
            kept.push_back(item);
    }
    list = std::move(kept);
    (platform == telegram ? m_telegramSelection : m_baleSelection) = username;
    (platform == telegram ? m_form->telegram : m_form->bale).field->setText(username);
    // The picker is refilled from the new list before render(), which looks up the selected
    // username among the picker's items.
    fillPicker(platform);
    render();
    showSnack(QStringLiteral("کانال «") + json::text(channel, "title") + QStringLiteral("» با موفقیت اضافه شد."));
}

OwnedTask<> ComposeChannelPostPage::pickSchedule()
{
    // When no time comes back, nothing changes, including the choice between sending now and
    // scheduling.
    if (const std::optional<QDateTime> when = co_await SchedulePicker::pick(this, m_draft.scheduledAt))
        setSchedule(*when);
}

void ComposeChannelPostPage::setSchedule(QDateTime when)
{
    m_draft.scheduledAt = std::move(when);
    // Picking a time also means scheduling, so both fields change together.
    m_draft.publishNow = false;
    render();
}

void ComposeChannelPostPage::setPublishNow(bool now)
{
    // The picked time is kept when switching to sending now, so switching back shows it again.
    m_draft.publishNow = now;
    render();
}

void ComposeChannelPostPage::setPreview(bool on)
{
    // Needs the full render(): the toggle's icon and tooltip and the visible view depend on it,
    // and the preview has not been updated while hidden.
    m_preview = on;
    render();
}

void ComposeChannelPostPage::setPreviewPlatform(const QString& platform)
{
    // The platform affects only the preview, so the form is not drawn again.
    m_previewPlatform = platform;
    refreshPreview();
}

void ComposeChannelPostPage::selectChannel(const QString& platform, const QString& value)
{
    (platform == telegram ? m_telegramSelection : m_baleSelection) = value;
    // A suggestion fills the field; the custom entry shows it as it is.
    if (value != ChannelPostDraft::customChannel)
        (platform == telegram ? m_form->telegram : m_form->bale).field->setText(value);
    // Decides whether the chat field shows: with suggestions it appears only for the custom entry.
    render();
}

std::optional<QString> ComposeChannelPostPage::selection(const QString& platform) const
{
    return platform == telegram ? m_telegramSelection : m_baleSelection;
}

const Json& ComposeChannelPostPage::suggestions(const QString& platform) const
{
    return platform == telegram ? m_telegramSuggestions : m_baleSuggestions;
}

// Rebuilds the entries only. Clearing loses the current index, which the next render() sets again
// from the selection.
void ComposeChannelPostPage::fillPicker(const QString& platform)
{
    QComboBox* picker = (platform == telegram ? m_form->telegram : m_form->bale).picker;
    const QSignalBlocker block(picker);
    picker->clear();
    const QFontMetrics metrics(picker->font());
    for (const Json& item : suggestions(platform)) {
        const QString username = json::text(item, "username");
        QString title = json::text(item, "title");
        if (title.isEmpty())
            title = username;
        // The label is shortened to 360 pixels, while the full username is kept as the item's
        // data, so lookups do not depend on what is visible.
        picker->addItem(metrics.elidedText(title + QStringLiteral(" (") + username + QLatin1Char(')'), Qt::ElideRight, 360),
                        username);
    }
    // Added on each fill, so a selection of customChannel can be found by its data like a
    // suggestion.
    picker->addItem(QStringLiteral("✍️ وارد کردن شناسه کانال دیگر..."), ChannelPostDraft::customChannel);
}

// Refilled on every render because the choices depend on whether a product is linked.
void ComposeChannelPostPage::fillButtonTypes()
{
    QComboBox* types = m_form->buttonType;
    const QSignalBlocker block(types);
    types->clear();
    for (const ChannelPostChoice& choice : ChannelPostDraft::buttonTypes(m_draft.productId.has_value()))
        types->addItem(choice.label, choice.value);
    // A type that is not among the choices gives -1, so the box shows none while the draft keeps
    // its value.
    types->setCurrentIndex(types->findData(m_draft.buttonType));
}

// Brings the widgets in line with the draft and the page's state. It runs after almost every
// change, so it must stay repeatable and must not set off the handlers that call it.
void ComposeChannelPostPage::render()
{
    const bool ready = state().hasContent();
    const bool now = m_draft.publishNow;
    // Sending now comes first, for new and opened posts alike; otherwise an opened post reads as
    // saving and a new one as scheduling.
    m_barSave->setLabel(now ? QStringLiteral("ارسال فوری") : m_post ? QStringLiteral("ذخیره") : QStringLiteral("زمان\u200Cبندی"));
    const bool saving = m_edits->isSaving();
    m_barSave->setBusy(saving);
    m_barSave->setEnabled(ready && !actions().isBusy());
    m_form->save->setLabel(now ? QStringLiteral("ارسال فوری به کانال\u200Cها") : QStringLiteral("ثبت و زمان\u200Cبندی ارسال پست"));
    m_form->save->setIcon(AppAssets::icon(now ? QStringLiteral("send") : QStringLiteral("alarm"), AppAssets::IconStyle::Outlined,
                                          AppContext::of(this).colors().onPrimary));
    m_form->save->setBusy(saving);
    m_form->save->setEnabled(!actions().isBusy());
    m_previewToggle->setToolTip(m_preview ? QStringLiteral("بازگشت به ویرایش") : QStringLiteral("پیش\u200Cنمایش زنده پست"));
    m_previewToggle->setIcon(AppAssets::icon(m_preview ? QStringLiteral("edit") : QStringLiteral("visibility")));
    m_views->setCurrentIndex(m_preview ? 1 : 0);

    refreshProduct();
    refreshImage();
    for (const QString& platform : {telegram, QStringLiteral("bale")}) {
        const ChannelPostForm::Target& t = platform == telegram ? m_form->telegram : m_form->bale;
        const bool on = platform == telegram ? m_draft.toTelegram : m_draft.toBale;
        const bool hasSuggestions = !suggestions(platform).empty();
        const std::optional<QString> chosen = selection(platform);
        {
            // Without the blocker a changed tick would run the toggled handler, and with it
            // render() from inside render().
            const QSignalBlocker block(t.tick);
            t.tick->setChecked(on);
        }
        t.pickerBox->setVisible(on && hasSuggestions);
        // With suggestions the picker shows and the field joins it only for the custom entry;
        // without them the field stands alone. An unticked platform shows neither.
        t.fieldBox->setVisible(on && (!hasSuggestions || chosen == ChannelPostDraft::customChannel));
        t.add->setVisible(on);
        const QSignalBlocker block(t.picker);
        // No selection, or one that is not among the items, gives -1 and leaves the picker blank.
        t.picker->setCurrentIndex(chosen ? t.picker->findData(*chosen) : -1);
    }
    fillButtonTypes();
    m_form->customBox->setVisible(m_draft.buttonType == QLatin1String("custom"));
    {
        const QSignalBlocker a(m_form->sendNow);
        const QSignalBlocker b(m_form->schedule);
        m_form->sendNow->setChecked(now);
        m_form->schedule->setChecked(!now);
    }
    m_form->scheduleText->setVisible(!now);
    m_form->scheduleText->setText(m_draft.scheduledAt
                                      ? QStringLiteral("زمان تنظیم\u200Cشده: ") + AppFormatters::jalaliDateTime(m_draft.scheduledAt)
                                      : QStringLiteral("تاریخ و ساعت را انتخاب کنید"));
    m_form->pickTime->setVisible(!now);
    refreshPreview();
}

void ComposeChannelPostPage::refreshProduct()
{
    const bool linked = m_draft.productId.has_value();
    m_form->freeProductRow->setVisible(!linked);
    m_form->productRow->setVisible(linked);
    if (!linked)
        return;
    m_form->productName->setText(QStringLiteral("محصول متصل: ")
                                 + m_draft.productName.value_or(QStringLiteral("شناسه ") + QString::number(*m_draft.productId)));
    // The thumbnail is built once, when a product is first shown; later renders find the layout
    // filled and do not load the picture again.
    QLayout* thumbLayout = m_form->productThumbBox->layout();
    if (thumbLayout->count() == 0)
        thumbLayout->addWidget(productThumb(m_draft.productImage, m_form->productThumbBox));
    const int index = [this] {
        const QList<ChannelPostChoice>& all = ChannelPostDraft::templates();
        for (int i = 0; i < all.size(); ++i) {
            if (all.at(i).value == m_template)
                return i;
        }
        // An unknown template falls back to the first chip.
        return 0;
    }();
    if (QAbstractButton* chip = m_form->templates->button(index)) {
        const QSignalBlocker block(chip);
        chip->setChecked(true);
    }
    for (QAbstractButton* chip : m_form->templates->buttons()) {
        // Runs after the check has moved, so the styles follow the new chip. Qt does not reapply a
        // style sheet when a dynamic property changes, hence the repolish.
        chip->setProperty("variant", chip->isChecked() ? QStringLiteral("tonal") : QStringLiteral("outlined"));
        ui::repolish(chip);
    }
    m_form->generating->setVisible(m_productDraft->isFetching());
}

// Shows exactly one of three boxes: the picked photo first, then the remote picture, and the pick
// box when there is neither.
void ComposeChannelPostPage::refreshImage()
{
    const bool picked = m_photo.has_value();
    const bool remote = !picked && m_draft.imageUrl && !m_draft.imageUrl->isEmpty();
    m_form->photoBox->setVisible(picked);
    m_form->remoteBox->setVisible(remote);
    m_form->pickBox->setVisible(!picked && !remote);
    const QString url = remote ? *m_draft.imageUrl : QString();
    // Rendering happens often, so the remote picture is rebuilt only when its address changes;
    // otherwise each render would create the image anew.
    if (url == m_shownRemote)
        return;
    // The empty address is remembered too, so a picture that was hidden by a photo is built again
    // once it returns.
    m_shownRemote = url;
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately:
    // the widget through deleteLater(), the item at once.
    while (QLayoutItem* item = m_form->remoteHolder->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (url.isEmpty())
        return;
    AppCachedImage::Options options;
    options.fit = AppCachedImage::Fit::Cover;
    options.height = 180;
    options.errorView = [] {
        QLabel* failed = ui::mutedLabel(QStringLiteral("خطا در بارگذاری تصویر"));
        failed->setAlignment(Qt::AlignCenter);
        return static_cast<QWidget*>(failed);
    };
    auto* image = new AppCachedImage(url, options, m_form->remoteBox);
    image->setObjectName(QStringLiteral("postImageUrl"));
    image->setFixedHeight(180);
    m_form->remoteHolder->addWidget(image);
}

void ComposeChannelPostPage::refreshPreview()
{
    // A hidden preview is not updated on every keystroke; setPreview() brings it up to date when
    // it is shown.
    if (!m_preview)
        return;
    // Taken through draft() because the body and button text are current only in the widgets.
    const ChannelPostDraft d = draft();
    m_previewView->setPlatform(m_previewPlatform);
    // The picked photo wins over the address, as in refreshImage(); the view gets one or the
    // other, never both.
    m_previewView->setImage(m_photo ? m_photo->image : QImage(), m_photo ? std::nullopt : d.imageUrl);
    m_previewView->setText(d.body);
    m_previewView->setButtonLabel(d.previewButtonLabel());
}

} // namespace orvanta::channels
