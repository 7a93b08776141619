#pragma once

#include "core/widgets/app_page.h"
#include "core/widgets/search_field.h"

#include <QList>

class QAction;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::helpdesk {

class FaqCategoryCard;

// The store's FAQ knowledge base: categories of questions and answers that
// the bots, the assistant and the help desk answer from; searched, edited,
// and filled with the standard shop set in one step.
class FaqAdminPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FaqAdminPage)

public:
    explicit FaqAdminPage(SessionState& session, QWidget* parent = nullptr);
    ~FaqAdminPage() override;

    const Json& categories() const { return m_categories; }
    const QString& submittedQuery() const { return m_query; }
    PageState& listState() const { return *m_listState; }

    void submitSearch();
    void clearSearch();
    OwnedTask<> addOrEditCategory(Json category = Json());
    OwnedTask<> deleteCategory(qint64 id);
    OwnedTask<> addOrEditArticle(qint64 categoryId, Json article = Json());
    OwnedTask<> deleteArticle(qint64 id);
    OwnedTask<> seedDefaults();

    SearchField* searchField() const { return m_search; }
    QAction* clearAction() const;
    QToolButton* seedButton() const { return m_seed; }
    QToolButton* addCategoryButton() const { return m_addCategory; }
    QStackedWidget* body() const { return m_stack; }
    QList<FaqCategoryCard*> cards() const { return m_cards; }

protected:
    OwnedTask<> load(LoadMode mode) override;

private:
    void renderList();
    // The categories as listed, when the list shows them all; else null.
    Json knownCategories() const;
    void showIn(QWidget* view);
    OwnedTask<bool> confirmDelete(const QString& title, const QString& text);

    SessionState& m_session;
    Json m_categories = Json::array();
    QString m_query;
    PageState* m_listState;
    SearchField* m_search;
    QToolButton* m_seed;
    QToolButton* m_addCategory;
    QStackedWidget* m_stack;
    QWidget* m_listView;
    QVBoxLayout* m_listColumn;
    QList<FaqCategoryCard*> m_cards;
};

} // namespace orvanta::helpdesk
