/*
 * Lets a store edit the home section of its bot: a few switches and texts, and an ordered list of
 * product and banner slides. Controls are bound to the edit session by key, while the slides live
 * in m_slides, which a custom binding reads and replaces. A load runs the section through
 * valuesOf() into the form; a save runs the form's values through bodyOf() and then loads again.
 * Adding, moving and removing work on a copy that changeSlides() takes over, rebuilding the cards;
 * typing goes through editSlide(), which leaves the cards standing.
 */
#include "features/bots/telegram_home_page.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"
#include "features/bots/home_product_picker.h"
#include "features/bots/home_slides.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta::bots {

namespace {

// One word serves as the form's key, the section's field and the request's field. valuesOf()
// writes under this constant while bodyOf() reads the literal "items", so the two must stay equal
// or a save would send an empty list.
const QString slidesKey = QStringLiteral("items");

// A layout as the backend stores it and as the user reads it.
struct HomeLayout
{
    const char* value;
    QString label;
};
// The order is that of the combo box, and the first entry is also the fallback label. valuesOf()
// falls back to "photo_cards" by name, so that entry must stay first for the two fallbacks to
// agree.
const QList<HomeLayout>& homeLayouts()
{
    static const QList<HomeLayout> all{{"photo_cards", QStringLiteral("کارت عکس + دکمه")},
                                   {"text_list", QStringLiteral("لیست متنی + دکمه\u200Cها")},
                                   {"media_then_buttons", QStringLiteral("عکس\u200Cها سپس دکمه\u200Cها")}};
    return all;
}

// A value that is not in the list, an empty one included, gets the first layout's label, so the
// preview's first line is not blank.
QString homeLayoutLabel(const QString& value)
{
    for (const HomeLayout& layout : homeLayouts()) {
        if (value == QLatin1String(layout.value))
            return layout.label;
    }
    return homeLayouts().front().label;
}

} // namespace

// The order matters: arrange() touches the grid, the wide save row and the bottom bar, so the
// content and the bar are made before the first call and before the signals that lead to it. The
// load starts last, when the bindings it fills exist.
TelegramHomePage::TelegramHomePage(SessionState& session, bool bale)
    : BotPage(session, bale, QStringLiteral("صفحه خانگی ربات"), QStringLiteral("botHomePage"))
{
    setContent(form_ui::scrollingBody(buildContent(), QStringLiteral("homeScroll"), 96));

    m_bottomBar = addCompactSaveBar(QStringLiteral("homeBottomBar"));

    m_watcher = new WidthClassWatcher(this);
    connect(m_watcher, &WidthClassWatcher::changed, this, [this] { arrange(); });
    // The bottom bar's visibility depends on whether the page has content, so a change of state
    // needs a new arrangement even at the same width.
    connect(&state(), &PageState::changed, this, [this] { arrange(); });
    // The preview's first line comes from the layout box, which none of the slide methods touch.
    connect(&form(), &EditSession::changed, this, [this] { refreshPreview(); });
    arrange();
    reload();
}

TelegramHomePage::~TelegramHomePage() = default;

