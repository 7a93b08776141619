/*
 * Runs the admin screen for FAQ categories and articles: searching, editing in dialogs, confirmed
 * deletes and adding a default set. Fetched data passes through m_listState into m_categories, and
 * the state's changed signal makes renderList() rebuild the cards or show a loading, error or
 * empty view. User actions are coroutines started with launch(). Edits fetch the list again after
 * their dialog, deletes run through actions(), and seeding installs the list from its own answer.
 * The stack must keep the list's scroll area at index 0, which showIn() relies on.
 */
#include "features/helpdesk/faq_admin_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/search_field.h"
#include "core/widgets/ui.h"
#include "features/helpdesk/faq_category_card.h"
#include "features/helpdesk/faq_dialogs.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::helpdesk {

namespace {

// "data" as the list of categories; missing is none.
Json categoryList(const Json& answer)
{
    // Only an object whose data is null counts as an empty list. Other shapes go to dataList(),
    // and seedList() relies on an exception from there to spot an unreadable answer.
    if (answer.is_object() && json::field(answer, "data").is_null())
        return Json::array();
    return answer::dataList(answer);
}

// Adds the default questions; the answer is the list, checked before it counts as done.
QCoro::Task<Json> seedList(ApiClient& api)
{
    const Json answer = co_await api.post(QStringLiteral("/faq/seed-defaults"));
    try {
        // Called only for the exception it may throw; the result is dropped. The raw answer is
        // returned because the success handler in seedDefaults() extracts the list from it again.
        categoryList(answer);
    } catch (const std::exception&) {
        answer::throwUnreadable();
    }
    co_return answer;
}

QString segment(qint64 id)
{
    // Percent-encoding yields plain ASCII, so fromLatin1() loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::number(id)));
}

} // namespace

FaqAdminPage::FaqAdminPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("دانشنامه و سوالات متداول (FAQ)"), parent)
    , m_session(session)
    , m_listState(new PageState(this))
{
    setObjectName(QStringLiteral("faqAdminPage"));
    m_seed = ui::iconButton(QStringLiteral("auto_awesome"), QStringLiteral("بارگذاری نمونه‌های پیش‌فرض"));
    m_seed->setObjectName(QStringLiteral("seedButton"));
    connect(m_seed, &QToolButton::clicked, this, [this] { launch(this, seedDefaults()); });
    m_addCategory = ui::iconButton(QStringLiteral("create_new_folder"), QStringLiteral("افزودن دسته جدید"));
    m_addCategory->setObjectName(QStringLiteral("addCategoryButton"));
    connect(m_addCategory, &QToolButton::clicked, this, [this] { launch(this, addOrEditCategory()); });
    if (AppBar* bar = appBar()) {
        bar->addActionWidget(m_seed);
        bar->addActionWidget(m_addCategory);
    }
    actions().guard(m_seed);

    auto* body = new QWidget;
    ui::rightToLeft(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(8);
    m_search = new SearchField(QStringLiteral("جستجو در پرسش‌ها و پاسخ‌ها..."), body);
    m_search->setObjectName(QStringLiteral("faqSearch"));
    // A search starts on Return or on clearing, so typing alone sends no request, and m_query can
    // differ from what the field shows.
    connect(m_search, &QLineEdit::returnPressed, this, &FaqAdminPage::submitSearch);
    connect(m_search, &SearchField::clearRequested, this, &FaqAdminPage::clearSearch);
    column->addWidget(m_search);

    m_stack = new QStackedWidget(body);
    m_stack->setObjectName(QStringLiteral("faqBody"));
    auto* scroll = new PageScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView = new QWidget;
    m_listView->setObjectName(QStringLiteral("faqCategories"));
    m_listColumn = new QVBoxLayout(m_listView);
    m_listColumn->setContentsMargins(0, 0, 0, 16);
    m_listColumn->setSpacing(8);
    // This stretch stays the last item and holds the cards at the top; renderList() inserts in
    // front of it.
    m_listColumn->addStretch(1);
    scroll->setWidget(m_listView);
    // Has to be the first widget added, since index 0 is how showIn() finds the list again.
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);
    setContent(new AppContentFrame(body, 1280));

    // Connected before the first reload() so that no change of state goes undrawn.
    connect(m_listState, &PageState::changed, this, [this] { renderList(); });
    reload(LoadMode::loud);
}

QAction* FaqAdminPage::clearAction() const
{
    return m_search->clearAction();
}

