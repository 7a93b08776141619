/*
 * Shows the categories as a list in which they can be reordered, added, edited and deleted.
 * m_categories holds the list in screen order: load() fills it, arrange() and move() reorder it,
 * and render() rebuilds the rows from it. Writes take two paths. Adding, editing and deleting run
 * through actions(), and their buttons are guarded by it; the order runs through the edit session
 * m_order, which knows it as the value "ids", so that rows can still be moved while another write
 * is under way.
 */
#include "features/catalog/categories_page.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/page_scroll_area.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/catalog/product_form_fields.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

#include <optional>

namespace orvanta::catalog {

namespace {

// A category whose answer was lost: one of the name (and parent) sent that
// the list did not hold before.
QCoro::Task<std::optional<Json>> findCategory(ApiClient& api, Json before, Json sent)
{
    // The list is fetched again and compared with the one held before sending, so an older
    // category of the same name is not taken for the new one.
    const Json after = answer::dataList(co_await api.get(QStringLiteral("/categories")));
    // Parents are compared as optional numbers: when neither side has one, two empty optionals are
    // equal and a top-level category still matches.
    const auto isSent = [&](const Json& category) {
        return answer::sameText(json::field(category, "name"), json::text(sent, "name"))
               && json::wholePart(json::field(category, "parent_id")) == json::wholePart(json::field(sent, "parent_id"));
    };
    // The id identifies a category across both lists; entries without one share the key 0.
    const auto key = [](const Json& category) { return Json(CategoriesPage::idOf(category).value_or(0)); };
    co_return answer::sighting(answer::newSince(before, after, isSent, key)).answer();
}

} // namespace

CategoriesPage::CategoriesPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("دسته‌بندی‌ها"), parent)
    , m_session(session)
    , m_order(new EditSession(this))
{
    setObjectName(QStringLiteral("categoriesPage"));
    // Ties the order to the edit session: the getter reads the ids off the current list, the
    // setter rearranges that list and redraws. load() has no render() call of its own, so this
    // setter is what connects loaded data to the rows.
    m_order->bind(QStringLiteral("ids"), EditSession::Binding{nullptr, [this] { return shownOrder(); },
                                                             [this](const Json& ids) {
                                                                 arrange(ids);
                                                                 render();
                                                             }});
    auto* column = new QWidget;
    ui::rightToLeft(column);
    auto* layout = new QVBoxLayout(column);
    m_add = ui::button(QStringLiteral("دسته"), ui::ButtonKind::filled, QStringLiteral("add"), column);
    m_add->setObjectName(QStringLiteral("addCategoryButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { launch(this, showEditor(std::nullopt), {.context = QStringLiteral("new category")}); });
    scaffold()->setFloatingActionButton(m_add);
    // The add button is guarded by the page's actions like the edit and delete buttons of the
    // rows; showEditor() checks for a running write once more.
    actions().guard(m_add);
    m_empty = new QWidget(column);
    m_empty->setObjectName(QStringLiteral("categoriesEmpty"));
    auto* empty = new QVBoxLayout(m_empty);
    auto* icon = new QLabel(m_empty);
    icon->setPixmap(AppAssets::icon(QStringLiteral("category")).pixmap(48, 48));
    empty->addWidget(icon, 0, Qt::AlignCenter);
    empty->addWidget(ui::faMutedLabel(QStringLiteral("هنوز دسته‌ای نیست.")), 0, Qt::AlignCenter);
    layout->addWidget(m_empty);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    layout->addLayout(m_rows);
    layout->addStretch(1);
    // Room to scroll the last row clear of the floating button.
    layout->addSpacing(72);
    PageScrollArea* scroll = scrollingBody(column);
    setContent(scroll);
    // Comes last, since a load ends up in render(), which uses m_rows and m_empty.
    reload();
}

CategoriesPage::~CategoriesPage() = default;

// Empty when the category has no readable id. Such a category is still shown, but it is left out
// of the order that is sent and of the parent choices.
std::optional<qint64> CategoriesPage::idOf(const Json& category)
{
    return json::wholePart(json::field(category, "id"));
}

// A synced category cannot be deleted here, and its name and slug are locked in the editor; its
// parent and active state stay editable.
bool CategoriesPage::isSynced(const Json& category)
{
    return json::text(category, "source") == QLatin1String("wordpress");
}

// Joins up to four parts: parent, product count, origin, and a mark for an inactive category. The
// count and the origin are in every subtitle, so a category without a parent that holds 3 products
// and is active gets just those two.
QString CategoriesPage::subtitleOf(const Json& category)
{
    QStringList parts;
    const Json& parent = json::field(category, "parent");
    if (parent.is_object())
        parts << QStringLiteral("والد: ") + json::text(parent, "name");
    // A missing or unreadable count is shown as 0; a fraction is cut, not rounded.
    const auto count = json::number(json::field(category, "products_count"));
    parts << AppFormatters::integer(count ? json::truncated(*count).value_or(0) : 0) + QStringLiteral(" محصول");
    parts << (isSynced(category) ? QStringLiteral("وردپرس") : QStringLiteral("هاب"));
    // An explicit false is needed for the mark; a missing "is_active" counts as active, as it does
    // in render() and in the editor.
    if (json::field(category, "is_active") == Json(false))
        parts << QStringLiteral("غیرفعال");
    return AppFormatters::joined(parts);
}

// Fetches the categories, drops entries that are not objects, and merges the answer with an order
// the user has changed but not yet saved. With 1, 2, 3 from the backend and 2, 1, 3 unsaved, the
// rows stay at 2, 1, 3 while the session is told that 1, 2, 3 is the stored order.
OwnedTask<> CategoriesPage::load(LoadMode mode)
{
    co_await m_order->load(
        mode, [this] { return m_session.api().get(QStringLiteral("/categories")); }, {.list = true},
        [](const Json& list) {
            Json categories = Json::array();
            for (const Json& item : list) {
                if (item.is_object())
                    categories.push_back(item);
            }
            return categories;
        },
        [this](Json&& list) {
            // An order not yet stored stays on screen until its save lands.
            const Json unsaved = m_order->isDirty() ? m_order->value(QStringLiteral("ids")) : Json();
            // The unsaved order has to be read before this line, because the session's getter
            // takes its ids from m_categories.
            m_categories = std::move(list);
            // Taken between the replacement and arrange(): later it would describe the user's
            // order instead of the backend's.
            const Json stored = shownOrder();
            if (!unsaved.is_null())
                arrange(unsaved);
            m_order->setLoaded({{"ids", stored}});
        });
}

// Covers the writes that run through actions(). Saving an order does not count here;
// isReordering() tells about that.
bool CategoriesPage::isBusy() const
{
    return actions().isBusy();
}

bool CategoriesPage::isReordering() const
{
    return m_order->isSaving();
}

// The ids in screen order, as the session compares and sends them. A category without an id is
// passed over, so ids 3, none, 5 give 3, 5.
Json CategoriesPage::shownOrder() const
{
    Json ids = Json::array();
    for (const Json& category : m_categories) {
        if (const auto id = idOf(category))
            ids.push_back(static_cast<long long>(*id));
    }
    return ids;
}

// Puts the categories named in ids first, in that order, and keeps the others behind them in their
// present order. Categories 1, 2, 3, 4 with ids 3, 9, 1 become 3, 1, 2, 4: the unknown 9 is
// ignored, and nothing is lost when the list has gained a category since the ids were noted. The
// ids must be distinct, as a repeated one would add its category twice.
void CategoriesPage::arrange(const Json& ids)
{
    std::vector<Json> arranged;
    Json rest = Json::array();
    for (const Json& id : ids) {
        for (const Json& category : m_categories) {
            if (idOf(category) == json::integer(id))
                arranged.push_back(category);
        }
    }
    for (const Json& category : m_categories) {
        const auto id = idOf(category);
        // A category without an id can never be listed, so it goes straight to the rest.
        if (!id || std::none_of(ids.begin(), ids.end(), [&](const Json& listed) { return json::integer(listed) == id; }))
            rest.push_back(category);
    }
    Json next = Json(arranged);
    // Moving out of rest is fine here, as it is a local copy that is not read again.
    for (Json& category : rest)
        next.push_back(std::move(category));
    m_categories = std::move(next);
}

// Rebuilds the rows from m_categories. It must run after every change of order, because the move
// buttons remember the index their row had when it was drawn.
void CategoriesPage::render()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        // A layout item does not own its widget, so the row and the item are released separately.
        // The click that leads here can come from a button inside the row being removed.
        if (item->widget())
            discard(item->widget());
        delete item;
    }
    m_empty->setVisible(m_categories.empty());
    const int count = int(m_categories.size());
    for (int i = 0; i < count; ++i) {
        const Json& category = m_categories[size_t(i)];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("categoryRow"));
        auto* layout = new QHBoxLayout(row);
        const bool active = json::field(category, "is_active") != Json(false);
        auto* folder = new QLabel(row);
        folder->setObjectName(active ? QStringLiteral("activeFolder") : QStringLiteral("inactiveFolder"));
        folder->setPixmap(AppAssets::icon(QStringLiteral("folder"), AppAssets::IconStyle::Outlined,
                                          active ? palette().color(QPalette::Highlight) : palette().color(QPalette::PlaceholderText))
                              .pixmap(24, 24));
        layout->addWidget(folder);
        auto* text = new QVBoxLayout;
        QLabel* name = ui::label(json::text(category, "name"), ui::TextStyle::titleSmall, row);
        name->setObjectName(QStringLiteral("categoryName"));
        text->addWidget(name);
        QLabel* subtitle = ui::faMutedLabel(subtitleOf(category), ui::TextStyle::bodySmall, row);
        subtitle->setObjectName(QStringLiteral("categorySubtitle"));
        text->addWidget(subtitle);
        layout->addLayout(text, 1);
        // Captures the loop's locals by reference, so it may be called only within this round; the
        // click handlers passed to it hold their own copies.
        auto add = [&](const QString& icon, const QString& tip, const QString& objectName, bool enabled, std::function<void()> act,
                       bool guarded) {
            QToolButton* button = ui::iconButton(icon, tip, row);
            button->setObjectName(objectName);
            button->setEnabled(enabled);
            if (guarded)
                actions().guard(button);
            connect(button, &QToolButton::clicked, this, act);
            layout->addWidget(button);
        };
        // The ends of the list have no neighbour to swap with: of three rows the first has no "up"
        // and the last no "down", and a single row has neither.
        add(QStringLiteral("arrow_upward"), QStringLiteral("بالا"), QStringLiteral("moveUp"), i > 0,
            [this, i] { launch(this, move(i, -1), {.context = QStringLiteral("move category")}); }, false);
        add(QStringLiteral("arrow_downward"), QStringLiteral("پایین"), QStringLiteral("moveDown"), i < count - 1,
            [this, i] { launch(this, move(i, 1), {.context = QStringLiteral("move category")}); }, false);
        // Moves go on during a write: they are sent after it.
        add(QStringLiteral("edit"), QStringLiteral("ویرایش"), QStringLiteral("editCategory"), true,
            [this, category] { launch(this, showEditor(category), {.context = QStringLiteral("edit category")}); }, true);
        // Edit and delete capture a copy of the category instead of its index, so they keep their
        // subject even if the list changes before the click is handled.
        add(QStringLiteral("delete"), QStringLiteral("حذف"), QStringLiteral("deleteCategory"), !isSynced(category),
            [this, category] { launch(this, deleteCategory(category), {.context = QStringLiteral("delete category")}); }, true);
        m_rows->addWidget(row);
        if (i < count - 1)
            m_rows->addWidget(ui::divider());
    }
}