// Each control is bound under the same key that valuesOf() writes and bodyOf() reads. A new
// setting needs all three, or it is shown but not loaded or not sent.
QWidget* TelegramHomePage::buildSettings()
{
    const form_ui::Card card = form_ui::card(QStringLiteral("تنظیمات"), {}, QStringLiteral("homeSettings"));
    QWidget* parent = card.widget;
    const form_ui::SwitchRow enabled = form_ui::switchRow(QStringLiteral("فعال\u200Cسازی صفحه خانگی"), {}, QStringLiteral("enabled"), parent);
    card.content->addWidget(enabled.widget);
    form().bind(QStringLiteral("enabled"), enabled.check);
    guard(enabled.check);

    // Off while the section is: their values are saved all the same.
    m_dependent = new QWidget(parent);
    m_dependent->setObjectName(QStringLiteral("dependentSwitches"));
    auto* dependent = new QVBoxLayout(m_dependent);
    dependent->setContentsMargins(0, 0, 0, 0);
    const form_ui::SwitchRow onStart = form_ui::switchRow(QStringLiteral("نمایش در ") + AppFormatters::leftToRight(QStringLiteral("/start")), QStringLiteral("بعد از پیام خوش\u200Cآمد"),
                                                          QStringLiteral("show_on_start"), m_dependent);
    const form_ui::SwitchRow categories
        = form_ui::switchRow(QStringLiteral("نمایش دسته\u200Cها بعد از خانه"), {}, QStringLiteral("show_categories_after"), m_dependent);
    dependent->addWidget(onStart.widget);
    dependent->addWidget(categories.widget);
    card.content->addWidget(m_dependent);
    form().bind(QStringLiteral("show_on_start"), onStart.check);
    form().bind(QStringLiteral("show_categories_after"), categories.check);
    guard(onStart.check);
    guard(categories.check);
    connect(enabled.check, &QCheckBox::toggled, m_dependent, &QWidget::setEnabled);
    // toggled() fires on a change alone: loading a section that is off into an unchecked box emits
    // nothing, so the starting state is set by hand.
    m_dependent->setEnabled(false);

    const form_ui::ComboField layout = form_ui::comboField(QStringLiteral("قالب نمایش"), QStringLiteral("layout"), parent);
    m_layout = layout.box;
    // The label is for display; the stored word travels as the item's data.
    for (const HomeLayout& entry : homeLayouts())
        m_layout->addItem(entry.label, QString::fromLatin1(entry.value));
    card.content->addWidget(layout.widget);
    form().bind(QStringLiteral("layout"), m_layout);
    guard(m_layout);

    const form_ui::LineField title = form_ui::lineField(
        QStringLiteral("عنوان بالای اسلایدها"), QStringLiteral("title"),
        {.note = QStringLiteral("مثلاً «پیشنهاد ویژه» — به\u200Cصورت تیتر قبل از بنرها/محصولات در ربات می\u200Cآید. خالی بگذارید اگر لازم نیست.")},
        parent);
    card.content->addWidget(title.widget);
    form().bind(QStringLiteral("title"), title.edit);
    guard(title.edit);
    const form_ui::TextField intro = form_ui::textField(
        QStringLiteral("توضیح کوتاه زیر عنوان"), QStringLiteral("intro"), 3,
        {.note = QStringLiteral("یک یا دو جمله راهنما برای مشتری، مثلاً «روی هر مورد بزنید تا جزئیات را ببینید». اختیاری است.")}, parent);
    card.content->addWidget(intro.widget);
    form().bind(QStringLiteral("intro"), intro.edit);
    guard(intro.edit);
    return card.widget;
}

// Makes the four blocks and the grid but puts nothing in the grid: the cells depend on the width
// and are left to arrange(). The settings come first because the preview reads the bound layout
// value.
QWidget* TelegramHomePage::buildContent()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(ui::mutedLabel(QStringLiteral("اسلایدها و بنرهای ورودی ربات را مدیریت کنید."), ui::TextStyle::bodyMedium, column));

    m_settings = buildSettings();
    const form_ui::Card preview = form_ui::card(QStringLiteral("پیش\u200Cنمایش ترتیب"), {}, QStringLiteral("homePreview"));
    m_previewCard = preview.widget;
    m_preview = ui::label({}, ui::TextStyle::bodyMedium, m_previewCard);
    m_preview->setObjectName(QStringLiteral("previewLines"));
    preview.content->addWidget(m_preview);

    // Made without a parent, as are the add buttons below: they get one when arrange() adds them
    // to the grid.
    m_slidesBox = new QWidget;
    m_slidesBox->setObjectName(QStringLiteral("slides"));
    m_slidesLayout = new QVBoxLayout(m_slidesBox);
    m_slidesLayout->setContentsMargins(0, 0, 0, 0);
    // The slides have no single control to read, so the binding hands out m_slides itself. On the
    // way in, anything but an array becomes an empty one, which lets the rest of the code take its
    // size and index it without asking.
    form().bind(slidesKey, EditSession::Binding{m_slidesBox, [this] { return m_slides; },
                                               [this](const Json& slides) {
                                                   m_slides = slides.is_array() ? slides : Json::array();
                                                   rebuildCards();
                                               }});

    m_addButtons = new QWidget;
    auto* add = new QHBoxLayout(m_addButtons);
    add->setContentsMargins(0, 0, 0, 0);
    m_addProduct = ui::button(QStringLiteral("افزودن محصول"), ui::ButtonKind::tonal, QStringLiteral("inventory_2"), m_addButtons);
    m_addProduct->setObjectName(QStringLiteral("addProduct"));
    m_addBanner = ui::button(QStringLiteral("افزودن بنر"), ui::ButtonKind::tonal, QStringLiteral("image"), m_addButtons);
    m_addBanner->setObjectName(QStringLiteral("addBanner"));
    guard(m_addProduct);
    guard(m_addBanner);
    connect(m_addProduct, &QPushButton::clicked, this, [this] { addProduct(); });
    connect(m_addBanner, &QPushButton::clicked, this, [this] { addBanner(); });
    add->addWidget(m_addProduct);
    add->addWidget(m_addBanner);
    add->addStretch(1);

    auto* grid = new QWidget(column);
    m_grid = new QGridLayout(grid);
    m_grid->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);

    m_wideSave = new QWidget(column);
    auto* saveRow = new QHBoxLayout(m_wideSave);
    saveRow->setContentsMargins(0, 0, 0, 0);
    saveRow->addStretch(1);
    QPushButton* save = addSaveButton(QStringLiteral("ذخیره تنظیمات"), m_wideSave);
    save->setObjectName(QStringLiteral("saveButton"));
    saveRow->addWidget(save);
    layout->addWidget(m_wideSave);
    // Shows the empty notice and a first preview before any load. It needs both the slides' layout
    // and the preview label, so it stays at the end.
    rebuildCards();
    return column;
}

