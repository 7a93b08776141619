/*
 * Builds the product editor's cards and keeps them in step with the product's type, source and id.
 * The constructor creates the widgets, puts in an import draft or a blank attribute row, binds the
 * fields to the edit session and starts the load. m_id separates a new product from a stored one,
 * and refreshModeWidgets is the central redraw that derives the visible parts from it, m_type and
 * m_source. Categories and bot links are redrawn from members, so their answers can come before or
 * after the product. User changes that no input widget reports are passed to the session with
 * noteEdited.
 */
#include "features/catalog/product_form_page.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/width_class_watcher.h"
#include "core/widgets/page_scroll_area.h"

#include "config/app_config.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/catalog/import_attribute_limits.h"
#include "core/l10n/app_labels.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/routes.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/catalog/barcode_print_item.h"
#include "features/catalog/product_form_fields.h"
#include "features/catalog/product_form_rows.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>

#include <cmath>

namespace orvanta::catalog {

namespace {

// A full-width tinted notice with an icon.
QWidget* notice(const QString& icon, const QString& objectName, QLabel*& text)
{
    // Has no parent yet; the layout buildFrame adds it to gives it one. The label comes back
    // through the reference parameter, so the caller can change the text later while it shows or
    // hides the returned box.
    auto* box = new QFrame;
    box->setObjectName(objectName);
    box->setFrameShape(QFrame::StyledPanel);
    // A child widget normally lets its parent's background show through; without this the tint of
    // the background role would not be painted.
    box->setAutoFillBackground(true);
    box->setBackgroundRole(QPalette::AlternateBase);
    auto* row = new QHBoxLayout(box);
    auto* iconLabel = new QLabel(box);
    iconLabel->setPixmap(AppAssets::icon(icon).pixmap(24, 24));
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    text = ui::faLabel({}, ui::TextStyle::bodyMedium, box);
    text->setObjectName(objectName + QStringLiteral("Text"));
    row->addWidget(text, 1);
    return box;
}

} // namespace

// The order of the steps matters: the frame first, because the draft and the bindings use its
// widgets, and the load last, because its answer is written through the bindings.
// m_openedWithoutId keeps how the page was opened, since m_id alone cannot tell that once a new
// product has received an id.
ProductFormPage::ProductFormPage(SessionState& session, std::optional<qint64> id, std::optional<ProductImportDraft> importDraft,
                                 QWidget* parent)
    : AppPage(id ? QStringLiteral("جزئیات محصول") : QStringLiteral("محصول جدید"), parent)
    , m_session(session)
    , m_openedWithoutId(!id)
    , m_id(id)
    , m_form(new EditSession(this))
    , m_categoryState(new PageState(this))
    , m_channelState(new PageState(this))
{
    setObjectName(QStringLiteral("productFormPage"));
    buildFrame();
    // A stored product gets its attribute rows from the load instead, so nothing is added for it
    // here.
    if (!m_id) {
        if (importDraft)
            applyImportDraft(*importDraft);
        else
            addAttributeRow();
    }
    bindForm();
    // A new product starts from what the form shows (an import draft's
    // values too): leaving asks once the user changed any of it.
    if (!m_id)
        m_form->setLoaded(m_form->values());
    reload();
}

// The three lists own their rows. They are deleted here, while the page's child widgets still
// exist; Qt deletes the children later, in the base destructor.
ProductFormPage::~ProductFormPage()
{
    qDeleteAll(m_attrRows);
    qDeleteAll(m_createRows);
    qDeleteAll(m_editRows);
}

// Without an id this would be "/products/0", so callers check m_id first, as load does.
QString ProductFormPage::productPath() const
{
    return QStringLiteral("/products/") + QString::number(m_id.value_or(0));
}

// Creates the widgets that the refresh methods, the draft and the bindings rely on, so it runs
// once and before any of them. Banners, bot links and chips are left empty here and filled by
// their refresh methods.
void ProductFormPage::buildFrame()
{
    auto* column = new QWidget;
    ui::rightToLeft(column);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(16);
    m_wordpressBannerBox = notice(QStringLiteral("cloud_sync"), QStringLiteral("wordpressBanner"), m_wordpressBanner);
    m_importBannerBox = notice(QStringLiteral("bolt"), QStringLiteral("importBanner"), m_importBanner);
    layout->addWidget(m_wordpressBannerBox);
    layout->addWidget(m_importBannerBox);
    m_botCard = new ui::SectionCard(QStringLiteral("لینک محصول در ربات"));
    m_botCard->setObjectName(QStringLiteral("botLinksCard"));
    // A layout of its own inside the card, so refreshBotLinks can empty it completely and touch
    // nothing else.
    m_botCardBody = new QVBoxLayout;
    m_botCard->content()->addLayout(m_botCardBody);
    layout->addWidget(m_botCard);
    layout->addWidget(buildBasicCard());
    layout->addWidget(buildCategoryCard());
    layout->addWidget(buildImagesCard());
    layout->addWidget(buildAttributesCard());
    layout->addWidget(buildPricingCard());
    m_error = ui::errorLabel({}, column);
    m_error->setObjectName(QStringLiteral("formError"));
    layout->addWidget(m_error);
    m_save = new ui::BusyButton(QStringLiteral("ایجاد محصول"), ui::ButtonKind::filled, column);
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] { launch(this, save(), {.context = QStringLiteral("save product")}); });
    // Must follow the card builders, which set these pointers. The category chips and the menu
    // button are created later and are guarded where they are made.
    for (QWidget* control : std::initializer_list<QWidget*>{m_statusField, m_newCategory, m_imageUrl, m_addUrl, m_pickImages})
        actions().guard(control);
    layout->addWidget(m_save, 0, Qt::AlignLeading);
    layout->addStretch(1);
    // As wide as the form on a compact window, 240 otherwise.
    auto* widths = new WidthClassWatcher(this);
    // On a compact window the width limits are lifted and the alignment is cleared, because a
    // layout stretches a widget over the whole row only when it has no alignment. Otherwise equal
    // minimum and maximum widths fix the button at 240.
    const auto sizeSave = [this, layout] {
        const bool compact = AppBreakpoints::isCompact(this);
        m_save->setMinimumWidth(compact ? 0 : 240);
        m_save->setMaximumWidth(compact ? QWIDGETSIZE_MAX : 240);
        layout->setAlignment(m_save, compact ? Qt::Alignment() : Qt::AlignLeading);
    };
    connect(widths, &WidthClassWatcher::changed, this, sizeSave);
    // The signal reports later changes, so the first size has to be set by hand.
    sizeSave();

    PageScrollArea* scroll = scrollingBody(column, 840);
    setContent(scroll);
    // Set last: refreshModeWidgets returns early until the widgets it uses exist.
    m_frameBuilt = true;
}