FaqAdminPage::~FaqAdminPage()
{
    // m_listState is a child object, deleted only after the page's own members are gone. A load
    // still under way must not store its result in m_categories by then.
    m_listState->invalidate();
}

// Copies the field into m_query, the applied search. load(), renderList() and knownCategories()
// read that copy, so half-typed text does not affect them.
void FaqAdminPage::submitSearch()
{
    m_query = m_search->text();
    reload(LoadMode::loud);
}

void FaqAdminPage::clearSearch()
{
    m_search->clear();
    m_query.clear();
    reload(LoadMode::loud);
}

OwnedTask<> FaqAdminPage::load(LoadMode mode)
{
    // The page itself counts as loaded at once; loading and errors of the list are shown inside
    // the stack, which leaves the search field in view.
    state().setContent();
    GetOptions options;
    const QString q = m_query.trimmed();
    // A query of blanks is sent as no query at all, which asks for the full list.
    if (!q.isEmpty())
        options.query = Query{{QStringLiteral("q"), q}};
    // The latest search's answer wins, whichever arrives last.
    co_await m_listState->load(
        mode, [session = &m_session, options] { return session->api().get(QStringLiteral("/faq"), options); }, categoryList,
        [this](Json&& categories) { m_categories = std::move(categories); });
}

// Shows view in place of the list, or the list again for null. The stack takes ownership of the
// view and holds at most one besides the scroll area.
void FaqAdminPage::showIn(QWidget* view)
{
    // The list's scroll area stays; any other state view is replaced.
    while (m_stack->count() > 1) {
        QWidget* old = m_stack->widget(1);
        m_stack->removeWidget(old);
        // A click in the old view, such as retry in the error view, can be what leads here, so it
        // is deleted from the event loop and not in the middle of its own handler.
        old->deleteLater();
    }
    if (view) {
        m_stack->addWidget(view);
        m_stack->setCurrentWidget(view);
    } else {
        m_stack->setCurrentIndex(0);
    }
}

// Redraws from the current state, checked in the order loading, error, empty, list. Old cards are
// dropped only once neither loading nor error applies.
void FaqAdminPage::renderList()
{
    m_seed->setEnabled(!m_listState->isLoading() && !actions().isBusy());
    if (m_listState->isLoading()) {
        showIn(new AppLoading);
        return;
    }
    if (m_listState->hasError()) {
        showIn(new AppErrorState(m_listState->errorMessage(), [this] { reload(LoadMode::loud); }));
        return;
    }
    for (FaqCategoryCard* card : m_cards)
        card->deleteLater();
    m_cards.clear();
    // An empty list without a query offers the default questions; with a query it only says that
    // nothing matched.
    if (m_categories.empty()) {
        AppEmptyState* empty = m_query.isEmpty()
                                   ? new AppEmptyState(QStringLiteral("هنوز سوال یا دسته‌ای در دانشنامه تعریف نشده است."), QStringLiteral("menu_book"),
                                                       {QStringLiteral("افزودن سوالات پیش‌فرض فروشگاهی"), [this] { launch(this, seedDefaults()); }})
                                   : new AppEmptyState(QStringLiteral("مقاله‌ای با این عبارت یافت نشد."), QStringLiteral("menu_book"));
        empty->setObjectName(QStringLiteral("faqEmpty"));
        showIn(empty);
        return;
    }
    const FaqCategoryCard::Handlers handlers{
        .editCategory = [this](const Json& category) { launch(this, addOrEditCategory(category)); },
        .deleteCategory = [this](qint64 id) { launch(this, deleteCategory(id)); },
        .editArticle = [this](qint64 categoryId, const Json& article) { launch(this, addOrEditArticle(categoryId, article)); },
        .deleteArticle = [this](qint64 id) { launch(this, deleteArticle(id)); },
    };
    for (const Json& category : m_categories) {
        if (!category.is_object())
            continue;
        auto* card = new FaqCategoryCard(category, handlers, m_listView);
        // count() - 1 is the place just before the stretch: with three cards and the stretch,
        // index 3. Old cards still waiting for deletion remain in the layout, and the new ones go
        // after them without disturbing the stretch.
        m_listColumn->insertWidget(m_listColumn->count() - 1, card);
        m_cards << card;
    }
    showIn(nullptr);
}

// A null result means the full list is not known, which differs from an empty array, where it is
// known to hold nothing. A query of blanks counts as no search here.
Json FaqAdminPage::knownCategories() const
{
    // A search lists only some: what is new cannot be told from it.
    return m_query.trimmed().isEmpty() && m_listState->hasContent() ? m_categories : Json();
}