// Compact puts the blocks in one column: settings, preview, slides, add buttons. Wider, the slides
// take the second column and the add buttons move up under the preview. It can run any number of
// times, since each run takes the blocks out and sets every stretch it uses.
void TelegramHomePage::arrange()
{
    const bool compact = AppBreakpoints::isCompact(this);
    for (QWidget* w : {m_settings, m_previewCard, m_slidesBox, m_addButtons})
        m_grid->removeWidget(w);
    const int gutter = AppSpacing::gutter(this);
    m_grid->setHorizontalSpacing(gutter);
    m_grid->setVerticalSpacing(gutter);
    if (compact) {
        m_grid->addWidget(m_settings, 0, 0);
        m_grid->addWidget(m_previewCard, 1, 0);
        m_grid->addWidget(m_slidesBox, 2, 0);
        m_grid->addWidget(m_addButtons, 3, 0);
        // Stretches belong to the grid and outlast the widgets in it. Without the reset, the 7
        // left from the wide arrangement would stand against the 1 here, and an empty second
        // column would take about seven eighths of the width.
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 0);
        m_grid->setRowStretch(3, 0);
    } else {
        m_grid->addWidget(m_settings, 0, 0);
        m_grid->addWidget(m_previewCard, 1, 0);
        m_grid->addWidget(m_addButtons, 2, 0);
        // Spans rows 0 to 3 while the left column fills 0 to 2. The stretch on row 3 takes up the
        // spare height, so a long list of slides does not pull the left blocks apart.
        m_grid->addWidget(m_slidesBox, 0, 1, 4, 1, Qt::AlignTop);
        m_grid->setColumnStretch(0, 5);
        m_grid->setColumnStretch(1, 7);
        m_grid->setRowStretch(3, 1);
    }
    m_wideSave->setVisible(!compact);
    m_bottomBar->setVisible(compact && state().hasContent());
}