// Read through the form rather than the combo box. An empty value counts as "active", the same
// default that loadedValues and setStatusChoice use.
QString ProductFormPage::status() const
{
    const QString status = json::text(m_form->value(QStringLiteral("status")));
    return status.isEmpty() ? QStringLiteral("active") : status;
}

// True while any of the page's actions is running, not just save().
bool ProductFormPage::isSaving() const
{
    return actions().isBusy();
}

QWidget* ProductFormPage::buildBasicCard()
{
    auto* card = new ui::SectionCard(QStringLiteral("اطلاعات پایه"));
    card->content()->addWidget(ui::faLabel(QStringLiteral("نام محصول"), ui::TextStyle::labelLarge, card));
    m_name = new QLineEdit(card);
    m_name->setObjectName(QStringLiteral("nameField"));
    followTypedDirection(m_name);
    card->content()->addWidget(m_name);
    card->content()->addWidget(ui::faLabel(QStringLiteral("توضیحات"), ui::TextStyle::labelLarge, card));
    m_description = new QPlainTextEdit(card);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    // Tab moves on to the next field instead of typing a tab character into the description.
    m_description->setTabChangesFocus(true);
    // Room for four lines of the current font, plus 24 pixels.
    m_description->setFixedHeight(4 * m_description->fontMetrics().lineSpacing() + 24);
    followTypedDirection(m_description);
    card->content()->addWidget(m_description);
    card->content()->addWidget(ui::faLabel(QStringLiteral("وضعیت محصول"), ui::TextStyle::labelLarge, card));
    m_statusField = new QComboBox(card);
    m_statusField->setObjectName(QStringLiteral("statusField"));
    // The label is for the user; the second argument is the stored code, which stays the same
    // whatever the label says.
    m_statusField->addItem(QStringLiteral("فعال"), QStringLiteral("active"));
    m_statusField->addItem(QStringLiteral("پیش‌نویس"), QStringLiteral("draft"));
    m_statusField->addItem(QStringLiteral("بایگانی"), QStringLiteral("archived"));
    card->content()->addWidget(m_statusField);

    // The selector and the type line are both built, and refreshModeWidgets shows one of them: the
    // selector while the product is new, the line once it has an id and its type is fixed.
    m_typeSelector = new QWidget(card);
    m_typeSelector->setObjectName(QStringLiteral("typeSelector"));
    auto* segments = new QHBoxLayout(m_typeSelector);
    segments->setContentsMargins(0, 8, 0, 0);
    m_simpleSegment = ui::button(QStringLiteral("ساده"), ui::ButtonKind::filled, {}, m_typeSelector);
    m_simpleSegment->setObjectName(QStringLiteral("typeSimple"));
    m_variableSegment = ui::button(QStringLiteral("متغیر"), ui::ButtonKind::outlined, {}, m_typeSelector);
    m_variableSegment->setObjectName(QStringLiteral("typeVariable"));
    segments->addWidget(m_simpleSegment);
    segments->addWidget(m_variableSegment);
    segments->addStretch(1);
    connect(m_simpleSegment, &QPushButton::clicked, this, [this] { setType(QStringLiteral("simple")); });
    connect(m_variableSegment, &QPushButton::clicked, this, [this] { setType(QStringLiteral("variable")); });
    card->content()->addWidget(m_typeSelector);
    m_typeLine = ui::faMutedLabel({}, ui::TextStyle::bodySmall, card);
    m_typeLine->setObjectName(QStringLiteral("typeLine"));
    card->content()->addWidget(m_typeLine);
    return card;
}