// Opens one dialog for both cases: without an existing category it creates one, otherwise it edits
// the one given. The fields are filled first, the submit handler builds the request body from
// them, and the coroutine stays alive until the dialog ends, since it owns the dialog.
OwnedTask<> CategoriesPage::showEditor(std::optional<Json> existing)
{
    if (actions().isBusy())
        co_return;
    const bool synced = existing && isSynced(*existing);
    const std::optional<qint64> ownId = existing ? idOf(*existing) : std::nullopt;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("categoryEditor"),
                                                 existing ? QStringLiteral("ویرایش دسته") : QStringLiteral("دسته جدید")));
    ui::rightToLeftDialog(dialog.get());
    if (synced) {
        dialog->body()->addWidget(ui::faMutedLabel(
            QStringLiteral("این دسته از وردپرس همگام شده؛ نام را در ووکامرس تغییر دهید. وضعیت و والد در هاب قابل تنظیم است."),
            ui::TextStyle::bodySmall));
    }
    dialog->body()->addWidget(ui::faLabel(QStringLiteral("نام"), ui::TextStyle::labelLarge));
    auto* name = new QLineEdit(existing ? json::text(*existing, "name") : QString(), dialog.get());
    name->setObjectName(QStringLiteral("categoryNameField"));
    name->setEnabled(!synced);
    followTypedDirection(name);
    dialog->body()->addWidget(name);
    dialog->body()->addWidget(ui::faLabel(QStringLiteral("اسلاگ (اختیاری)"), ui::TextStyle::labelLarge));
    auto* slug = new QLineEdit(existing ? json::text(*existing, "slug") : QString(), dialog.get());
    slug->setObjectName(QStringLiteral("categorySlugField"));
    slug->setEnabled(!synced);
    slug->setLayoutDirection(Qt::LeftToRight);
    dialog->body()->addWidget(slug);
    dialog->body()->addWidget(ui::faLabel(QStringLiteral("دسته والد"), ui::TextStyle::labelLarge));
    auto* parent = new QComboBox(dialog.get());
    parent->setObjectName(QStringLiteral("categoryParentField"));
    // The invalid QVariant stands for "no parent"; the submit handler tells it from a real id with
    // isValid() and sends null.
    parent->addItem(QStringLiteral("بدون والد"), QVariant());
    for (const Json& category : m_categories) {
        const auto id = idOf(category);
        // A category is not offered as its own parent, and one without an id could not be referred
        // to.
        if (!id || (ownId && *id == *ownId))
            continue;
        parent->addItem(json::text(category, "name"), QVariant::fromValue(*id));
    }
    const Json& parentId = existing ? json::field(*existing, "parent_id") : Json();
    if (parentId.is_number()) {
        // findData() gives -1 for a parent that is not in the list, and the selection then falls
        // to the first entry, "no parent".
        const int index = parent->findData(QVariant::fromValue(json::wholePart(parentId).value_or(0)));
        parent->setCurrentIndex(index < 0 ? 0 : index);
    }
    dialog->body()->addWidget(parent);
    auto* active = new QCheckBox(QStringLiteral("فعال"), dialog.get());
    active->setObjectName(QStringLiteral("categoryActiveField"));
    active->setChecked(!existing || json::field(*existing, "is_active") != Json(false));
    dialog->body()->addWidget(active);
    dialog->addConfirmActions(QStringLiteral("ذخیره"));
    // The fields belong to the dialog. QPointer turns null when one is destroyed, which the
    // handler checks before reading them.
    QPointer<QLineEdit> nameField = name, slugField = slug;
    QPointer<QComboBox> parentField = parent;
    QPointer<QCheckBox> activeField = active;
    dialog->setSubmit([this, existing, synced, ownId, nameField, slugField, parentField, activeField](AppDialog* d) -> OwnedTask<bool> {
        if (!nameField || !slugField || !parentField || !activeField)
            co_return false;
        const QVariant chosen = parentField->currentData();
        const Json parentValue = chosen.isValid() ? Json(static_cast<long long>(chosen.toLongLong())) : Json();
        const QString slugText = slugField->text().trimmed();
        Json body;
        // An empty slug is left out for a new category but sent as null in an edit, so that
        // clearing the field reaches the backend. For a synced category the name and slug are not
        // sent at all, matching the disabled fields.
        if (!existing) {
            body["name"] = nameField->text().trimmed().toStdString();
            if (!slugText.isEmpty())
                body["slug"] = slugText.toStdString();
            body["parent_id"] = parentValue;
            body["is_active"] = activeField->isChecked();
        } else {
            body["parent_id"] = parentValue;
            body["is_active"] = activeField->isChecked();
            if (!synced) {
                body["name"] = nameField->text().trimmed().toStdString();
                body["slug"] = slugText.isEmpty() ? Json() : Json(slugText.toStdString());
            }
        }
        // A new category goes out once; an edit is written whole again.
        PageActions::Lookup lookup;
        // The list is copied before the request goes out; findCategory() needs that earlier state
        // to recognise what is new.
        if (!existing)
            lookup = [api = &m_session.api(), before = m_categories, body] { return findCategory(*api, before, body); };
        // The path doubles as the switch: empty means a POST of a new category, otherwise a PATCH
        // to the category's own path.
        const std::optional<Json> saved = co_await actions().run(
            {.request = [this, body, path = existing ? QStringLiteral("/categories/") + QString::number(ownId.value_or(0)) : QString()] {
                 return path.isEmpty() ? m_session.api().post(QStringLiteral("/categories"), body) : m_session.api().patch(path, body);
             },
             .onFailure = d->failureHandler(),
             .lookup = std::move(lookup),
             .writeKey = QStringLiteral("category"),
             .sent = body});
        co_return saved.has_value();
    });
    name->setFocus();
    co_await dialog.exec();
}