// Throws away the cards and makes them anew from m_slides. The callbacks hold a slide's index and
// the cards are told whether they are first or last, so a card is right only for the order it was
// built in: any change of order or count must come through here.
void TelegramHomePage::rebuildCards()
{
    while (QLayoutItem* item = m_slidesLayout->takeAt(0)) {
        // A card may be rebuilt from its own button's click: it goes later.
        if (QWidget* w = item->widget()) {
            w->hide();
            // Leaves the box at once, though deletion waits for the event loop; otherwise
            // slideCards() would still find the old cards among its children.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() hands over the layout item, which is separate from the widget it held.
        delete item;
    }
    m_slidesLayout->setSpacing(AppSpacing::gutter(this));
    if (m_slides.empty()) {
        auto* empty = RoundedPanel::outlined(QStringLiteral("noSlides"), m_slidesBox);
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->setContentsMargins(16, 20, 16, 20);
        emptyLayout->addWidget(ui::mutedLabel(QStringLiteral("محصول یا بنر اضافه کنید تا در ورود به ربات نمایش داده شود."),
                                              ui::TextStyle::bodyMedium, empty));
        m_slidesLayout->addWidget(empty);
    }
    const int count = int(m_slides.size());
    for (int i = 0; i < count; ++i) {
        home::SlideCard::Actions cardActions{
            .edited = [this, i](const QString& field, const QString& text) { editSlide(i, field, text); },
            .moveUp = [this, i] { moveSlide(i, -1); },
            .moveDown = [this, i] { moveSlide(i, +1); },
            .remove = [this, i] { removeSlide(i); },
            .guard = [this](QWidget* control) { guard(control); },
        };
        // Of three slides, 0 is first, 2 is last and 1 is neither; a lone slide is both.
        m_slidesLayout->addWidget(new home::SlideCard(m_slides[size_t(i)], i == 0, i == count - 1, cardActions, m_slidesBox));
    }
    refreshPreview();
}

// Children are listed in the order they were added, which is slide order, so the last card is the
// last slide's.
QList<home::SlideCard*> TelegramHomePage::slideCards() const
{
    return m_slidesBox->findChildren<home::SlideCard*>(Qt::FindDirectChildrenOnly);
}

void TelegramHomePage::refreshPreview()
{
    QStringList lines{homeLayoutLabel(json::text(form().value(QStringLiteral("layout"))))};
    if (m_slides.empty())
        lines << QStringLiteral("هنوز اسلایدی اضافه نشده.");
    for (int i = 0; i < int(m_slides.size()); ++i)
        lines << home::previewLine(i, m_slides[size_t(i)]);
    m_preview->setText(lines.join(QLatin1Char('\n')));
}

// The array is replaced before the form is told, so that a read through the slides' binding
// already gives the new one.
void TelegramHomePage::changeSlides(Json slides)
{
    m_slides = std::move(slides);
    rebuildCards();
    form().noteEdited(slidesKey);
}

// Writes the text in place without a rebuild, which would replace the very card being typed in and
// take the cursor with it.
void TelegramHomePage::editSlide(int index, const QString& field, const QString& text)
{
    if (index < 0 || index >= int(m_slides.size()))
        return;
    m_slides[size_t(index)][field.toStdString()] = text.toStdString();
    form().noteEdited(slidesKey);
}

// Returns true, after telling the user, when there is no room. With a maximum of 8, a seventh
// slide can be followed by an eighth but not by a ninth; a maximum of 0 refuses any addition.
bool TelegramHomePage::refuseWhenFull()
{
    if (int(m_slides.size()) < m_maxItems)
        return false;
    actions().tell(QStringLiteral("حداکثر ") + QString::number(m_maxItems) + QStringLiteral(" اسلاید"));
    return true;
}

void TelegramHomePage::addBanner()
{
    if (actions().isBusy() || refuseWhenFull())
        return;
    Json slides = m_slides;
    slides.push_back(home::slideOf(Json{{"id", home::newLocalId(m_slides).toStdString()}, {"type", "banner"}}, m_slides));
    changeSlides(std::move(slides));
    revealLastSlide();
}

// Works only after changeSlides(), since the new slide has no card until the rebuild.
void TelegramHomePage::revealLastSlide()
{
    const QList<home::SlideCard*> cards = slideCards();
    if (!cards.isEmpty())
        form_ui::revealAdded(cards.back(), cards.back()->field(QStringLiteral("title")));
}

void TelegramHomePage::addProduct()
{
    if (actions().isBusy() || refuseWhenFull())
        return;
    launch(this, runAddProduct(), {.context = QStringLiteral("add a product slide")});
}

// The hold covers the request and the pick and ends with the inner block, before the slide is
// added. A failed request, an empty list and a dismissed pick all leave the slides as they were.
OwnedTask<> TelegramHomePage::runAddProduct()
{
    std::optional<home::PickedProduct> picked;
    {
        // Busy while the list loads and the sheet is open.
        auto busy = actions().hold();
        if (!busy)
            co_return;
        Json products;
        try {
            const Json answer = co_await session().api().get(
                QStringLiteral("/products"), {.query = Query{{QStringLiteral("status"), QStringLiteral("active")},
                                                             {QStringLiteral("per_page"), QStringLiteral("50")}}});
            products = answer::dataList(answer);
        } catch (const ApiException& e) {
            actions().tell(e.message());
            co_return;
        }
        if (products.empty()) {
            actions().tell(QStringLiteral("محصول فعالی یافت نشد"));
            co_return;
        }
        picked = co_await home::pickProduct(this, std::move(products));
    }
    if (!picked)
        co_return;
    // The maximum was tested before the pick, not again.
    Json slides = m_slides;
    // m_slides is read after the waits, so the copy and the new id rest on the slides as they are
    // now. The title starts as the product's name; editing it later leaves product_name alone.
    Json slide = home::slideOf(Json{{"id", home::newLocalId(m_slides).toStdString()},
                                    {"type", "product"},
                                    {"product_id", picked->id},
                                    {"product_name", picked->name.toStdString()},
                                    {"title", picked->name.toStdString()},
                                    {"image_url", picked->imageUrl.toStdString()}},
                               m_slides);
    slides.push_back(std::move(slide));
    changeSlides(std::move(slides));
    revealLastSlide();
}

// The step is -1 or +1. A move past either end does nothing: index 0 with -1 gives target -1, and
// index 2 of three with +1 gives 3.
void TelegramHomePage::moveSlide(int index, int step)
{
    const int target = index + step;
    if (index < 0 || index >= int(m_slides.size()) || target < 0 || target >= int(m_slides.size()))
        return;
    Json slides = m_slides;
    std::swap(slides[size_t(index)], slides[size_t(target)]);
    changeSlides(std::move(slides));
}

void TelegramHomePage::removeSlide(int index)
{
    if (index < 0 || index >= int(m_slides.size()))
        return;
    Json slides = m_slides;
    slides.erase(slides.begin() + index);
    changeSlides(std::move(slides));
}

int TelegramHomePage::maxItemsOf(const Json& section)
{
    const std::optional<qint64> max = bot_value::truncated(json::field(section, "max_items"));
    // A value that cannot be read gives 8. Others are held to 0 through 1000 before the cast to
    // int: 1500 becomes 1000 and -3 becomes 0.
    return max ? int(std::clamp<qint64>(*max, 0, 1000)) : 8;
}

// Turns a stored section into the form's values, filling in every key the page binds, so a section
// with missing fields still loads.
Json TelegramHomePage::valuesOf(const Json& section)
{
    Json values = Json::object();
    values["enabled"] = bot_value::onlyTrue(json::field(section, "enabled"));
    values["show_on_start"] = bot_value::onUnlessFalse(json::field(section, "show_on_start"));
    values["show_categories_after"] = bot_value::onlyTrue(json::field(section, "show_categories_after"));
    QString layout = json::text(json::field(section, "layout"));
    // A layout the list does not know is replaced, so the combo box is given a value it has an
    // item for.
    if (std::none_of(homeLayouts().cbegin(), homeLayouts().cend(), [&layout](const HomeLayout& l) { return layout == QLatin1String(l.value); }))
        layout = QStringLiteral("photo_cards");
    values["layout"] = layout.toStdString();
    values["title"] = json::text(json::field(section, "title")).toStdString();
    values["intro"] = json::text(json::field(section, "intro")).toStdString();
    Json slides = Json::array();
    if (const Json& items = json::field(section, "items"); items.is_array()) {
        for (const Json& item : items) {
            // Entries that are not objects are dropped. slideOf() is passed the slides taken so
            // far, not the whole stored list.
            if (item.is_object())
                slides.push_back(home::slideOf(item, slides));
        }
    }
    values[slidesKey.toStdString()] = std::move(slides);
    return values;
}

// The reverse of valuesOf(). Texts are trimmed here and not while typing, and comparing with true
// makes each switch a plain boolean even if its value is missing.
Json TelegramHomePage::bodyOf(const Json& values)
{
    Json body = Json::object();
    body["enabled"] = json::field(values, "enabled") == Json(true);
    body["layout"] = json::field(values, "layout");
    body["show_on_start"] = json::field(values, "show_on_start") == Json(true);
    body["show_categories_after"] = json::field(values, "show_categories_after") == Json(true);
    body["title"] = json::text(json::field(values, "title")).trimmed().toStdString();
    body["intro"] = json::text(json::field(values, "intro")).trimmed().toStdString();
    Json items = Json::array();
    const Json& slides = json::field(values, "items");
    // Each slide is sent with its place in the list, counted from 0; a value that is not an array
    // sends an empty list.
    for (int i = 0; slides.is_array() && i < int(slides.size()); ++i)
        items.push_back(home::slideBody(slides[size_t(i)], i));
    body["items"] = std::move(items);
    return body;
}

OwnedTask<> TelegramHomePage::load(LoadMode mode)
{
    const BotSection home = section(QStringLiteral("home"));
    ApiClient& api = session().api();
    co_await form().load(
        mode, [home, &api] { return home.get(api); }, home.shape(),
        [](const Json& value) { return Loaded{valuesOf(value), maxItemsOf(value)}; },
        [this](Loaded&& loaded) {
            // The maximum limits later additions alone: a stored list that is already longer is
            // shown whole.
            m_maxItems = loaded.maxItems;
            form().setLoaded(loaded.values);
        });
}

// The section is captured by value because the request runs after this function has returned; the
// body is built from the values handed to it then, not from the controls.
EditSession::Save TelegramHomePage::saveRequest()
{
    const BotSection home = section(QStringLiteral("home"));
    ApiClient& api = session().api();
    // The form shows what the backend stored: the section is loaded again.
    return {.request = [home, &api](const Json& values) { return home.put(api, bodyOf(values)); },
            .successText = savedText(),
            .reload = true};
}

} // namespace orvanta::bots