// Holds both the chips and the hint for an empty list; refreshCategories decides which of the two
// is visible.
QWidget* ProductFormPage::buildCategoryCard()
{
    auto* card = new ui::SectionCard(QStringLiteral("دسته‌بندی"));
    card->content()->addWidget(ui::faMutedLabel(QStringLiteral("یک یا چند دسته انتخاب کنید."), ui::TextStyle::bodySmall, card));
    m_newCategory = ui::button(QStringLiteral("دسته‌بندی جدید"), ui::ButtonKind::text, QStringLiteral("add"), card);
    m_newCategory->setObjectName(QStringLiteral("newCategoryButton"));
    connect(m_newCategory, &QPushButton::clicked, this,
            [this] { launch(this, showQuickCreateCategoryDialog(), {.context = QStringLiteral("quick category")}); });
    card->content()->addWidget(m_newCategory, 0, Qt::AlignLeading);
    m_chips = new QWidget(card);
    m_chips->setObjectName(QStringLiteral("categoryChips"));
    // The layout installs itself on m_chips, which then owns it; refreshCategories reaches it
    // again through m_chips->layout().
    new FlowLayout(m_chips);
    card->content()->addWidget(m_chips);
    m_noCategories = ui::faMutedLabel(QStringLiteral("هنوز دسته‌ای تعریف نشده. با دکمه بالا یک دسته‌بندی جدید ایجاد کنید."),
                                      ui::TextStyle::bodyMedium, card);
    m_noCategories->setObjectName(QStringLiteral("noCategories"));
    card->content()->addWidget(m_noCategories);
    return card;
}