// The category is taken by value because it is used again after the question has been answered,
// when the list may already be a different one.
OwnedTask<> CategoriesPage::deleteCategory(Json category)
{
    if (actions().isBusy())
        co_return;
    // Repeats the rule behind the disabled delete button, this time with a message saying where
    // the category has to be deleted.
    if (isSynced(category)) {
        showSnack(QStringLiteral("دسته وردپرس را از ووکامرس حذف کنید."));
        co_return;
    }
    const bool confirmed = co_await confirmInPersian(this, QStringLiteral("deleteCategoryDialog"), QStringLiteral("حذف دسته"),
                                                     QStringLiteral("«") + json::text(category, "name") + QStringLiteral("» حذف شود؟"),
                                                     QStringLiteral("حذف"), ConfirmTone::destructive);
    if (!confirmed)
        co_return;
    const QString path = QStringLiteral("/categories/") + QString::number(idOf(category).value_or(0));
    co_await actions().run({.request = [this, path] { return m_session.api().del(path); }});
}

// Moves one row by delta, shows the result at once and then saves the whole order. An index
// outside the list, or a step past either end, does nothing.
OwnedTask<> CategoriesPage::move(int index, int delta)
{
    const int target = index + delta;
    if (index < 0 || index >= int(m_categories.size()) || target < 0 || target >= int(m_categories.size()))
        co_return;
    Json next = m_categories;
    Json record = next[size_t(index)];
    // After the removal, target is already the row's final position in both directions. From A, B,
    // C, moving index 0 by 1 leaves B, C and inserts at 1 for B, A, C; moving index 2 by -1 leaves
    // A, B and gives A, C, B.
    next.erase(next.begin() + index);
    next.insert(next.begin() + target, record);
    m_categories = std::move(next);
    render();
    // Follows the change of m_categories, from which the session's getter reads the new ids.
    m_order->noteEdited(QStringLiteral("ids"));
    // A refused order goes back to the stored one.
    co_await m_order->save({.request = [this](const Json& values) {
                                return m_session.api().put(QStringLiteral("/categories/reorder"), Json{{"ids", values["ids"]}});
                            },
                            .quiet = true,
                            .onFailure = [this](const ApiException&) {
                                // load() lays a dirty order over the fetched list, so the revert
                                // has to come before the reload.
                                m_order->revert(QStringLiteral("ids"));
                                reload(LoadMode::quiet);
                            }});
}

} // namespace orvanta::catalog