// category is taken by value so that the coroutine owns its copy; the card it came from may be
// deleted by a reload while the dialog is open.
OwnedTask<> FaqAdminPage::addOrEditCategory(Json category)
{
    ScopedDialog<FaqCategoryDialog> dialog(new FaqCategoryDialog(this, m_session, category, actions(), knownCategories()));
    // An unknown outcome also fetches the list again, because the change may have been stored even
    // though no clear answer came back.
    if (co_await dialog.exec() == QDialog::Accepted || dialog->outcomeUnknown())
        co_await load(LoadMode::quiet);
}

// Follows the same path as addOrEditCategory(), with the article held by value for the same reason
// and categoryId naming the category it belongs to.
OwnedTask<> FaqAdminPage::addOrEditArticle(qint64 categoryId, Json article)
{
    ScopedDialog<FaqArticleDialog> dialog(new FaqArticleDialog(this, m_session, categoryId, article, actions(), knownCategories()));
    if (co_await dialog.exec() == QDialog::Accepted || dialog->outcomeUnknown())
        co_await load(LoadMode::quiet);
}

// True only when the dialog is accepted; cancelling or closing it counts as no. The strings are
// references held by a coroutine, so a caller has to await it in the same expression, as both do,
// to keep its temporaries alive.
OwnedTask<bool> FaqAdminPage::confirmDelete(const QString& title, const QString& text)
{
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("faqDeleteDialog"), title));
    dialog->addText(text);
    ui::rightToLeftDialog(dialog.get());
    AppDialogActions* buttons = dialog->addConfirmActions(QStringLiteral("حذف شود"));
    buttons->cancelButton()->setText(QStringLiteral("انصراف"));
    buttons->confirmButton()->setStyleSheet(QStringLiteral("QPushButton { background-color: #C62828; color: white; }"));
    dialog->finishButtons();
    co_return co_await dialog.exec() == QDialog::Accepted;
}

OwnedTask<> FaqAdminPage::deleteCategory(qint64 id)
{
    if (!co_await confirmDelete(QStringLiteral("حذف دسته"), QStringLiteral("آیا از حذف این دسته و تمام مقالات داخل آن اطمینان دارید؟")))
        co_return;
    // The id is captured by value and becomes the last path segment, so 42 is deleted at
    // /faq/categories/42. No list is installed here, unlike in seedDefaults(), and the reload
    // option keeps its default.
    co_await actions().run({.request = [this, id] { return m_session.api().del(QStringLiteral("/faq/categories/") + segment(id)); }});
}

OwnedTask<> FaqAdminPage::deleteArticle(qint64 id)
{
    if (!co_await confirmDelete(QStringLiteral("حذف سوال"), QStringLiteral("آیا از حذف این پرسش و پاسخ اطمینان دارید؟")))
        co_return;
    co_await actions().run({.request = [this, id] { return m_session.api().del(QStringLiteral("/faq/articles/") + segment(id)); }});
}

OwnedTask<> FaqAdminPage::seedDefaults()
{
    // renderList() disables only the app bar button while an action runs. The empty view's button
    // leads here too, so the check is made again before asking.
    if (actions().isBusy())
        co_return;
    const bool go = co_await confirmInPersian(
        this, QStringLiteral("faqSeedDialog"), QStringLiteral("بارگذاری سوالات پیش‌فرض"),
        QStringLiteral("دسته‌ها و سوالات متداول استاندارد فروشگاهی (ارسال، مرجوعی، اصالت و پرداخت) به دانشنامه شما اضافه می‌شوند. آیا ادامه می‌دهید؟"),
        QStringLiteral("افزودن موارد پیش‌فرض"));
    if (!go)
        co_return;
    // The answer is the seeded list; a search on its way must not overwrite it.
    co_await actions().run({.request = [this] { return seedList(m_session.api()); },
                            .successText = QStringLiteral("سوالات متداول پیش‌فرض با موفقیت اضافه شدند."),
                            .onSuccess =
                                [this](const Json& answer) {
                                    // The order matters: first any load under way is dropped, then
                                    // the list is replaced, and setContent() comes last because
                                    // renderList() draws whatever m_categories holds when the
                                    // state changes. With the list already in place, the action is
                                    // told not to reload.
                                    m_listState->invalidate();
                                    m_categories = categoryList(answer);
                                    m_listState->setContent();
                                },
                            .reload = false});
}

} // namespace orvanta::helpdesk