// applyProduct calls this after each load, so m_appBarBuilt keeps the buttons from being added
// twice. The flag is set after the checks: a call without an id or an app bar leaves the work for
// a later one.
void ProductFormPage::buildAppBarActions()
{
    if (m_appBarBuilt || !m_id || !appBar())
        return;
    m_appBarBuilt = true;
    // The button is left out when no page is registered for the route, so m_printButton is not set
    // here in that case.
    if (Routes::has(RouteId::barcodeLabels)) {
        m_printButton = ui::iconButton(QStringLiteral("print"), QStringLiteral("چاپ بارکد کالا"));
        m_printButton->setObjectName(QStringLiteral("printLabelsButton"));
        connect(m_printButton, &QToolButton::clicked, this, [this] { printLabels(); });
        appBar()->addActionWidget(m_printButton);
    }
    m_menuButton = ui::iconButton(QStringLiteral("more_vert"), QStringLiteral("عملیات"));
    m_menuButton->setObjectName(QStringLiteral("actionsMenuButton"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    actions().guard(m_menuButton);
    auto* menu = new QMenu(m_menuButton);
    menu->setObjectName(QStringLiteral("productActionsMenu"));
    ui::rightToLeft(menu);
    m_menuButton->setMenu(menu);
    // The entries are made anew each time the menu opens, because the Bale link depends on
    // channels that may arrive after the menu was built. clear() deletes the menu's old entries,
    // so they do not pile up.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        // value serves twice, as the entry's object name and as the context of the launched task.
        // The action is captured by value because it runs after this lambda has returned.
        auto add = [&](const QString& text, const QString& value, std::function<OwnedTask<>()> action) {
            QAction* entry = menu->addAction(text);
            entry->setObjectName(value);
            connect(entry, &QAction::triggered, this, [this, value, action] { launch(this, action(), {.context = value}); });
        };
        add(QStringLiteral("کپی لینک تلگرام"), QStringLiteral("copy_telegram"), [this] { return copyTelegramLink(); });
        if (baleLink())
            add(QStringLiteral("کپی لینک بله"), QStringLiteral("copy_bale"), [this] { return copyBaleLink(); });
        if (Routes::has(RouteId::composeChannelPost)) {
            add(QStringLiteral("ارسال به کانال‌های تلگرام و بله"), QStringLiteral("channel_post"), [this]() -> OwnedTask<> {
                RouteArgs args;
                args.session = &m_session;
                args.context = this;
                args.id = m_id.value_or(0);
                co_await Routes::open(RouteId::composeChannelPost, args);
            });
        }
        menu->addSeparator();
        add(QStringLiteral("وضعیت: فعال"), QStringLiteral("active"), [this] { return setProductStatus(QStringLiteral("active")); });
        add(QStringLiteral("وضعیت: پیش‌نویس"), QStringLiteral("draft"), [this] { return setProductStatus(QStringLiteral("draft")); });
        menu->addSeparator();
        add(QStringLiteral("بایگانی"), QStringLiteral("archive"), [this] { return archiveProduct(); });
        add(QStringLiteral("حذف دائمی"), QStringLiteral("delete"), [this] { return deleteProduct(); });
    });
    appBar()->addActionWidget(m_menuButton);
}

void ProductFormPage::render()
{
    refreshModeWidgets();
}

// Sets every mode-dependent widget from the members and not from its earlier state, so it can be
// called again at any time. Whoever changes m_id, m_type or m_source calls it afterwards, as
// applyProduct, applyImportDraft and setType do.
void ProductFormPage::refreshModeWidgets()
{
    if (!m_frameBuilt)
        return;
    const bool editing = m_id.has_value();
    const bool variable = m_type == QLatin1String("variable");
    m_save->setLabel(editing ? QStringLiteral("ذخیره تغییرات") : QStringLiteral("ایجاد محصول"));
    m_typeSelector->setVisible(!editing);
    ui::setButtonKind(m_simpleSegment, variable ? ui::ButtonKind::outlined : ui::ButtonKind::filled);
    ui::setButtonKind(m_variableSegment, variable ? ui::ButtonKind::filled : ui::ButtonKind::outlined);
    m_typeLine->setVisible(editing);
    // Any source other than "wordpress" is shown as the hub.
    m_typeLine->setText(QStringLiteral("نوع: ") + AppLabels::productType(m_type) + QStringLiteral(" · منبع: ")
                        + (m_source == QLatin1String("wordpress") ? QStringLiteral("وردپرس") : QStringLiteral("هاب")));
    refreshBanners();
    refreshBotLinks();
    refreshCategories();
    refreshImages();
    refreshPricing();
}

void ProductFormPage::refreshBanners()
{
    const bool wordpress = m_source == QLatin1String("wordpress");
    m_wordpressBannerBox->setVisible(wordpress);
    if (wordpress) {
        // The wording follows the store's setting at the time of the redraw; a changed setting
        // shows after the next call.
        m_wordpressBanner->setText(
            product_form::pushPricesEnabled(m_session.currentStore())
                ? QStringLiteral("منبع: وردپرس — با روشن بودن «اعمال قیمت به ووکامرس»، قیمت فروش و قیمت قبل تخفیف به سایت هم فرستاده "
                                 "می‌شود. سایر فیلدها ممکن است با همگام‌سازی بعدی بازنویسی شوند.")
                : QStringLiteral("منبع: وردپرس — ویرایش در هاب ذخیره می‌شود. همگام‌سازی بعدی از ووکامرس ممکن است قیمت‌ها را بازنویسی "
                                 "کند. برای نوشتن قیمت روی سایت، از منوی وردپرس گزینه «اعمال تغییرات قیمت به ووکامرس» را روشن کنید."));
    }
    // Tied to m_id as well, so the notice goes away once the draft has been saved and the product
    // has an id.
    const bool imported = m_importSourceLabel && !m_id;
    m_importBannerBox->setVisible(imported);
    if (imported) {
        const QString label = *m_importSourceLabel;
        // The extra sentence about the price depends on an exact match with this one label; any
        // other spelling leaves it out.
        m_importBanner->setText(QStringLiteral("پیش‌نویس از ") + label
                                + QStringLiteral(" — قبل از ذخیره قیمت، موجودی و جزئیات را بررسی کنید. تصاویر پس از ذخیره روی سرور "
                                                 "اروانتا کپی می‌شوند.")
                                + (label == QStringLiteral("ترب") ? QStringLiteral(" قیمت معمولاً کمینه بازار است؛ قبل از ذخیره اصلاح کنید.")
                                                                   : QString())
                                + QStringLiteral(" محصول به‌عنوان هاب ذخیره می‌شود."));
    }
}

// botLink returns an empty text when the username or the id is missing; that becomes no value
// here, so callers can test the result directly.
std::optional<QString> ProductFormPage::telegramLink() const
{
    const QString link = product_form::botLink(AppConfig::telegramLinkHost(), m_telegramBot.value_or(QString()), m_id);
    return link.isEmpty() ? std::nullopt : std::optional<QString>(link);
}

std::optional<QString> ProductFormPage::baleLink() const
{
    const QString link = product_form::botLink(AppConfig::baleLinkHost(), m_baleBot.value_or(QString()), m_id);
    return link.isEmpty() ? std::nullopt : std::optional<QString>(link);
}

void ProductFormPage::refreshBotLinks()
{
    m_botCard->setVisible(m_id.has_value());
    // takeAt hands over the layout item but not its widget, so both have to be disposed of. Taking
    // index 0 until nothing is left also works while the count shrinks.
    while (QLayoutItem* item = m_botCardBody->takeAt(0)) {
        if (item->widget())
            discard(item->widget());
        delete item;
    }
    const auto telegram = telegramLink();
    const auto bale = baleLink();
    // Without a link the card shows a hint in place of the rows and does not stay blank.
    if (!telegram && !bale) {
        auto* hint = ui::faMutedLabel(QStringLiteral("برای ساخت لینک محصول، ربات تلگرام یا بله را در کانال‌ها وصل کنید."));
        hint->setObjectName(QStringLiteral("botLinksHint"));
        m_botCardBody->addWidget(hint);
        return;
    }
    // Inside this lambda bale is the bool parameter and hides the optional link of the same name
    // outside.
    auto row = [this](const QString& icon, const QString& label, const QString& link, const QString& name, bool bale) {
        auto* box = new QWidget;
        box->setObjectName(name);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* iconLabel = new QLabel(box);
        iconLabel->setPixmap(AppAssets::icon(icon).pixmap(20, 20));
        layout->addWidget(iconLabel);
        layout->addWidget(ui::faLabel(label, ui::TextStyle::labelLarge, box));
        auto* text = ui::mutedLabel(link, ui::TextStyle::bodySmall, box);
        text->setWordWrap(false);
        // The page runs right to left; the link is fixed left to right so that its parts keep
        // their order.
        text->setLayoutDirection(Qt::LeftToRight);
        layout->addWidget(text, 1);
        QToolButton* copy = ui::iconButton(QStringLiteral("content_copy"), QStringLiteral("کپی لینک"), box);
        // The copy method is chosen at the click, and the link text of the row is not passed to
        // it.
        connect(copy, &QToolButton::clicked, this, [this, bale] { launch(this, bale ? copyBaleLink() : copyTelegramLink()); });
        layout->addWidget(copy);
        return box;
    };
    if (telegram)
        m_botCardBody->addWidget(row(QStringLiteral("send"), QStringLiteral("تلگرام"), *telegram, QStringLiteral("telegramLinkRow"), false));
    if (telegram && bale)
        m_botCardBody->addWidget(ui::divider());
    if (bale)
        m_botCardBody->addWidget(row(QStringLiteral("chat_bubble"), QStringLiteral("بله"), *bale, QStringLiteral("baleLinkRow"), true));
}

// Throws away the chips and builds them again from m_categories, with the selection taken from
// m_selectedCategoryIds. A selected id that has no category in the list gets no chip but stays
// selected, so it remains part of the form's value.
void ProductFormPage::refreshCategories()
{
    auto* flow = m_chips->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        if (item->widget())
            discard(item->widget());
        delete item;
    }
    // The pointers refer to chips just discarded, and toggleCategory walks this list, so it must
    // be emptied with them.
    m_chipButtons.clear();
    for (const Json& category : m_categories) {
        const auto id = json::integer(json::field(category, "id"));
        if (!id)
            continue;
        QPushButton* chip = ui::choiceChip(json::text(category, "name"), m_selectedCategoryIds.contains(*id), m_chips);
        chip->setProperty("categoryId", *id);
        actions().guard(chip);
        // The id is copied into the handler, but the selection is looked up at the click, so the
        // chip toggles from the present state and not from the one it was built with.
        connect(chip, &QPushButton::clicked, this, [this, id = *id] { toggleCategory(id, !m_selectedCategoryIds.contains(id)); });
        flow->addWidget(chip);
        m_chipButtons << chip;
    }
    m_chips->setVisible(!m_chipButtons.isEmpty());
    m_noCategories->setVisible(m_chipButtons.isEmpty());
}

// Changes the list, then recolours the matching chip in place instead of calling
// refreshCategories, so the chip whose click is being handled is not replaced. Selecting an id
// twice adds it once.
void ProductFormPage::toggleCategory(qint64 id, bool selected)
{
    if (actions().isBusy())
        return;
    if (selected && !m_selectedCategoryIds.contains(id))
        m_selectedCategoryIds << id;
    if (!selected)
        m_selectedCategoryIds.removeAll(id);
    for (QPushButton* chip : m_chipButtons) {
        if (chip->property("categoryId").toLongLong() == id)
            ui::setChipSelected(chip, selected);
    }
    // Comes after the list has changed, since the binding reads m_selectedCategoryIds. The chips
    // are no input field, so the session has to be told of the edit.
    m_form->noteEdited(QStringLiteral("category_ids"));
}

// An empty message both clears and hides the label, so setError with an empty text removes an old
// error.
void ProductFormPage::setError(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

QString ProductFormPage::errorText() const
{
    return m_error->text();
}

void ProductFormPage::showFailure(const ApiException& failure)
{
    setError(failure.reason());
}

// Works for a new product; once there is an id the type stays as it is. A click on the type
// already chosen returns early, so it does not clear the matrix.
void ProductFormPage::setType(const QString& type)
{
    if (m_id || type == m_type)
        return;
    m_type = type == QLatin1String("variable") ? QStringLiteral("variable") : QStringLiteral("simple");
    clearCreateVariants();
    const bool variable = m_type == QLatin1String("variable");
    // The rows are read back first, so typed names and options survive the switch; their flags are
    // then all set to suit the new type. A row unticked by hand under "variable" is therefore
    // ticked again after a change to "simple" and back.
    QList<product_form::AttrRow> rows = attributeRows();
    for (product_form::AttrRow& row : rows)
        row.usedForVariations = variable;
    if (rows.isEmpty())
        rows.append({{}, {}, variable});
    setAttributeRows(rows);
    // The rows were changed by code and not by typing, so the edit is reported here.
    m_form->noteEdited(QStringLiteral("attributes"));
    refreshModeWidgets();
}

void ProductFormPage::setStatusChoice(const QString& status)
{
    m_form->setValue(QStringLiteral("status"), json::toStd(status.isEmpty() ? QStringLiteral("active") : status));
}

// True when the page was opened for a new product and has gained an id since, or when
// m_createUnknown is set. Saving a product that was opened with an id does not make it true.
bool ProductFormPage::leaveResult() const
{
    return (m_openedWithoutId && m_id.has_value()) || m_createUnknown;
}

// m_createUnknown goes before the usual question, so that case is asked about whether or not a
// field was changed.
AppPage::LeaveQuestion ProductFormPage::leaveQuestion() const
{
    return m_createUnknown ? unsettledLeaveQuestion() : AppPage::leaveQuestion();
}

bool ProductFormPage::goBack()
{
    // Returns true without passing the call on to AppPage, so the page stays open until the upload
    // ends.
    if (isUploadingImages()) {
        showSnack(QStringLiteral("تا پایان آپلود تصاویر صبر کنید."));
        return true;
    }
    // Asks first when something typed was not saved.
    return AppPage::goBack();
}

} // namespace orvanta::catalog
